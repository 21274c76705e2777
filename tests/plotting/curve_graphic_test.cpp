/*
 * Checks the allowance chart that TQVRCurveGraphic draws on a 1000 by 600 image: its axis ranges,
 * how allowance and wind map to pixels with ties rounded to even, the elements it paints, and the
 * PNG it saves. Each test builds a Chart, which fills the image with a sentinel colour and points
 * the graphic's canvas at a painter. It then calls Draw before querying ranges, CC or pixels, and
 * any pixel still in the sentinel colour was never painted.
 */
#include "plotting/curve_graphic.h"

#include <gtest/gtest.h>
#include <png.h>

#include <QImage>
#include <cstdio>

#include "tests/support/files.h"

namespace qvr {
namespace {

const QRgb kFuchsia = qRgb(255, 0, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kGrey = qRgb(128, 128, 128);
const QRgb kSentinel = qRgb(0, 200, 0);

// Makes a curve over DefaultWindSpeeds with one allowance per wind speed and the file code "WL".
std::unique_ptr<TQVRCurve> MakeCurve(const TQVRArray& allowances) {
    auto curve = std::make_unique<TQVRCurve>(DefaultWindSpeeds);
    curve->SetFromArray(allowances);
    curve->SetFileCode("WL");
    return curve;
}

const TQVRArray kRange = {873.4, 720, 600, 540, 500, 480, 452.3};  // 452.3 to 873.4 over 6..20

// Members are destroyed in reverse order, so the graphic goes first and the painter ends its
// painting while the image it paints on still exists.
struct Chart {
    QImage image{1000, 600, QImage::Format_RGB32};
    QPainter painter;
    TQVRCurveGraphic graphic;

    explicit Chart(std::unique_ptr<TQVRCurve> curve, int margin = 30) {
        // The PNG test expects this resolution of 3780 dots per metre back in the saved file's
        // pHYs chunk.
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        image.fill(kSentinel);
        painter.begin(&image);
        graphic.Curve = std::move(curve);
        graphic.Title = "Test boat";
        // With a 30 pixel margin the plotting area runs from 30 to 970 across and from 570 up to
        // 30, which the CC checks below rely on.
        graphic.SetDrawRect({0, 0, 1000, 600});
        graphic.SetMargin(margin);
        graphic.Canvas = &painter;
    }
    QRgb At(QPoint p) const { return image.pixel(p); }
    // The longest horizontal or vertical run of one colour: lines, not the grey edges of text.
    int LongestRun(QRgb colour) const {
        int best = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0, run = 0; x < image.width(); ++x) {
                run = image.pixel(x, y) == colour ? run + 1 : 0;
                best = std::max(best, run);
            }
        }
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0, run = 0; y < image.height(); ++y) {
                run = image.pixel(x, y) == colour ? run + 1 : 0;
                best = std::max(best, run);
            }
        }
        return best;
    }
    int Count(QRgb colour, QRect area) const {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) == colour;
        }
        return n;
    }
};

TEST(CurveGraphic, RangesAndMapping) {
    Chart chart(MakeCurve(kRange));
    // Draw(0, 0, 0) chooses the range itself: 452.3 to 873.4 widens to 440 to 880. At 660 s/NM and
    // 13 kn the point is halfway both ways, so it lands at 30 + 470 = 500 across and 570 − 270 =
    // 300 down.
    chart.graphic.Draw(0, 0, 0);
    EXPECT_EQ(chart.graphic.MinX(), 440);
    EXPECT_EQ(chart.graphic.MaxX(), 880);
    EXPECT_EQ(chart.graphic.MinY(), 6);
    EXPECT_EQ(chart.graphic.MaxY(), 20);
    EXPECT_EQ(chart.graphic.CC(440, 6), QPoint(30, 570));
    EXPECT_EQ(chart.graphic.CC(880, 20), QPoint(970, 30));
    EXPECT_EQ(chart.graphic.CC(660, 13), QPoint(500, 300));
    // 470 s/NM is 30 × 940 / 440 = 64.09 pixels in; 6.5 kn is 540 / 14 × 0.5 = 19.29 up.
    EXPECT_EQ(chart.graphic.CC(470, 6.5), QPoint(94, 551));

    chart.graphic.Draw(500, 900, 0);
    EXPECT_EQ(chart.graphic.MinX(), 500);
    EXPECT_EQ(chart.graphic.MaxX(), 900);
    EXPECT_EQ(chart.graphic.CC(500, 6), QPoint(30, 570));
}

TEST(CurveGraphic, RoundingTiesToEven) {
    Chart chart(MakeCurve(kRange));
    // Allowances from 1 to 941 span 940 s/NM across 940 pixels of plot width, so each s/NM is one
    // pixel and half-unit offsets fall exactly on ties.
    chart.graphic.SetDrawRect({0, 0, 940 + 60, 600});
    chart.graphic.Draw(1, 941, 0);  // one pixel per s/NM
    EXPECT_EQ(chart.graphic.CC(1.5, 6).x(), 30) << "0.5 rounds to 0";
    EXPECT_EQ(chart.graphic.CC(2.5, 6).x(), 32) << "1.5 rounds to 2";
    EXPECT_EQ(chart.graphic.CC(3.5, 6).x(), 32) << "2.5 rounds to 2";
    EXPECT_EQ(chart.graphic.CC(4.5, 6).x(), 34) << "3.5 rounds to 4";
}

