// The what-if comparison of a 1000-boat race against one scoring of it by the module (the
// comparison reads every certificate again and runs the module four times), and the published
// results of the scored race as CSV and as an HTML page.
#include <benchmark/benchmark.h>

#include "engine/race.h"
#include "results/method_comparison.h"
#include "results/published_results.h"
#include "tools/fleetgen/fleet.h"

namespace {

constexpr int kBoats = 1000;

const std::string& RaceText() {
    static const std::string text =
        qvr::fleetgen::RaceDocument(2, kBoats, qvr::fleetgen::RaceKind::Course);
    return text;
}

void Load(pugi::xml_document& doc) { doc.load_buffer(RaceText().data(), RaceText().size()); }

// What one scoring run costs from the parsed document: reading the boats and scoring them.
void BM_ScoreOnce(benchmark::State& state) {
    pugi::xml_document doc;
    Load(doc);
    for (auto _ : state) {
        qvr::TQVRRace race(doc.document_element());
        race.Score();
    }
}
BENCHMARK(BM_ScoreOnce)->Unit(benchmark::kMillisecond);

void BM_CompareMethods(benchmark::State& state) {
    pugi::xml_document doc;
    Load(doc);
    for (auto _ : state) {
        const qvr::MethodComparison c = qvr::CompareScoringMethods(doc.document_element());
        benchmark::DoNotOptimize(c.Methods.size());
    }
    state.counters["methods"] =
        static_cast<double>(qvr::CompareScoringMethods(doc.document_element()).Methods.size());
}
BENCHMARK(BM_CompareMethods)->Unit(benchmark::kMillisecond);

void BM_PublishResults(benchmark::State& state, bool html) {
    pugi::xml_document doc;
    Load(doc);
    qvr::TQVRRace(doc.document_element()).Score();
    for (auto _ : state) {
        const qvr::PublishedResults r = qvr::ReadPublishedResults(doc.document_element());
        benchmark::DoNotOptimize(html ? qvr::ResultsHtml(r) : qvr::ResultsCsv(r));
    }
}
BENCHMARK_CAPTURE(BM_PublishResults, Csv, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PublishResults, Html, true)->Unit(benchmark::kMillisecond);

}  // namespace
