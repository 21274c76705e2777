// The polar diagram paints the same pixels as before its polars were built once per paint and its
// speed curves, ticks and rim ticks went to the canvas in runs of lines: the red speed curves and
// the blue points and course stroke of synthetic boats, against their number and a checksum of
// their positions in pictures painted before (the colours no text takes, so fonts play no part).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdint>

#include "plotting/canvas.h"
#include "plotting/polar_diagram.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

struct Pixels {
    int count = 0;
    uint64_t checksum = 0xcbf29ce484222325u;  // FNV-1a over the positions, row by row

    void Add(int x, int y) {
        ++count;
        for (int v : {x, y}) {
            for (int k = 0; k < 4; ++k) {
                checksum ^= static_cast<unsigned>(v) >> (8 * k) & 255;
                checksum *= 0x100000001b3u;
            }
        }
    }
};

TEST(PolarPixels, AreThePixelsPaintedBefore) {
    const struct {
        uint64_t seed;
        int index, width, height;
        bool mirrored;
        double twa;
        int red;
        uint64_t redChecksum;
        int blue;
        uint64_t blueChecksum;
    } cases[] = {
        {2, 0, 1000, 600, false, 100, 4115, 0xb7680b99c84d86dcu, 1192, 0xd6fb5c399f3b75f8u},
        {2, 5, 1000, 600, true, 45, 4002, 0xcf7cde27d4940875u, 1146, 0x677cc07f20d319f5u},
        {1, 3, 700, 700, false, 150, 4370, 0x96d45716804bdb95u, 1039, 0xd85a34b403d92cffu},
        {2, 8, 2000, 1200, false, -60, 9325, 0xfdbccc86653ea61du, 1116, 0x222f9d56c156fe5du},
        {1, 11, 640, 480, true, 90, 2705, 0x8926e07fb5d2fd06u, 1010, 0x143f74cb76666164u},
        {2, 24, 1000, 600, false, 120, 4103, 0xaae4498d301573c9u, 1159, 0x17f27b5987272c9fu},
    };
    for (const auto& c : cases) {
        QImage image(c.width, c.height, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        image.fill(Qt::white);
        QPainter painter(&image);
        TQVRPolarDiagram diagram;
        diagram.LoadFromString(fleetgen::ToJsonRecord(fleetgen::MakeBoat(c.seed, c.index)));
        diagram.Mirrored = c.mirrored;
        diagram.Canvas = &painter;
        diagram.SetDrawRect({0, 0, c.width, c.height});
        diagram.Draw();
        diagram.DrawQVRCurve(c.twa);
        painter.end();
        Pixels red, blue;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const QRgb p = image.pixel(x, y) & 0xffffff;
                if (p == 0xff0000) red.Add(x, y);
                if (p == 0x0000ff) blue.Add(x, y);
            }
        }
        const std::string which = std::to_string(c.seed) + "/" + std::to_string(c.index);
        EXPECT_EQ(red.count, c.red) << which;
        EXPECT_EQ(red.checksum, c.redChecksum) << which;
        EXPECT_EQ(blue.count, c.blue) << which;
        EXPECT_EQ(blue.checksum, c.blueChecksum) << which;
    }
}

// A speed curve that fails part-way (a reach without an allowance gives a speed without end)
// keeps what was drawn up to the failure, as lines drawn one by one would have: the same pixels.
TEST(PolarPixels, ACurveThatFailsPartWayKeepsWhatWasDrawn) {
    std::string record = fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0));
    const size_t r75 = record.find("\"R75\":[") + 7;
    record.replace(r75, record.find(',', r75) - r75, "0");
    QImage image(1000, 600, QImage::Format_RGB32), reference(1000, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    reference.fill(Qt::white);
    QPainter painter(&image);
    TQVRPolarDiagram diagram;
    diagram.LoadFromString(record);
    diagram.Canvas = &painter;
    diagram.SetDrawRect({0, 0, 1000, 600});
    EXPECT_ANY_THROW(diagram.Draw());
    painter.end();

    // The first wind speed's curve, line by line up to the angle that fails.
    QPainter lines(&reference);
    lines.setPen(canvas::Pen(canvas::Red));
    const int ws = diagram.WindSpeeds().front();
    QPoint from = diagram.PolarToPixel(0, 3600 / diagram.CalculateHandicap(0, ws));
    int drawn = 0;
    for (int j = 1; j <= 180; ++j) {
        const double h = diagram.CalculateHandicap(j, ws);
        if (h == 0) break;
        const QPoint to = diagram.PolarToPixel(j, 3600 / h);
        canvas::Line(lines, from, to);
        from = to;
        ++drawn;
    }
    lines.end();
    ASSERT_GT(drawn, 10);
    ASSERT_LT(drawn, 180);
    int red = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 1000; ++x) {
            const bool painted = (image.pixel(x, y) & 0xffffff) == 0xff0000;
            const bool expected = (reference.pixel(x, y) & 0xffffff) == 0xff0000;
            ASSERT_EQ(painted, expected) << x << "," << y;
            red += painted;
        }
    }
    EXPECT_GT(red, 0);
}

}  // namespace
}  // namespace qvr
