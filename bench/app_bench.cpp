// The certificate browser on a 20,000-boat collection whose curves all pass their check: opening
// it (load, model, first boat drawn) against loading the table alone, and "Check next" across
// every boat against the curve pass of `qvr check`, each pair timed in the same iterations on this
// thread's CPU clock and reported as a ratio; scrolling the grid a page at a time; and the main
// window made with a recent-files list grown to 100,000 lines against one of 20 lines.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "app/certificate_browser.h"
#include "app/drawing_frame.h"
#include "app/main_window.h"
#include "app/user_prompts.h"
#include "app/widgets/frozen_table_view.h"
#include "bench/measure.h"
#include "cli/commands.h"
#include "engine/boat.h"
#include "sources/collection_loader.h"
#include "tools/fleetgen/fleet.h"

namespace {

using qvr::bench::CpuSeconds;
using qvr::bench::Timed;

constexpr int kBoats = 20000;

// Nobody answers: the benchmarks never ask.
class SilentPrompts : public qvr::UserPrompts {
public:
    std::optional<QString> AskSaveFileName(QWidget*, const qvr::FileRequest&) override {
        return {};
    }
    std::optional<QString> AskOpenFileName(QWidget*, const qvr::FileRequest&) override {
        return {};
    }
    bool AskYesNo(QWidget*, const QString&) override { return false; }
    void ShowError(QWidget*, const QString& message) override {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    void Beep() override {}
    void PreviewPrint(QWidget*, const QString&, const qvr::PagePainter&) override {}
};

// A collection file of boats without a quirk, so no curve fails and every walk goes to the end.
const std::string& CollectionFile() {
    static const std::string path = [] {
        std::string text = "{\"rms\":[";
        for (int index = 0, written = 0; written < kBoats; ++index) {
            if (qvr::fleetgen::QuirkOf(index) != qvr::fleetgen::Quirk::None) continue;
            text += (written++ ? "," : "") +
                    qvr::fleetgen::ToJsonRecord(qvr::fleetgen::MakeBoat(8, index));
        }
        text += "]}";
        const std::string file = "/tmp/qvr_app_bench_" + std::to_string(getpid()) + ".json";
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }();
    return path;
}

SilentPrompts prompts;

void ReportRatio(benchmark::State& state, const char* part, double partSeconds, const char* base,
                 double baseSeconds) {
    const double n = static_cast<double>(state.iterations());
    state.counters[std::string(part) + "_ms"] = 1000 * partSeconds / n;
    state.counters[std::string(base) + "_ms"] = 1000 * baseSeconds / n;
    state.counters["ratio"] = partSeconds / baseSeconds;
}

// Opening: the table loaded, the window built over it, shown, and its first boat's chart painted.
void BM_OpenBrowserOverLoad(benchmark::State& state) {
    const QString file = QString::fromStdString(CollectionFile());
    double open = 0, load = 0;
    for (auto _ : state) {
        load += Timed([] {
            qvr::TDMRMS table;
            table.LoadRMS(CollectionFile());
            benchmark::DoNotOptimize(table.Boats().RowCount());
        });
        open += Timed([&] {
            qvr::TListRMS browser(file, prompts);
            browser.resize(browser.sizeHint());
            browser.show();
            benchmark::DoNotOptimize(browser.grab());
        });
    }
    ReportRatio(state, "open", open, "load", load);
}
BENCHMARK(BM_OpenBrowserOverLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// "Check next" from the last row: it wraps to the first and checks every boat.
void BM_CheckNextOverQvrCheck(benchmark::State& state) {
    qvr::TListRMS browser(QString::fromStdString(CollectionFile()), prompts);
    browser.show();
    auto* grid = browser.findChild<QTableView*>("boatsView");
    auto* checkNext = browser.findChild<QPushButton*>("checkNextButton");
    qvr::TDMRMS loaded;
    loaded.LoadRMS(CollectionFile());
    // `qvr check --curve` with the curve the browser's selector shows.
    const std::string code =
        browser.findChild<QComboBox*>("curveSelector")->currentText().toStdString();
    double walk = 0, check = 0;
    for (auto _ : state) {
        grid->setCurrentIndex(grid->model()->index(kBoats - 1, 0));
        walk += Timed([&] { checkNext->click(); });
        if (grid->currentIndex().row() != kBoats - 1) state.SkipWithError("walk stopped");
        std::ostringstream report;
        check += Timed([&] { qvr::cli::CheckCurves(loaded.Boats(), code, report); });
        if (!report.str().empty()) state.SkipWithError("a curve failed");
    }
    ReportRatio(state, "check_next", walk, "qvr_check", check);
}
BENCHMARK(BM_CheckNextOverQvrCheck)->Unit(benchmark::kMillisecond)->Iterations(5);

// A page of the grid scrolled and painted. The check after the loop is the point: the pictures'
// drawers are replaced only when a boat is read for them, so scrolling read none.
void BM_ScrollGridPage(benchmark::State& state) {
    qvr::TListRMS browser(QString::fromStdString(CollectionFile()), prompts);
    browser.resize(browser.sizeHint());
    browser.show();
    auto* grid = browser.findChild<QTableView*>("boatsView");
    auto* frame = browser.findChild<qvr::TDrawFrame*>("drawingFrame");
    QScrollBar* bar = grid->verticalScrollBar();
    const auto* drawn = frame->CurveGraphic();
    for (auto _ : state) {
        bar->setValue(
            bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        benchmark::DoNotOptimize(grid->grab());
    }
    if (frame->CurveGraphic() != drawn) state.SkipWithError("scrolling read a boat");
    state.counters["rows_per_page"] =
        static_cast<double>(bar->pageStep()) / grid->verticalHeader()->defaultSectionSize();
}
BENCHMARK(BM_ScrollGridPage)->Unit(benchmark::kMillisecond)->Iterations(300);

// A recent-files list of `lines` different races in folders that do not exist.
std::string RecentList(const char* name, int lines) {
    const std::string path = "/tmp/qvr_app_bench_" + std::to_string(getpid()) + "_" + name;
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < lines; ++i) {
        out << "/nowhere/regatta/season/day-" << i % 365 << "/race-" << i << ".xml\r\n";
    }
    return path;
}

// The main window reads only the entries its menu shows: a list that grew to 100,000 lines must
// not delay it beside one of 20 (ratio near 1).
void BM_MainWindowWithALongRecentList(benchmark::State& state) {
    const std::string longList = RecentList("long.txt", 100000);
    const std::string shortList = RecentList("short.txt", 20);
    double withLong = 0, withShort = 0;
    for (auto _ : state) {
        withLong += Timed([&] {
            qvr::Tfmain window(prompts, QString::fromStdString(longList), QString());
            benchmark::DoNotOptimize(window.Recent().Count());
        });
        withShort += Timed([&] {
            qvr::Tfmain window(prompts, QString::fromStdString(shortList), QString());
            benchmark::DoNotOptimize(window.Recent().Count());
        });
    }
    std::remove(longList.c_str());
    std::remove(shortList.c_str());
    ReportRatio(state, "long_list", withLong, "short_list", withShort);
}
BENCHMARK(BM_MainWindowWithALongRecentList)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(CollectionFile().c_str());
    return 0;
}
