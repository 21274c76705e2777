// The whole-process work against its floors, one comparison per goal, each printed as a ratio
// (work over floor, min / median / max over the repetitions):
//   startup     `qvr --version` against a hello program built beside it (wall time);
//   load        a bare RapidJSON parse of a 20,000-boat collection against loading it into the
//               certificate table (floor over load: the share of the bare parse's throughput),
//               and the load's peak memory over the file's size;
//   check       `qvr check` on that file against a bare RapidJSON parse of the same file (read
//               through RapidJSON's file stream);
//   score       `qvr score` of a 1,000-boat race against a bare pugixml parse of the race file;
//   polar       a paint of the polar diagram against a paint of the curve chart, at 1000 x 600.
// Work and floor run alternately in the same iterations, timed on this thread's CPU clock (the
// start-up on the wall clock, as a user waits for it), so both see the same machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <rapidjson/filereadstream.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "engine/atomic_file.h"
#include "plotting/curve_graphic.h"
#include "plotting/polar_diagram.h"
#include "sources/collection_loader.h"
#include "tools/fleetgen/fleet.h"
#include "bench/canvas.h"
#include "bench/measure.h"

extern char** environ;

namespace {

using qvr::bench::CpuSeconds;
using qvr::bench::Timed;
using qvr::bench::StatusKb;
using qvr::bench::Canvas;

constexpr int kCollectionBoats = 20000;
constexpr int kRaceBoats = 1000;
constexpr int kRepetitions = 7;

std::string TempPath(const std::string& name) {
    return "/tmp/qvr_floors_" + std::to_string(getpid()) + "_" + name;
}

// Files made once by the project's own generator and removed at exit.
std::vector<std::string>& MadeFiles() {
    static std::vector<std::string> files;
    return files;
}

std::string MadeFile(const std::string& name, const std::string& content) {
    const std::string path = TempPath(name);
    qvr::WriteFileAtomically(path, content);
    MadeFiles().push_back(path);
    return path;
}

const std::string& CollectionText() {
    static const std::string text = qvr::fleetgen::JsonCollection(8, kCollectionBoats);
    return text;
}

const std::string& CollectionFile() {
    static const std::string path = MadeFile("fleet.json", CollectionText());
    return path;
}

const std::string& RaceFile(qvr::fleetgen::RaceKind kind) {
    using qvr::fleetgen::RaceKind;
    static const std::string course =
        MadeFile("course.xml", qvr::fleetgen::RaceDocument(2, kRaceBoats, RaceKind::Course));
    static const std::string predefined = MadeFile(
        "predefined.xml", qvr::fleetgen::RaceDocument(2, kRaceBoats, RaceKind::Predefined));
    return kind == RaceKind::Course ? course : predefined;
}

// Once each before timing: the first pass over fresh memory pays for page faults and caches
// that say nothing about the code.
template <class Floor, class Work>
void WarmUp(Floor&& floor, Work&& work) {
    floor();
    work();
}

// Counters of one comparison: the mean times of work and floor per iteration and their ratio.
void Report(benchmark::State& state, const char* work, double workSeconds, const char* floor,
            double floorSeconds, double ratio) {
    const double n = static_cast<double>(state.iterations());
    state.counters[std::string(work) + "_ms"] = 1000 * workSeconds / n;
    state.counters[std::string(floor) + "_ms"] = 1000 * floorSeconds / n;
    state.counters["ratio"] = ratio;
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// Every comparison is repeated and shown as its minimum, median and maximum.
void Repeated(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->Repetitions(kRepetitions)
        ->ComputeStatistics("min", Min)
        ->ComputeStatistics("max", Max)
        ->ReportAggregatesOnly(true);
}

// The floors: RapidJSON's own way of parsing a text in memory and a file.
std::string BareParse(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    if (doc.HasParseError() || !doc.IsObject()) return "the collection does not parse";
    return "";
}

std::string BareParseFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "cannot open " + path;
    char buffer[65536];
    rapidjson::FileReadStream stream(file, buffer, sizeof buffer);
    rapidjson::Document doc;
    doc.ParseStream(stream);
    std::fclose(file);
    if (doc.HasParseError() || !doc.IsObject()) return "the collection does not parse";
    return "";
}

// --- 1. Start-up -------------------------------------------------------------------------------

// Wall and CPU seconds of one run of a program, its output thrown away.
struct ProcessTimes {
    double wall = 0, cpu = 0;
};

ProcessTimes RunProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return {-1, -1};
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, -1};
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return {wall.count(), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

void BM_StartupOverHello(benchmark::State& state) {
    const std::vector<std::string> hello = {QVR_HELLO_PROGRAM};
    const std::vector<std::string> qvr = {QVR_PROGRAM, "--version"};
    WarmUp([&] { RunProgram(hello); }, [&] { RunProgram(qvr); });
    ProcessTimes sumHello, sumQvr;
    for (auto _ : state) {
        const ProcessTimes h = RunProgram(hello), q = RunProgram(qvr);
        if (h.wall < 0 || q.wall < 0) {
            state.SkipWithError("a program did not run");
            break;
        }
        sumHello.wall += h.wall;
        sumHello.cpu += h.cpu;
        sumQvr.wall += q.wall;
        sumQvr.cpu += q.cpu;
    }
    Report(state, "qvr_version", sumQvr.wall, "hello", sumHello.wall, sumQvr.wall / sumHello.wall);
    state.counters["cpu_ratio"] = sumQvr.cpu / sumHello.cpu;
}
BENCHMARK(BM_StartupOverHello)->Apply(Repeated)->Iterations(200);

// --- 2. Collection load ------------------------------------------------------------------------

// The ratio is the load's share of the bare parse's throughput (floor time over load time).
void BM_LoadShareOfBareParse(benchmark::State& state) {
    auto bareParse = [] {
        if (const std::string error = BareParse(CollectionText()); !error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
        }
    };
    auto loadBytes = [](std::string bytes) {
        qvr::DataTable table(qvr::TDMRMS::BoatColumns());
        table.SetReadOnly(false);
        qvr::TDMRMS::LoadData(std::move(bytes), qvr::TextEncoding::UTF8, table);
        benchmark::DoNotOptimize(table.RowCount());
    };
    WarmUp(bareParse, [&] { loadBytes(CollectionText()); });
    double load = 0, bare = 0;
    for (auto _ : state) {
        bare += Timed(bareParse);
        // The file's bytes, as reading the file leaves them (not a copy the load would make).
        std::string bytes = CollectionText();
        load += Timed([&] { loadBytes(std::move(bytes)); });
    }
    Report(state, "load", load, "bare_parse", bare, bare / load);
}
BENCHMARK(BM_LoadShareOfBareParse)->Apply(Repeated)->Iterations(5);

// Peak memory of loading the file as `qvr list` and the browser do, over the file's size: the
// process's peak resident size is reset just before the load (Linux), so what it reaches is the
// load's own peak above what the process already held.
void BM_LoadPeakMemoryOverFile(benchmark::State& state) {
    const double fileKb = static_cast<double>(CollectionText().size()) / 1024;
    double peakKb = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const long base = StatusKb("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5";
        qvr::TDMRMS rms;
        rms.LoadRMS(CollectionFile());
        peakKb = std::max(peakKb, static_cast<double>(StatusKb("VmHWM:") - base));
        benchmark::DoNotOptimize(rms.Boats().RowCount());
    }
    state.counters["file_MB"] = fileKb / 1024;
    state.counters["ratio"] = peakKb / fileKb;
}
BENCHMARK(BM_LoadPeakMemoryOverFile)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- 3. qvr check ------------------------------------------------------------------------------

void BM_CheckOverBareParse(benchmark::State& state) {
    auto bareParse = [] {
        if (const std::string error = BareParseFile(CollectionFile()); !error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
        }
    };
    auto qvrCheck = [] {
        std::ostringstream report;
        benchmark::DoNotOptimize(qvr::cli::CheckCommand({CollectionFile()}, report));
    };
    WarmUp(bareParse, qvrCheck);
    double check = 0, bare = 0;
    for (auto _ : state) {
        bare += Timed(bareParse);
        check += Timed(qvrCheck);
    }
    Report(state, "qvr_check", check, "bare_parse", bare, check / bare);
}
BENCHMARK(BM_CheckOverBareParse)->Apply(Repeated)->Iterations(5);

// --- 4. qvr score ------------------------------------------------------------------------------

void BM_ScoreOverBareParse(benchmark::State& state, qvr::fleetgen::RaceKind kind) {
    const std::string& race = RaceFile(kind);
    const std::string scored = TempPath("scored.xml");
    auto bareParse = [&] {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_file(race.c_str()));
    };
    auto qvrScore = [&] {
        std::ostringstream report;
        benchmark::DoNotOptimize(qvr::cli::ScoreCommand({race, "-o", scored}, report));
    };
    WarmUp(bareParse, qvrScore);
    double score = 0, bare = 0;
    for (auto _ : state) {
        bare += Timed(bareParse);
        score += Timed(qvrScore);
    }
    std::remove(scored.c_str());
    Report(state, "qvr_score", score, "bare_parse", bare, score / bare);
}
BENCHMARK_CAPTURE(BM_ScoreOverBareParse, ConstructedCourse, qvr::fleetgen::RaceKind::Course)
    ->Apply(Repeated)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_ScoreOverBareParse, PredefinedCourse, qvr::fleetgen::RaceKind::Predefined)
    ->Apply(Repeated)
    ->Iterations(5);

