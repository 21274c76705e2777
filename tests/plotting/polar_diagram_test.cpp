#include "plotting/polar_diagram.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kSentinel = qRgb(0, 200, 0);

// A boat whose fastest speed is 10 kn (an allowance of 360 s/NM) and slowest 3.6 kn.
const char* kTenKnots =
    R"({"Allowances":{"WindSpeeds":[6,8,10],"BeatAngle":[42,41,40],"GybeAngle":[145,150,160],)"
    R"("Beat":[1000,800,700],"Run":[900,800,700],"WL":[700,600,500],"CR":[700,600,500],)"
    R"("OC":[700,600,500],"R52":[600,500,400],"R60":[590,490,390],"R75":[580,480,380],)"
    R"("R90":[570,470,360],"R110":[580,480,380],"R120":[590,490,390],"R135":[620,520,420],)"
    R"("R150":[660,560,460]}})";

struct Polar {
    QImage image{1000, 600, QImage::Format_RGB32};
    QPainter painter;
    TQVRPolarDiagram diagram;

    explicit Polar(const std::string& record, bool mirrored = false) {
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        image.fill(kSentinel);
        painter.begin(&image);
        diagram.LoadFromString(record);
        diagram.Mirrored = mirrored;
        diagram.Canvas = &painter;
        diagram.SetDrawRect({0, 0, 1000, 600});
    }
    // A pixel of the colour within `reach` pixels of p, either way.
    bool ColourNear(QPoint p, QRgb colour, int reach = 1) const {
        for (int dx = -reach; dx <= reach; ++dx) {
            for (int dy = -reach; dy <= reach; ++dy) {
                const QPoint q = p + QPoint(dx, dy);
                if (image.rect().contains(q) && image.pixel(q) == colour) return true;
            }
        }
        return false;
    }
    std::vector<QPoint> Pixels(QRgb colour) const {
        std::vector<QPoint> found;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == colour) found.emplace_back(x, y);
            }
        }
        return found;
    }
};

TEST(PolarDiagram, Geometry) {
    Polar polar(kTenKnots);
    polar.diagram.Draw();
    const canvas::Rect r = polar.diagram.DrawRect();
    EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), (std::array{20, 20, 280, 580}));
    EXPECT_DOUBLE_EQ(polar.diagram.HMax, 10);
    EXPECT_DOUBLE_EQ(polar.diagram.HMin, 3.6);
    EXPECT_DOUBLE_EQ(polar.diagram.Scale(), 26);
    EXPECT_EQ(polar.diagram.PolarToPixel(0, 0), QPoint(20, 280)) << "the origin";
    EXPECT_EQ(polar.diagram.PolarToPixel(0, 10), QPoint(20, 20));
    EXPECT_EQ(polar.diagram.PolarToPixel(90, 10), QPoint(280, 280));
    EXPECT_EQ(polar.diagram.PolarToPixel(180, 5), QPoint(20, 410));

    polar.diagram.Mirrored = true;
    EXPECT_EQ(polar.diagram.PolarToPixel(90, 10), QPoint(20, 280)) << "opens to the left";
    EXPECT_EQ(polar.diagram.PolarToPixel(0, 0), QPoint(280, 280));
}

// Both arcs stand two pixels outside their circles: the outer one (HMax 10 kn at 26 px/kn) is
// 262 px around the origin, so its bounding square reaches 282 and 542, which the canvas's right
// and bottom edges exclude, as the circles have it; the inner one (HMin 3.6 kn) is 96 px around
// it. Mirrored, the half disc opens to the left of the origin at (280, 280). The open side is
// looked at a little above the 90 degree spoke, clear of its ticks and the polar points.
TEST(PolarDiagram, ArcsStandTwoPixelsOutsideTheirCircles) {
    const struct {
        bool mirrored;
        QPoint pixel;
        bool black;
        const char* why;
    } cases[] = {
        {false, {20, 18}, true, "outer arc, top"},
        {false, {20, 17}, false, "above the outer arc"},
        {false, {20, 541}, true, "outer arc, bottom"},
        {false, {20, 542}, false, "below the outer arc"},
        {false, {281, 272}, true, "outer arc, open side"},
        {false, {282, 272}, false, "beyond the outer arc"},
        {false, {17, 18}, false, "no outer arc behind the axis"},
        {false, {115, 268}, true, "inner arc, open side"},
        {false, {116, 268}, false, "beyond the inner arc"},
        {true, {280, 18}, true, "mirrored outer arc, top"},
        {true, {280, 541}, true, "mirrored outer arc, bottom"},
        {true, {18, 272}, true, "mirrored outer arc, open side"},
        {true, {17, 272}, false, "beyond the mirrored outer arc"},
        {true, {283, 18}, false, "no mirrored outer arc behind the axis"},
        {true, {184, 268}, true, "mirrored inner arc, open side"},
        {true, {183, 268}, false, "beyond the mirrored inner arc"},
    };
    for (const bool mirrored : {false, true}) {
        Polar polar(kTenKnots, mirrored);
        polar.diagram.Draw();
        for (const auto& c : cases) {
            if (c.mirrored != mirrored) continue;
            EXPECT_EQ(polar.image.pixel(c.pixel) == qRgb(0, 0, 0), c.black) << c.why;
        }
    }
}

