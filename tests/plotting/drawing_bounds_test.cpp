// Curves no certificate should have (allowances of a billion billion seconds, speeds of millions
// of knots) still make a picture: every drawing loop stops at what can show in it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <string>

#include "plotting/curve_graphic.h"
#include "plotting/polar_diagram.h"

namespace qvr {
namespace {

// A green that no drawing uses, so any other colour marks a painted pixel.
const QRgb kSentinel = qRgb(0, 200, 0);

// The pixels of the picture that are no longer the sentinel colour.
int Painted(const QImage& image) {
    // Counts every pixel that differs from kSentinel; a freshly filled image counts zero.
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) painted += image.pixel(x, y) != kSentinel;
    }
    return painted;
}

// A record with the same allowance table under every curve the polar diagram reads.
std::string RecordWithAllowances(const std::string& values) {
    // Each of the thirteen curve codes gets the same allowance list.
    std::string tables;
    for (const char* code : {"Beat", "Run", "WL", "CR", "OC", "R52", "R60", "R75", "R90", "R110",
                             "R120", "R135", "R150"}) {
        tables += ",\"" + std::string(code) + "\":[" + values + "]";
    }
    // There are three wind speeds, so each values string holds three allowances.
    return R"({"Allowances":{"WindSpeeds":[6,8,10],"BeatAngle":[42,41,40],)"
           R"("GybeAngle":[145,150,160])" +
           tables + "}}";
}

TEST(DrawingBounds, PicturesOfCurvesNoCertificateHas) {
    const struct {
        const char* why;
        std::function<void(QPainter&)> draw;
    } cases[] = {
        {"a chart of allowances near 10^18 s/NM",
         [](QPainter& p) {
             TQVRCurveGraphic chart;
             chart.Curve = std::make_unique<TQVRCurve>(DefaultWindSpeeds);
             // The allowances are near 10^18 s/NM, and the boat speed of 10^-16 kn corresponds to
             // 3.6 × 10^19 s/NM, beyond even these.
             chart.Curve->SetFromArray({1.6e18, 1.5e18, 1.4e18, 1.3e18, 1.2e18, 1.1e18, 1.0e18});
             chart.SetDrawRect({0, 0, 1000, 600});
             chart.SetMargin(30);
             chart.Canvas = &p;
             chart.Draw(0, 0, 1e-16);
         }},
        {"a chart of allowances from a millionth of a second to 10^12 s/NM",
         [](QPainter& p) {
             TQVRCurveGraphic chart;
             chart.Curve = std::make_unique<TQVRCurve>(DefaultWindSpeeds);
             // Seven allowances spread over eighteen orders of magnitude, while the 7 kn boat
             // speed is about 514 s/NM.
             chart.Curve->SetFromArray({1e12, 1e9, 1e6, 1e3, 1, 1e-3, 1e-6});
             chart.SetDrawRect({0, 0, 1000, 600});
             chart.SetMargin(30);
             chart.Canvas = &p;
             chart.Draw(0, 0, 7);
         }},
        {"a chart of allowances spread over the whole range of numbers",
         [](QPainter& p) {
             TQVRCurveGraphic chart;
             chart.Curve = std::make_unique<TQVRCurve>(DefaultWindSpeeds);
             // Values from 10^300 down to 10^-300 reach close to both ends of the double range.
             chart.Curve->SetFromArray({1e300, 1e200, 1e100, 1, 1e-100, 1e-200, 1e-300});
             chart.SetDrawRect({0, 0, 1000, 600});
             chart.SetMargin(30);
             chart.Canvas = &p;
             chart.Draw(0, 0, 7);
         }},
        {"a polar diagram of speeds of millions of knots",
         [](QPainter& p) {
             TQVRPolarDiagram polar;
             // Allowances of thousandths of a second per mile are speeds of 3600 / 0.001 = 3.6
             // million knots.
             polar.LoadFromString(RecordWithAllowances("0.003,0.002,0.001"));
             polar.Canvas = &p;
             polar.SetDrawRect({0, 0, 1000, 600});
             polar.Draw();
             polar.DrawQVRCurve(90);
         }},
        {"a polar diagram from a hundredth of a knot to millions of knots",
         [](QPainter& p) {
             TQVRPolarDiagram polar;
             // 360000 s/NM is 0.01 kn and 0.001 s/NM is 3.6 million knots, so both ends of that
             // span fall on one diagram.
             polar.LoadFromString(RecordWithAllowances("360000,600,0.001"));
             polar.Canvas = &p;
             polar.SetDrawRect({0, 0, 1000, 600});
             polar.Draw();
         }},
        {"a polar diagram with an angle range of billions of degrees",
         [](QPainter& p) {
             TQVRPolarDiagram polar;
             polar.LoadFromString(RecordWithAllowances("900,600,400"));
             // These are set after LoadFromString, so they are the values Draw sees.
             polar.RMin = -1e9;
             polar.RMax = 1e9;
             polar.Canvas = &p;
             polar.SetDrawRect({0, 0, 1000, 600});
             polar.Draw();
         }},
    };
    // Each case paints on a fresh sentinel-filled image with its own painter.
    for (const auto& c : cases) {
        QImage image(1000, 600, QImage::Format_RGB32);
        image.fill(kSentinel);
        QPainter painter(&image);
        try {
            c.draw(painter);
        } catch (const std::exception&) {
            // The computations of a boat may fail part-way; what was drawn stays.
        }
        // Painting is ended before the pixels are read.
        painter.end();
        // More than 1000 painted pixels out of 600000 shows that drawing went ahead instead of
        // stopping at once.
        EXPECT_GT(Painted(image), 1000) << c.why << ": the picture shows something";
    }
}

}  // namespace
}  // namespace qvr