TEST(CurveGraphic, NothingIsPaintedWithoutAScale) {
    // A margin of 500 on each side of 1000 leaves no width, and an all-zero curve leaves no
    // allowance range. In both cases the image must stay sentinel throughout.
    Chart half(MakeCurve(kRange), 500);  // the margin takes the whole width
    half.graphic.Draw(0, 0, 0);
    EXPECT_EQ(half.Count(kSentinel, half.image.rect()), 1000 * 600);

    Chart zeros(MakeCurve(TQVRArray(7, 0.0)));
    zeros.graphic.Draw(0, 0, 0);
    EXPECT_EQ(zeros.Count(kSentinel, zeros.image.rect()), 1000 * 600);
}

TEST(CurveGraphic, PictureElements) {
    Chart chart(MakeCurve(kRange));
    // v is the boat speed in knots for 530 s/NM, which lies inside the curve's range, so a
    // cross-hair is drawn.
    const double v = 3600.0 / 530;
    chart.graphic.Draw(0, 0, v);
    EXPECT_EQ(chart.Count(kSentinel, chart.image.rect()), 0) << "the whole area is painted";

    // The given point at 12 kn: a black circle of radius 3 around it.
    const QPoint node = chart.graphic.CC(540, 12);
    int black = 0;
    // The left and top samples sit 3 pixels out and the right and bottom ones 2, and three hits
    // out of four are enough.
    for (QPoint d : {QPoint(-3, 0), QPoint(2, 0), QPoint(0, -3), QPoint(0, 2)}) {
        black += chart.At(node + d) == kBlack;
    }
    EXPECT_GE(black, 3) << "circle outline around " << node.x() << "," << node.y();

    // The spline (and its inverse over it) passes through the node at 16 kn.
    const QPoint at16 = chart.graphic.CC(480, 16);
    bool curve = false;
    for (int dx = -1; dx <= 1; ++dx) {
        curve = curve || chart.At(at16 + QPoint(dx, 0)) == kFuchsia ||
                chart.At(at16 + QPoint(dx, 0)) == kRed;
    }
    EXPECT_TRUE(curve);
    EXPECT_GT(chart.Count(kFuchsia, chart.image.rect()), 50)
        << "the spline shows beside the inverse";

    // The grey cross-hair from the left frame to the implied wind of v.
    const double w = chart.graphic.Curve->ApproximateWind(v);
    const QPoint mark = chart.graphic.CC(530, w);
    // The midpoints of the horizontal segment from the left frame at x = 30 and of the vertical
    // segment from the bottom frame at y = 570 must both be grey.
    EXPECT_EQ(chart.At(QPoint((30 + mark.x()) / 2, mark.y())), kGrey);
    EXPECT_EQ(chart.At(QPoint(mark.x(), (570 + mark.y()) / 2)), kGrey);
    EXPECT_EQ(chart.Count(kRed, QRect(690, 31, 279, 14)), 0) << "no check message";
}

TEST(CurveGraphic, CheckMessageInRed) {
    // The third allowance, 750, is above the second, 720, so the allowances do not fall
    // throughout, and the chart must show a red message.
    Chart chart(MakeCurve({873.4, 720, 750, 540, 500, 480, 452.3}));
    chart.graphic.Draw(0, 0, 0);
    EXPECT_GT(chart.Count(kRed, QRect(690, 31, 279, 14)), 30) << "message under the title";
}

TEST(CurveGraphic, MarkerOnlyBelowTheTopWind) {
    Chart fast(MakeCurve(kRange));
    // Grey text edges only make short runs, so a longest run under 5 pixels means no cross-hair
    // line was drawn.
    fast.graphic.Draw(0, 0, 3600 / 452.3 + 1);  // faster than the curve: implied wind 20
    EXPECT_LT(fast.LongestRun(kGrey), 5) << "no cross-hair";
    Chart slow(MakeCurve(kRange));
    // Here the marker line runs the length of the frame, so one grey run is longer than 100
    // pixels.
    slow.graphic.Draw(0, 0, 3600 / 873.4 - 1);  // slower: the lowest wind, along the frame
    EXPECT_GT(slow.LongestRun(kGrey), 100);
}

TEST(CurveGraphic, PngOfTheDrawingArea) {
    Chart chart(MakeCurve(kRange));
    // The saved PNG holds only the drawing rectangle, 800 by 500 starting at (10, 20), not the
    // whole image.
    chart.graphic.SetDrawRect({10, 20, 810, 520});
    chart.graphic.Draw(0, 0, 6.8);
    const std::string path = TempPath("chart.png");
    chart.graphic.SaveToPng(path);

    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    EXPECT_EQ(png_get_image_width(png, info), 800u);
    EXPECT_EQ(png_get_image_height(png, info), 500u);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png_get_bit_depth(png, info), 8);
    EXPECT_EQ(png_get_interlace_type(png, info), PNG_INTERLACE_ADAM7);
    png_uint_32 xres = 0, yres = 0;
    int unit = 0;
    ASSERT_TRUE(png_get_pHYs(png, info, &xres, &yres, &unit));
    EXPECT_EQ(xres, 3780u);
    EXPECT_EQ(yres, 3780u);
    EXPECT_EQ(unit, PNG_RESOLUTION_METER);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);

    // Read back in, every pixel must equal the same rectangle of the painted image, so the PNG is
    // neither lossy nor shifted.
    const QImage back(QString::fromStdString(path));
    const QImage expected = chart.image.copy(10, 20, 800, 500);
    ASSERT_EQ(back.size(), expected.size());
    int different = 0;
    for (int y = 0; y < back.height(); ++y) {
        for (int x = 0; x < back.width(); ++x)
            different += back.pixel(x, y) != expected.pixel(x, y);
    }
    EXPECT_EQ(different, 0);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace qvr
