// The wind sweep of a 1000-boat race over 40 winds against one scoring of it by the module, both
// from the parsed document, alternating in the same iterations on the thread's CPU clock. The
// sweep scores the race once itself and then reads the scoring curves at each wind, so the goal
// is a ratio of at most 3.
#include <benchmark/benchmark.h>

#include "bench/measure.h"
#include "engine/race.h"
#include "results/wind_sweep.h"
#include "tools/fleetgen/fleet.h"

namespace {

constexpr int kBoats = 1000;
// 6 to 23.55 kn in steps of 0.45: 40 winds within every boat's range.
const qvr::SweepRange kForty{6.0, 23.55, 0.45};

void BM_SweepOverScore(benchmark::State& state) {
    const std::string text =
        qvr::fleetgen::RaceDocument(2, kBoats, qvr::fleetgen::RaceKind::Course);
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size());
    double work = 0, floor = 0;
    size_t winds = 0;
    for (auto _ : state) {
        work += qvr::bench::Timed([&] {
            const qvr::WindSweep sweep = qvr::SweepWind(doc.document_element(), kForty);
            winds = sweep.Winds.size();
            benchmark::DoNotOptimize(sweep.Crossovers.size());
        });
        floor += qvr::bench::Timed([&] {
            pugi::xml_document copy;
            copy.append_copy(doc.document_element());
            qvr::TQVRRace race(copy.document_element());
            race.Score();
        });
    }
    state.counters["winds"] = static_cast<double>(winds);
    state.counters["ratio"] = work / floor;
}
BENCHMARK(BM_SweepOverScore)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

}  // namespace