// The pixels an arc paints on a white picture of its own.
QImage ArcPixels(TQVRPolarDiagram& diagram, double H, double R1, double R2) {
    QImage image(1000, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QPainter* const canvas = diagram.Canvas;
    diagram.Canvas = &painter;
    diagram.DrawArc(H, R1, R2);
    diagram.Canvas = canvas;
    return image;
}

// An arc holds every pixel of its circle that its sector reaches, seen from the middle of the
// centre pixel: the pixels whose middle lies in the sector and, at either end, the last pixel that
// the sector's edge runs through. None lies more than two pixels beyond the edges, and the half
// disc's own arcs from 0 to 180 degrees none beyond the axis. Sectors of many angles, on boats of
// many sizes, either way round.
TEST(PolarDiagram, ArcsReachTheEndsOfTheirSectors) {
    const std::pair<double, double> sectors[] = {
        {0, 180},       {0, 67.5}, {67.5, 157.5}, {22.5, 172.5}, {45, 135},
        {157.5, 172.5}, {90, 180}, {7.5, 112.5},  {37.5, 82.5},  {112.5, 127.5},
    };
    int missing = 0, beyond = 0;
    std::string where;
    for (int index = 0; index < 16; ++index) {
        for (const bool mirrored : {false, true}) {
            Polar polar(fleetgen::ToJsonRecord(fleetgen::MakeBoat(1 + index % 2, index)), mirrored);
            polar.diagram.Draw();
            const QPoint centre = polar.diagram.CartToPixel(0, 0);
            for (const double H : {polar.diagram.HMin, polar.diagram.HMax}) {
                // The circle's pixels: an arc whose ends meet goes all the way round.
                const QImage circle = ArcPixels(polar.diagram, H, 0, 0);
                std::vector<QPoint> pixels;
                for (int y = 0; y < circle.height(); ++y) {
                    for (int x = 0; x < circle.width(); ++x) {
                        if (circle.pixel(x, y) == qRgb(0, 0, 0)) pixels.emplace_back(x, y);
                    }
                }
                ASSERT_GT(pixels.size(), 100u);
                for (const auto& [r1, r2] : sectors) {
                    const QImage arc = ArcPixels(polar.diagram, H, r1, r2);
                    for (const QPoint& p : pixels) {
                        const double dx = (p.x() - centre.x()) * (mirrored ? -1 : 1);
                        const double dy = p.y() - centre.y();
                        double angle = std::atan2(dx, -dy) * 180 / M_PI;
                        if (angle < 0) angle += 360;
                        const double radius = std::hypot(dx, dy);
                        const double edge = std::fabs(angle - r1) < std::fabs(angle - r2) ? r1 : r2;
                        const double off = std::fabs(angle - edge);
                        const double outside = angle >= r1 && angle <= r2 ? 0
                                               : off < 90 ? radius * std::sin(off * M_PI / 180)
                                                          : radius;
                        // Half the pixel's width across the edge: within it, the edge runs
                        // through the pixel.
                        const double half = (std::fabs(std::cos(edge * M_PI / 180)) +
                                             std::fabs(std::sin(edge * M_PI / 180))) /
                                            2;
                        const bool black = arc.pixel(p) == qRgb(0, 0, 0);
                        std::ostringstream at;
                        at << "boat " << index << (mirrored ? " mirrored" : "") << ", H " << H
                           << ", sector " << r1 << "-" << r2 << ", pixel " << p.x() << "," << p.y()
                           << " at " << angle << "\n";
                        if (outside < half && !black) {
                            ++missing;
                            where += "missing: " + at.str();
                        }
                        // The half disc's own arcs, which Draw paints, end exactly on the axis.
                        const double allowed = r1 == 0 && r2 == 180 ? 0 : 2;
                        if (outside > allowed && black) {
                            ++beyond;
                            where += "beyond: " + at.str();
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(missing, 0) << where.substr(0, 3000);
    EXPECT_EQ(beyond, 0) << where.substr(0, 3000);
}

TEST(PolarDiagram, SpeedCurvesAndPoints) {
    Polar polar(kTenKnots);
    polar.diagram.Draw();
    EXPECT_GT(polar.Pixels(kRed).size(), 300u);
    EXPECT_GT(polar.Pixels(kBlue).size(), 50u);
    // Beyond the caller's rectangle nothing is touched; inside it all is painted.
    EXPECT_EQ(polar.image.pixel(999, 599), qRgb(255, 255, 255));
    // At 90 degrees in 10 kn of wind the boat sails its tabulated 10 kn: a blue polar point at
    // (280, 280) on the outer circle, and the red curve running through it.
    EXPECT_EQ(polar.diagram.PolarToPixel(90, 3600 / polar.diagram.CalculateHandicap(90, 10)),
              QPoint(280, 280));
    EXPECT_EQ(polar.image.pixel(278, 280), kBlue);
    EXPECT_TRUE(polar.ColourNear(
        polar.diagram.PolarToPixel(97, 3600 / polar.diagram.CalculateHandicap(97, 10)), kRed));
}

TEST(PolarDiagram, MirroredIsTheReflectedPicture) {
    Polar normal(kTenKnots), mirrored(kTenKnots, true);
    normal.diagram.Draw();
    mirrored.diagram.Draw();
    // Reflected about the middle of the half disc's rectangle, every pixel of a colour lands
    // within a pixel of one in the mirrored picture: lines and circles keep the canvas's
    // one-sided pixel conventions, so a reflected shape may sit one pixel over.
    for (QRgb colour : {kRed, kBlue}) {
        std::set<std::pair<int, int>> mirroredPixels;
        for (QPoint p : mirrored.Pixels(colour)) mirroredPixels.insert({p.x(), p.y()});
        const auto pixels = normal.Pixels(colour);
        size_t near = 0;
        for (QPoint p : pixels) {
            const int x = 20 + 280 - p.x();
            bool found = false;
            for (int dx = -1; dx <= 1 && !found; ++dx) {
                for (int dy = -1; dy <= 1 && !found; ++dy) {
                    found = mirroredPixels.count({x + dx, p.y() + dy}) > 0;
                }
            }
            near += found;
        }
        EXPECT_EQ(near, pixels.size());
        EXPECT_NEAR(static_cast<double>(mirroredPixels.size()), static_cast<double>(pixels.size()),
                    pixels.size() * 0.05);
    }
}

TEST(PolarDiagram, NothingForABoatWithoutSpeeds) {
    Polar empty(R"({"Allowances":{"WindSpeeds":[6,8]}})");
    empty.diagram.Draw();
    EXPECT_EQ(empty.Pixels(kSentinel).size(), 1000u * 600u);
    Polar noCanvas(kTenKnots);
    noCanvas.diagram.Canvas = nullptr;
    noCanvas.diagram.Draw();
    EXPECT_DOUBLE_EQ(noCanvas.diagram.HMax, 10) << "the speed range is still refreshed";
    EXPECT_EQ(noCanvas.Pixels(kSentinel).size(), 1000u * 600u);
}

TEST(PolarDiagram, CourseStroke) {
    Polar polar(kTenKnots);
    polar.diagram.Draw();
    const size_t before = polar.Pixels(kBlue).size();
    polar.diagram.DrawQVRCurve(100);
    EXPECT_GT(polar.Pixels(kBlue).size(), before + 20);
    // The stroke runs along 100 degrees between the boat's speeds there.
    TQVRCurve curve(polar.diagram.WindSpeeds());
    polar.diagram.CalculateCurve(100, curve);
    EXPECT_TRUE(polar.ColourNear(
        polar.diagram.PolarToPixel(100, (curve.Velocities(0) + curve.Velocities(2)) / 2), kBlue));
}

TEST(PolarDiagram, SyntheticBoatDrawsItsSpeedsAndPoints) {
    Polar polar(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)));
    TQVRPolarDiagram& d = polar.diagram;
    d.Draw();
    EXPECT_EQ(d.HMax, d.MaxVelocity()) << "the outer circle is the fastest speed";
    EXPECT_EQ(d.HMin, d.MinVelocity());
    // Every polar point of every wind speed that falls on the picture is a blue mark.
    int marks = 0;
    for (int ws : d.WindSpeeds()) {
        const TQVRPolar p = d.Polar(ws);
        for (size_t i = 0; i < p.Angles.size(); ++i) {
            const QPoint at = d.PolarToPixel(p.Angles[i], p.Speeds[i]);
            if (!polar.image.rect().contains(at)) continue;
            ++marks;
            EXPECT_TRUE(polar.ColourNear(at, kBlue, 2)) << ws << " kn, " << p.Angles[i] << "°";
        }
    }
    EXPECT_GT(marks, 50);
    // The red speed curve of every wind speed runs through the boat's speed at 97 degrees.
    for (int ws : d.WindSpeeds()) {
        EXPECT_TRUE(polar.ColourNear(d.PolarToPixel(97, 3600 / d.CalculateHandicap(97, ws)), kRed))
            << ws << " kn";
    }

    const size_t blueBefore = polar.Pixels(kBlue).size();
    d.DrawQVRCurve(45);
    EXPECT_GT(polar.Pixels(kBlue).size(), blueBefore + 20);
    TQVRCurve beat(d.WindSpeeds());
    d.CalculateCurve(45, beat);
    EXPECT_TRUE(
        polar.ColourNear(d.PolarToPixel(45, (beat.Velocities(0) + beat.Velocities(7)) / 2), kBlue));
}

}  // namespace
}  // namespace qvr
