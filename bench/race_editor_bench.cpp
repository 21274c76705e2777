// The race editor's editing session (its models and undo steps, as the window uses them) at 1000
// boats. Adding boats picked from a collection and saving the race, per boat, against the engine
// reading the same certificate records: the whole step from loading the collection into the
// selection dialog, and the adding and saving alone. Scoring a race from the editor (write the
// document, score, save, read back) against `qvr score` on the same file; opening a 1000-boat
// race file. Each iteration times both sides one after the other, so that the ratio compares
// like with like on a shared machine.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>

#include "app/logic/boat_selection.h"
#include "app/models/race_edit_model.h"
#include "cli/commands.h"
#include "engine/atomic_file.h"
#include "engine/boat.h"
#include "tools/fleetgen/fleet.h"

namespace {

using Clock = std::chrono::steady_clock;
using qvr::fleetgen::RaceKind;

constexpr int kBoats = 1000;

std::string TempPath(const std::string& name) {
    return "/tmp/qvr_bench_" + std::to_string(getpid()) + "_" + name;
}

template <class F>
double Seconds(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void ReportRatio(benchmark::State& state, double editor, double baseline, const char* name) {
    state.counters[name] = editor / baseline;
    state.counters["per_boat_us"] = editor / static_cast<double>(state.iterations()) / kBoats * 1e6;
}

void BM_AddBoatsFromCollectionAndSave(benchmark::State& state) {
    const std::string collection = TempPath("fleet.json");
    const std::string race = TempPath("added.xml");
    qvr::WriteFileAtomically(collection, qvr::fleetgen::JsonCollection(2, kBoats));
    double editor = 0, adding = 0, addingAlone = 0, engine = 0;
    for (auto _ : state) {
        qvr::BoatSelection selection;
        std::vector<std::string> picked;
        const double loaded = Seconds([&] {
            selection.Load(collection);
            for (size_t row = 0; row < selection.Boats().RowCount(); ++row) {
                selection.DoSelect(row);
            }
            picked = selection.SelectedRMS();
        });
        double alone = 0;
        const double added = Seconds([&] {
            qvr::RaceEditModel edited("", '.');
            alone = Seconds([&] { edited.AddBoats(picked); });
            edited.SaveAs(race);
        });
        const double read = Seconds([&] {
            for (const std::string& rms : picked) {
                benchmark::DoNotOptimize(qvr::TQVRBoat::Create(rms));
            }
        });
        state.SetIterationTime(loaded + added);
        editor += loaded + added;
        adding += added;
        addingAlone += alone;
        engine += read;
    }
    state.counters["adding_vs_engine_reading"] = addingAlone / engine;
    state.counters["adding_and_saving_vs_engine_reading"] = adding / engine;
    ReportRatio(state, editor, engine, "vs_engine_reading");
    std::remove(collection.c_str());
    std::remove(race.c_str());
}
BENCHMARK(BM_AddBoatsFromCollectionAndSave)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScoreFromTables(benchmark::State& state, RaceKind kind) {
    const std::string path = TempPath("scored.xml");
    const std::string out = TempPath("qvr-score.xml");
    qvr::WriteFileAtomically(path, qvr::fleetgen::RaceDocument(2, kBoats, kind));
    qvr::RaceEditModel race(path, '.');
    double editor = 0, tool = 0;
    for (auto _ : state) {
        const double scored = Seconds([&] { race.Score(); });
        const double command = Seconds([&] {
            std::ostringstream report;
            qvr::cli::ScoreCommand({path, "-o", out}, report);
        });
        state.SetIterationTime(scored);
        editor += scored;
        tool += command;
    }
    ReportRatio(state, editor, tool, "vs_qvr_score");
    std::remove(path.c_str());
    std::remove(out.c_str());
}
BENCHMARK_CAPTURE(BM_ScoreFromTables, ConstructedCourse, RaceKind::Course)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScoreFromTables, PredefinedCourse, RaceKind::Predefined)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Opening a 1000-boat race file: reading it into the editor, every certificate read once. The goal
// is half a second (`seconds`).
void BM_OpenRaceFile(benchmark::State& state) {
    const std::string path = TempPath("open.xml");
    qvr::WriteFileAtomically(path, qvr::fleetgen::RaceDocument(2, kBoats, RaceKind::Course));
    double total = 0;
    for (auto _ : state) {
        const double opened = Seconds([&] {
            qvr::RaceEditModel race(path, '.');
            benchmark::DoNotOptimize(race.Race().Boats().size());
        });
        state.SetIterationTime(opened);
        total += opened;
    }
    state.counters["seconds"] = total / static_cast<double>(state.iterations());
    std::remove(path.c_str());
}
BENCHMARK(BM_OpenRaceFile)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
