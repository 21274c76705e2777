// What the windows show and what they should show, drawn directly by the plotting classes, and
// synthetic certificates to show: the tests compare the two.
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/check_next.h"
#include "plotting/curve_graphic.h"
#include "plotting/polar_diagram.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::testing {

// What a widget shows, as the user sees it.
inline QImage Shown(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline bool AllWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
        }
    }
    return true;
}

inline QImage WhiteImage(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

// The chart of the curve at a position of a boat's curve list, as the frame draws it.
inline QImage CurvePicture(const std::string& record, int position, QSize size,
                           double velocity = 0) {
    QImage image = WhiteImage(size);
    QPainter painter(&image);
    const auto boat = TQVRBoat::Create(record);
    TQVRCurveGraphic graphic;
    graphic.Curve = std::make_unique<TQVRCurve>(*CurveAtPosition(*boat, position));
    graphic.Title = boat->YachtName + " " + boat->SailNo + " (" + boat->YClass + ")";
    graphic.Canvas = &painter;
    graphic.SetDrawRect({0, 0, size.width(), size.height()});
    graphic.SetMargin(30);
    graphic.Draw(0, 0, velocity);
    return image;
}

// The polar diagram with course strokes at angles already folded into 0..180.
inline QImage PolarPicture(const std::string& record, QSize size,
                           const std::vector<double>& strokes = {}) {
    QImage image = WhiteImage(size);
    QPainter painter(&image);
    TQVRPolarDiagram diagram;
    diagram.LoadFromString(record);
    diagram.Canvas = &painter;
    diagram.SetDrawRect({0, 0, size.width(), size.height()});
    diagram.Draw();
    for (double twa : strokes) diagram.DrawQVRCurve(twa);
    return image;
}

// A synthetic boat of fleet 2 with a name of the test's choosing; its windward/leeward curve
// is monotonic, or is not.
inline std::string Boat(int n, const std::string& name, bool monotonic = true) {
    const int index = monotonic ? n : 7 + 25 * n;  // every 25th boat from the 8th has a dent
    fleetgen::SyntheticBoat boat = fleetgen::MakeBoat(2, index);
    boat.yachtName = name;
    return fleetgen::ToJsonRecord(boat);
}

inline std::string Collection(const std::vector<std::string>& records) {
    std::string text = "{\"rms\":[";
    for (size_t i = 0; i < records.size(); ++i) text += (i ? "," : "") + records[i];
    return text + "]}";
}

}  // namespace qvr::testing
