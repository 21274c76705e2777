// One full paint of the curve chart and of the polar diagram at 1000 × 600 pixels.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>

#include "plotting/curve_graphic.h"
#include "plotting/polar_diagram.h"
#include "tools/fleetgen/fleet.h"
#include "bench/canvas.h"

namespace {

using qvr::bench::Canvas;

void BM_ChartPaint(benchmark::State& state) {
    QImage image = Canvas();
    QPainter painter(&image);
    qvr::TQVRCurveGraphic graphic;
    // The chart gets its own curve object, built from the boat's SC_WL curve, and the painter
    // stays open for the whole run, so every iteration paints over the same image.
    auto boat = qvr::TQVRBoat::Create(qvr::fleetgen::ToJsonRecord(qvr::fleetgen::MakeBoat(2, 0)));
    graphic.Curve = std::make_unique<qvr::TQVRCurve>(boat->SC_WL());
    graphic.Title = boat->YachtName;
    graphic.SetDrawRect({0, 0, 1000, 600});
    graphic.SetMargin(30);
    graphic.Canvas = &painter;
    for (auto _ : state) graphic.Draw(0, 0, 7.5);
}
BENCHMARK(BM_ChartPaint)->Unit(benchmark::kMillisecond);

void BM_PolarPaint(benchmark::State& state) {
    QImage image = Canvas();
    QPainter painter(&image);
    qvr::TQVRPolarDiagram diagram;
    // The diagram reads the same generated record as the chart, so the two paints show the same
    // boat.
    diagram.LoadFromString(qvr::fleetgen::ToJsonRecord(qvr::fleetgen::MakeBoat(2, 0)));
    diagram.Canvas = &painter;
    diagram.SetDrawRect({0, 0, 1000, 600});
    for (auto _ : state) {
        diagram.Draw();
        diagram.DrawQVRCurve(100);
    }
}
BENCHMARK(BM_PolarPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Overwrite flag 0 keeps a platform the caller has already set; otherwise the offscreen
    // platform lets the application object start without a display before any benchmark paints.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