// --- 5. Polar diagram paint --------------------------------------------------------------------

void BM_PolarPaintOverChartPaint(benchmark::State& state) {
    const std::string record = qvr::fleetgen::ToJsonRecord(qvr::fleetgen::MakeBoat(2, 0));
    QImage chartImage = Canvas(), polarImage = Canvas();
    QPainter chartPainter(&chartImage), polarPainter(&polarImage);
    qvr::TQVRCurveGraphic graphic;
    const auto boat = qvr::TQVRBoat::Create(record);
    graphic.Curve = std::make_unique<qvr::TQVRCurve>(boat->SC_WL());
    graphic.Title = boat->YachtName;
    graphic.SetDrawRect({0, 0, 1000, 600});
    graphic.SetMargin(30);
    graphic.Canvas = &chartPainter;
    qvr::TQVRPolarDiagram diagram;
    diagram.LoadFromString(record);
    diagram.Canvas = &polarPainter;
    diagram.SetDrawRect({0, 0, 1000, 600});
    auto chartPaint = [&] { graphic.Draw(0, 0, 7.5); };
    auto polarPaint = [&] {
        diagram.Draw();
        diagram.DrawQVRCurve(100);
    };
    WarmUp(chartPaint, polarPaint);
    double chart = 0, polar = 0;
    for (auto _ : state) {
        chart += Timed(chartPaint);
        polar += Timed(polarPaint);
    }
    Report(state, "polar_paint", polar, "chart_paint", chart, polar / chart);
}
BENCHMARK(BM_PolarPaintOverChartPaint)->Apply(Repeated)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& path : MadeFiles()) std::remove(path.c_str());
    return 0;
}
