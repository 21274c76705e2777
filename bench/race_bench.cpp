// Scoring a 1000-boat race from reading the file to writing it, on a constructed course of six
// legs and on a predefined course, and the stages that time goes to.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <sstream>

#include "cli/commands.h"
#include "engine/atomic_file.h"
#include "engine/race.h"
#include "engine/race_document.h"
#include "tools/fleetgen/fleet.h"

namespace {

using qvr::fleetgen::RaceKind;

constexpr int kBoats = 1000;

// Both texts are built on the first call, whichever kind is asked for, and kept in function-local
// statics, so no benchmark times the generating. Any kind other than Course gets the predefined
// text.
const std::string& RaceText(RaceKind kind) {
    static const std::string course = qvr::fleetgen::RaceDocument(2, kBoats, RaceKind::Course);
    static const std::string predefined =
        qvr::fleetgen::RaceDocument(2, kBoats, RaceKind::Predefined);
    return kind == RaceKind::Course ? course : predefined;
}

// The process id in the name keeps two benchmark processes running at once from writing over each
// other's files.
std::string TempPath(const char* name) {
    return "/tmp/qvr_bench_" + std::to_string(getpid()) + "_" + name;
}

// The whole run, as `qvr score` does it.
void BM_ScoreRaceFile(benchmark::State& state, RaceKind kind) {
    // The input is written once, before timing. Each iteration reads that same file and writes its
    // output to a separate ".out" file, so the input never changes between iterations.
    const std::string path = TempPath("race.xml");
    qvr::WriteFileAtomically(path, RaceText(kind));
    for (auto _ : state) {
        pugi::xml_document doc = qvr::ParseRaceDocument(path, qvr::cli::ReadTextFile(path));
        qvr::TQVRRace race(doc.document_element());
        race.Score();
        std::ostringstream xml;
        doc.save(xml, "  ");
        qvr::WriteFileAtomically(path + ".out", xml.str());
    }
    // kIsIterationInvariantRate turns 1000 boats per iteration into boats per second, and kInvert
    // turns that into seconds per boat, so 50 ms an iteration shows as 50 µs per boat.
    state.counters["per_boat"] = benchmark::Counter(
        static_cast<double>(kBoats),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::remove(path.c_str());
    std::remove((path + ".out").c_str());
}
BENCHMARK_CAPTURE(BM_ScoreRaceFile, ConstructedCourse, RaceKind::Course)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScoreRaceFile, PredefinedCourse, RaceKind::Predefined)
    ->Unit(benchmark::kMillisecond);

// Stages: parsing the XML, reading every boat's certificate, scoring, writing the document.
void BM_ParseXml(benchmark::State& state, RaceKind kind) {
    for (auto _ : state) {
        pugi::xml_document doc;
        // Parsing from the in-memory text keeps file reading out of this stage. DoNotOptimize
        // keeps the parse result from being dropped.
        benchmark::DoNotOptimize(doc.load_buffer(RaceText(kind).data(), RaceText(kind).size()));
    }
}
BENCHMARK_CAPTURE(BM_ParseXml, ConstructedCourse, RaceKind::Course)->Unit(benchmark::kMillisecond);

void BM_ReadBoats(benchmark::State& state, RaceKind kind) {
    pugi::xml_document doc;
    // Parsed once outside the loop, so each iteration times only reading the boats from the
    // element.
    doc.load_buffer(RaceText(kind).data(), RaceText(kind).size());
    for (auto _ : state) {
        qvr::TQVRRace race(doc.document_element());
        benchmark::DoNotOptimize(race.Count());
    }
}
BENCHMARK_CAPTURE(BM_ReadBoats, ConstructedCourse, RaceKind::Course)->Unit(benchmark::kMillisecond);

void BM_Score(benchmark::State& state, RaceKind kind) {
    pugi::xml_document doc;
    doc.load_buffer(RaceText(kind).data(), RaceText(kind).size());
    // The boats are read once here, so the loop times Score alone on one race object.
    qvr::TQVRRace race(doc.document_element());
    for (auto _ : state) race.Score();  // a second run replaces every score curve
}
BENCHMARK_CAPTURE(BM_Score, ConstructedCourse, RaceKind::Course)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Score, PredefinedCourse, RaceKind::Predefined)->Unit(benchmark::kMillisecond);

void BM_WriteDocument(benchmark::State& state, RaceKind kind) {
    pugi::xml_document doc;
    doc.load_buffer(RaceText(kind).data(), RaceText(kind).size());
    qvr::TQVRRace race(doc.document_element());
    // Scored once before timing, so the document written carries the scores, as in the whole run.
    race.Score();
    const std::string path = TempPath("write.xml");
    for (auto _ : state) {
        std::ostringstream xml;
        doc.save(xml, "  ");
        qvr::WriteFileAtomically(path, xml.str());
    }
    std::remove(path.c_str());
}
BENCHMARK_CAPTURE(BM_WriteDocument, ConstructedCourse, RaceKind::Course)
    ->Unit(benchmark::kMillisecond);

}  // namespace
