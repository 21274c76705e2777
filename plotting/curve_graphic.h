// A performance curve drawn as a chart on a canvas the caller supplies: allowance (s/NM) across,
// wind speed (kn) up; grid and scales, the given points with their values, the spline and its
// inverse, the title, the curve check's message when it fails, and optionally the implied wind
// of a boat speed. The graphic owns its curve; every Draw paints everything again.
#pragma once

#include <QPainter>
#include <QPoint>
#include <memory>
#include <string>

#include "engine/curve.h"
#include "plotting/canvas.h"

namespace qvr {

class TQVRCurveGraphic {
public:
    const canvas::Rect& DrawRect() const { return FDrawRect; }
    void SetDrawRect(const canvas::Rect& Value) { FDrawRect = Value; }
    int Margin() const { return FMargin; }
    void SetMargin(int Value) { FMargin = Value; }

    // Sets the ranges and paints the chart. MinSECM / MaxSECM fix the allowance range when not
    // 0; DrawIWatV above 0 marks the implied wind of that speed (kn).
    void Draw(double MinSECM, double MaxSECM, double DrawIWatV);
    // Chart units (allowance, wind speed) to canvas pixels with the ranges of the last Draw.
    QPoint CC(double X, double Y) const;
    // The pixels of DrawRect as they stand on the canvas (a QImage) to a PNG file.
    void SaveToPng(const std::string& FileName) const;

    double MinX() const { return FMinX; }
    double MaxX() const { return FMaxX; }
    double MinY() const { return FMinY; }
    double MaxY() const { return FMaxY; }
    double XScale() const;
    double YScale() const;

    QPainter* Canvas = nullptr;  // not owned
    std::string Title;
    std::unique_ptr<TQVRCurve> Curve;

private:
    // The first sample of a line is moved to, every later one joined.
    template <class Point>
    void PlotSample(int& sample, Point point);
    void MoveToXY(double X, double Y);
    void LineToXY(double X, double Y);
    void DrawAxes();
    void DrawCurves();
    void DrawImpliedWind(double V);

    canvas::Rect FDrawRect;
    int FMargin = 0;
    double FMinX = 0, FMaxX = 0, FMinY = 0, FMaxY = 0;
    QPoint pen_;  // the pen position of MoveToXY / LineToXY
};

}  // namespace qvr
