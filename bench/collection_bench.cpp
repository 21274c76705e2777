// A 20,000-boat JSON collection: loading it into the certificate table against a bare RapidJSON
// parse of the same text (the floor), the batch curve check split into rebuilding the boats and
// checking their curves, and the memory the loaded table takes.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <rapidjson/document.h>

#include <cstring>
#include <fstream>

#include <memory>

#include "certificates/extended_boat.h"
#include "engine/errors.h"
#include "sources/collection_loader.h"
#include "tools/fleetgen/fleet.h"
#include "bench/measure.h"

namespace {

using qvr::bench::StatusKb;

constexpr int kBoats = 20000;

const std::string& Collection() {
    static const std::string text = qvr::fleetgen::JsonCollection(8, kBoats);
    return text;
}

// Every benchmark warms up first: the first pass over fresh memory pays for page faults that
// say nothing about the code.
void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(Collection().size()));
}

void BM_BareRapidJsonParse(benchmark::State& state) {
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse<rapidjson::kParseFullPrecisionFlag>(Collection().data(), Collection().size());
        benchmark::DoNotOptimize(doc.HasParseError());
    }
    SetBytes(state);
}
BENCHMARK(BM_BareRapidJsonParse)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(3);

void BM_BareRapidJsonParseDefaultPrecision(benchmark::State& state) {
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(Collection().data(), Collection().size());
        benchmark::DoNotOptimize(doc.HasParseError());
    }
    SetBytes(state);
}
BENCHMARK(BM_BareRapidJsonParseDefaultPrecision)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(1)
    ->MinTime(3);

void BM_LoadJsonCollection(benchmark::State& state) {
    for (auto _ : state) {
        // The file's bytes, as reading the file leaves them (not a copy the load would make).
        state.PauseTiming();
        std::string bytes = Collection();
        state.ResumeTiming();
        qvr::DataTable table(qvr::TDMRMS::BoatColumns());
        table.SetReadOnly(false);
        qvr::TDMRMS::LoadData(std::move(bytes), qvr::TextEncoding::UTF8, table);
        benchmark::DoNotOptimize(table.RowCount());
    }
    SetBytes(state);
}
BENCHMARK(BM_LoadJsonCollection)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(3);

const qvr::DataTable& LoadedTable() {
    static const qvr::DataTable table = [] {
        qvr::DataTable t(qvr::TDMRMS::BoatColumns());
        t.SetReadOnly(false);
        qvr::TDMRMS::LoadData(Collection(), qvr::TextEncoding::UTF8, t);
        return t;
    }();
    return table;
}

// What the batch check does per boat, in its two parts.
void BM_CheckRebuildBoats(benchmark::State& state) {
    const qvr::DataTable& table = LoadedTable();
    const int rms = table.ColumnIndex("RMS");
    for (auto _ : state) {
        for (size_t r = 0; r < table.RowCount(); ++r) {
            benchmark::DoNotOptimize(qvr::TQVRBoat::Create<qvr::TQVRBoat2>(table.Text(r, rms)));
        }
    }
}
BENCHMARK(BM_CheckRebuildBoats)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(3);

void BM_CheckCurves(benchmark::State& state) {
    const qvr::DataTable& table = LoadedTable();
    const int rms = table.ColumnIndex("RMS");
    std::vector<std::unique_ptr<qvr::TQVRBoat2>> boats;
    for (size_t r = 0; r < table.RowCount(); ++r) {
        boats.push_back(qvr::TQVRBoat::Create<qvr::TQVRBoat2>(table.Text(r, rms)));
    }
    for (auto _ : state) {
        for (auto& boat : boats) {
            boat->SC_WL().Changed();  // a rebuilt boat has no spline yet
            try {
                boat->SC_WL().Check();
            } catch (const qvr::Exception&) {
            }
        }
    }
}
BENCHMARK(BM_CheckCurves)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(3);

// Peak memory while loading, over the file's size: the process's peak resident size is reset
// just before the load (Linux), so what it reaches is the load's own peak above what the
// process already held.
void BM_LoadPeakMemory(benchmark::State& state) {
    const double fileKb = static_cast<double>(Collection().size()) / 1024;
    double peakKb = 0, tableBytes = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const long base = StatusKb("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5";
        qvr::DataTable table(qvr::TDMRMS::BoatColumns());
        table.SetReadOnly(false);
        qvr::TDMRMS::LoadData(Collection(), qvr::TextEncoding::UTF8, table);
        peakKb = static_cast<double>(StatusKb("VmHWM:") - base);
        tableBytes = static_cast<double>(table.MemoryUsage());
    }
    state.counters["file_MB"] = fileKb / 1024;
    state.counters["peak_over_file"] = peakKb / fileKb;
    state.counters["table_over_file"] = tableBytes / static_cast<double>(Collection().size());
}
BENCHMARK(BM_LoadPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
