/*
 * Sets one certificate (A, a record text) beside a boat (B) chosen from a loaded collection.
 * Loading a collection fills the boat list and calls ChooseBoat. ChooseBoat reads B, computes the
 * difference, rebuilds the heading and the curve list, then calls ShowCurve, which refills the
 * table. Both Picture widgets paint by calling back into PaintCurves or PaintPolars, which read
 * the shared FA, FB and FDifference. The constructor needs CreateDifferencesView, BuildLayout and
 * CreateChoices to run in that order. Failed loads leave the collection and boat already shown in
 * place.
 */
#include "app/certificate_comparison_window.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/user_prompts.h"
#include "app/widgets/named.h"
#include "certificates/extended_boat.h"
#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/text.h"
#include "plotting/polar_diagram.h"
#include "results/certificate_diff.h"
#include "results/wind_sweep.h"
#include "sources/collection_loader.h"

namespace qvr {
namespace {

// Colour of A and of B in the curve chart, and the legend's default pair.
const QColor kColourA(30, 80, 200);
const QColor kColourB(210, 60, 30);
// B's speed curves over A's polar diagram, whose own curves are red.
const QColor kPolarB(0, 150, 70);

// Passes 0 as the third argument, where the boat list passes the row number.
QString LabelOf(const TQVRBoat& b) {
    return QString::fromStdString(RaceBoatLabel(b.SailNo, b.YachtName, 0));
}

// The legend in the top right corner of `plot`: a short line of each colour and its boat.
void Legend(QPainter& painter, const QRect& plot, const QString& a, const QString& b,
            const QColor& colourA = kColourA, const QColor& colourB = kColourB) {
    const QFontMetrics m = painter.fontMetrics();
    // The box fits the wider name plus 60 px for the sample line and the "A: " prefix; names of
    // 100 and 80 px give a box 160 px wide, whose left edge is 168 px left of the plot's right
    // edge.
    const int width = std::max(m.horizontalAdvance(a), m.horizontalAdvance(b)) + 60;
    const QRect box(plot.right() - width - 8, plot.top() + 8, width, 2 * m.height() + 10);
    painter.setPen(Qt::gray);
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    painter.setBrush(Qt::NoBrush);
    // Starts at the middle of the first text line, 5 px below the box's top.
    int y = box.top() + 5 + m.height() / 2;
    for (const auto& [text, colour] : {std::pair{QStringLiteral("A: ") + a, colourA},
                                       std::pair{QStringLiteral("B: ") + b, colourB}}) {
        painter.setPen(QPen(colour, 2.5));
        painter.drawLine(box.left() + 6, y, box.left() + 28, y);
        painter.setPen(Qt::black);
        // The baseline is lowered by half the ascent so the text sits level with its sample line.
        painter.drawText(QPoint(box.left() + 34, y + m.ascent() / 2 - 1), text);
        y += m.height();
    }
}

}  // namespace

// Widget of the window's picture tabs that only paints, by calling back into its window; `polar_`
// picks PaintPolars over PaintCurves. It holds a reference to the window and is a descendant of
// it, so it never outlives it.
class TCompareCertificates::Picture : public QWidget {
public:
    Picture(TCompareCertificates& window, bool polar, QWidget* parent)
        : QWidget(parent), window_(window), polar_(polar) {
        setMinimumSize(360, 280);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The paint methods draw lines and text only, so the background is cleared first.
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        if (polar_) {
            window_.PaintPolars(painter, rect());
        } else {
            window_.PaintCurves(painter, rect());
        }
    }

private:
    TCompareCertificates& window_;
    bool polar_;
};

// Members are built in declaration order, so picturesTabs_ exists before the two pictures parented
// to it; an error reading A propagates from the FA initialiser.
TCompareCertificates::TCompareCertificates(const std::string& recordA,
                                           const QStringList& collections, UserPrompts& prompts,
                                           QWidget* parent)
    : QWidget(parent),
      heading_(Named(new QLabel(this), "headingLabel")),
      collectionBox_(Named(new QComboBox(this), "collectionBox")),
      otherFileButton_(Named(new QPushButton(tr("Other file…"), this), "otherFileButton")),
      otherBoatBox_(Named(new QComboBox(this), "otherBoatBox")),
      curveCodeBox_(Named(new QComboBox(this), "curveCodeBox")),
      picturesTabs_(Named(new QTabWidget(this), "picturesTabs")),
      curvesPicture_(Named(new Picture(*this, false, picturesTabs_), "curvesPicture")),
      polarsPicture_(Named(new Picture(*this, true, picturesTabs_), "polarsPicture")),
      differencesView_(Named(new QTableWidget(this), "differencesView")),
      prompts_(prompts),
      recordA_(recordA),
      FA(TQVRBoat::Create<TQVRBoat2>(recordA)) {
    // CreateChoices reads the first collection, so an empty list is refused.
    if (collections.isEmpty()) throw Exception("no collection to compare with");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Compare %1").arg(LabelOf(*FA)));
    // The layout is built before the choices because LoadCollection ends in ChooseBoat, which
    // fills widgets already placed; the choices come last because loading may throw.
    CreateDifferencesView();
    BuildLayout();
    CreateChoices(collections);
}

void TCompareCertificates::CreateChoices(const QStringList& collections) {
    // The first collection is loaded before the box is filled and its signal connected. Adding the
    // first item makes it current and emits currentIndexChanged, which at that point reaches no
    // slot, so the file is not loaded twice and shown_ stays 0.
    LoadCollection(collections.front());
    for (const QString& file : collections) {
        collectionBox_->addItem(QFileInfo(file).fileName(), file);
    }
    connect(curveCodeBox_, &QComboBox::currentIndexChanged, this, &TCompareCertificates::ShowCurve);
    connect(otherBoatBox_, &QComboBox::currentIndexChanged, this,
            &TCompareCertificates::ChooseBoat);
    connect(collectionBox_, &QComboBox::currentIndexChanged, this,
            &TCompareCertificates::ChooseCollection);
    connect(otherFileButton_, &QPushButton::clicked, this, &TCompareCertificates::ChooseOtherFile);
}

void TCompareCertificates::CreateDifferencesView() {
    differencesView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    differencesView_->verticalHeader()->hide();
}

void TCompareCertificates::BuildLayout() {
    picturesTabs_->addTab(curvesPicture_, tr("Curves"));
    picturesTabs_->addTab(polarsPicture_, tr("Polars"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(tr("Compare with"), this));
    bar->addWidget(collectionBox_);
    bar->addWidget(otherFileButton_);
    bar->addWidget(otherBoatBox_, 1);
    bar->addWidget(new QLabel(tr("Curve"), this));
    bar->addWidget(curveCodeBox_);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(picturesTabs_);
    splitter->addWidget(differencesView_);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({720, 460});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);
}

void TCompareCertificates::LoadCollection(const QString& fileName) {
    // The file is loaded into a fresh object, and FCollection is replaced only once it holds rows,
    // so a failing or empty file leaves the shown collection and boat untouched.
    auto loaded = std::make_unique<TDMRMS>();
    loaded->LoadRMS(QFile::encodeName(fileName).toStdString());
    if (loaded->Boats().RowCount() == 0) {
        throw Exception(QFile::encodeName(fileName).toStdString() + " holds no certificates");
    }
    FCollection = std::move(loaded);
    const DataTable& boats = FCollection->Boats();
    const int sail = boats.ColumnIndex("SailNo"), name = boats.ColumnIndex("YachtName");
    int same = 0;
    {
        // While the list is refilled, each addItem would otherwise call ChooseBoat; one explicit
        // call follows instead.
        const QSignalBlocker quiet(otherBoatBox_);
        otherBoatBox_->clear();
        for (size_t r = 0; r < boats.RowCount(); ++r) {
            const std::string sailNo = boats.Text(r, sail);
            otherBoatBox_->addItem(
                QString::fromStdString(RaceBoatLabel(sailNo, boats.Text(r, name), r)));
            // Both sail numbers are trimmed before SameText compares them, and a blank one never
            // matches; with no match, row 0 is chosen.
            if (same == 0 && !Trim(sailNo).empty() && SameText(Trim(sailNo), Trim(FA->SailNo))) {
                same = static_cast<int>(r);
            }
        }
    }
    ChooseBoat(same);
}

void TCompareCertificates::ChooseCollection(int index) {
    // A cleared box reports index -1, which is ignored.
    if (index < 0) return;
    if (prompts_.Attempt(this,
                         [&] { LoadCollection(collectionBox_->itemData(index).toString()); })) {
        shown_ = index;
        return;
    }
    // The box is put back under a blocker so that resetting it does not call this method again.
    const QSignalBlocker quiet(collectionBox_);
    collectionBox_->setCurrentIndex(shown_);  // the collection still shown
}

void TCompareCertificates::ChooseOtherFile() {
    const auto file = prompts_.AskOpenFileName(
        this,
        {tr("Compare with"), tr("JSON files (*.json);;RMS files (*.rms)"), QStringLiteral("json")});
    if (!file) return;
    // The file joins the box only after it has loaded, so a failed choice adds nothing.
    if (!prompts_.Attempt(this, [&] { LoadCollection(*file); })) return;
    // Blocked so that making the new item current does not load the file a second time through
    // ChooseCollection.
    const QSignalBlocker quiet(collectionBox_);
    collectionBox_->addItem(QFileInfo(*file).fileName(), *file);
    shown_ = collectionBox_->count() - 1;
    collectionBox_->setCurrentIndex(shown_);
}

TCompareCertificates::~TCompareCertificates() = default;

QSize TCompareCertificates::sizeHint() const { return {1200, 640}; }

void TCompareCertificates::ChooseBoat(int row) {
    const DataTable& boats = FCollection->Boats();
    // A row outside the collection, including -1 from a cleared box, is ignored.
    if (row < 0 || static_cast<size_t>(row) >= boats.RowCount()) return;
    const std::string recordB = boats.Text(static_cast<size_t>(row), boats.ColumnIndex("RMS"));
    // B and the difference are computed before FB is replaced, so a read that throws leaves the
    // previous B in place.
    auto b = TQVRBoat::Create<TQVRBoat2>(recordB);
    FDifference = std::make_unique<CertificateDifference>(CompareCertificates(recordA_, recordB));
    FB = std::move(b);
    // Calls from LoadCollection must move the list to the chosen row; the blocker keeps that from
    // re-entering this method.
    if (otherBoatBox_->currentIndex() != row) {
        const QSignalBlocker quiet(otherBoatBox_);
        otherBoatBox_->setCurrentIndex(row);
    }
    size_t differing = 0;
    // Counts the differing curves, for the %n plural in the heading.
    for (const CurveDifference& c : FDifference->Curves) differing += c.Differs();
    heading_->setText(tr("A: %1     B: %2     %n curve(s) and %3 coefficient(s) differ", "",
                         static_cast<int>(differing))
                          .arg(QString::fromStdString(FDifference->LabelA),
                               QString::fromStdString(FDifference->LabelB))
                          .arg(FDifference->Coefficients.size()));
    // Kept before the list is rebuilt, so the same file code stays chosen when another boat is
    // picked.
    const QString code = curveCodeBox_->currentText();
    const QSignalBlocker quiet(curveCodeBox_);
    curveCodeBox_->clear();
    int chosen = 0;
    for (const CurveDifference& c : FDifference->Curves) {
        // Only curves in s/NM are offered, the unit the chart and the table show.
        if (c.Unit != "s/NM") continue;
        // A curve that differs is marked in the list.
        curveCodeBox_->addItem(
            QString::fromStdString(c.Code) + (c.Differs() ? QStringLiteral(" *") : QString()),
            QString::fromStdString(c.Code));
        // section keeps the text before the first space, removing the " *" mark; "abc *" gives
        // "abc".
        if (QString::fromStdString(c.Code) == code.section(' ', 0, 0))
            chosen = curveCodeBox_->count() - 1;
    }
    // Index 0 when the previous code is missing from this boat's list. Signals are blocked here,
    // so ShowCurve is called directly.
    curveCodeBox_->setCurrentIndex(chosen);
    ShowCurve();
    // The polar picture depends on FB, which has just changed.
    polarsPicture_->update();
}

// Rebuilds the table from nothing: one row per wind speed of the chosen curve, then one row per
// coefficient in the difference.
void TCompareCertificates::ShowCurve() {
    curvesPicture_->update();
    const std::string code = curveCodeBox_->currentData().toString().toStdString();
    const QLocale locale;
    differencesView_->clear();
    differencesView_->setColumnCount(5);
    differencesView_->setHorizontalHeaderLabels(
        {tr("Wind (kn)"), tr("A (s/NM)"), tr("B (s/NM)"), tr("B − A"), tr("%")});
    differencesView_->setRowCount(0);
    const auto cell = [&](int row, int column, const QString& text, bool differs) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (differs) item->setBackground(QColor(255, 243, 176));
        differencesView_->setItem(row, column, item);
    };
    const auto number = [&](const std::optional<double>& v, int decimals) {
        // A value missing on one side is shown as "-".
        return v ? locale.toString(*v, 'f', decimals) : QStringLiteral("-");
    };
    for (const CurveDifference& c : FDifference->Curves) {
        if (c.Code != code) continue;
        for (const ValueRow& r : c.Rows) {
            const int row = differencesView_->rowCount();
            differencesView_->insertRow(row);
            cell(row, 0, QString::number(r.WindKnots), r.Differs());
            cell(row, 1, number(r.A, 3), r.Differs());
            cell(row, 2, number(r.B, 3), r.Differs());
            cell(row, 3, number(r.Difference(), 3), r.Differs());
            cell(row, 4, number(r.Percent(), 2), r.Differs());
        }
    }
    for (const CoefficientDifference& c : FDifference->Coefficients) {
        const int row = differencesView_->rowCount();
        differencesView_->insertRow(row);
        auto* name = new QTableWidgetItem(QString::fromStdString(c.FileCode));
        differencesView_->setItem(row, 0, name);
        // Every coefficient row is highlighted, and its name stands alone in the first column.
        cell(row, 1, locale.toString(c.A, 'g', 6), true);
        cell(row, 2, locale.toString(c.B, 'g', 6), true);
        cell(row, 3, locale.toString(c.B - c.A, 'g', 6), true);
        // The percentage is relative to A; A = 200 and B = 210 give 5.00, and it is left blank
        // when A is 0, to avoid a division by zero.
        cell(row, 4, c.A != 0 ? locale.toString((c.B - c.A) / c.A * 100, 'f', 2) : QString(), true);
    }
    differencesView_->resizeColumnsToContents();
}

void TCompareCertificates::PaintCurves(QPainter& painter, const QRect& rect) const {
    const std::string code = curveCodeBox_->currentData().toString().toStdString();
    const TQVRCurve* a = FA ? FA->FindCurve(code) : nullptr;
    const TQVRCurve* b = FB ? FB->FindCurve(code) : nullptr;
    const QFontMetrics m = painter.fontMetrics();
    // The margins leave room for a four-digit allowance label on the left, the title above, and
    // tick labels plus the axis title below.
    const QRect plot = rect.adjusted(m.horizontalAdvance("0000") + 14, m.height() + 12, -16,
                                     -(2 * m.height() + 12));
    // Too small to draw anything legible.
    if (plot.width() < 20 || plot.height() < 20) return;
    // Allowance against wind speed over both boats' tabulated ranges.
    double w0 = 1e9, w1 = -1e9, h0 = 1e9, h1 = -1e9;
    for (const TQVRCurve* c : {a, b}) {
        if (!c) continue;
        for (int i = 0; i < c->Count(); ++i) {
            const double h = c->Values(i);
            if (!(h > 0) || !std::isfinite(h)) continue;
            w0 = std::min(w0, double(c->WindSpeeds()[static_cast<size_t>(i)]));
            w1 = std::max(w1, double(c->WindSpeeds()[static_cast<size_t>(i)]));
            h0 = std::min(h0, h);
            h1 = std::max(h1, h);
        }
    }
    painter.setPen(Qt::black);
    painter.drawText(QRect(rect.left(), rect.top() + 4, rect.width(), m.height()), Qt::AlignHCenter,
                     tr("Allowance of %1 (s/NM) by wind speed").arg(QString::fromStdString(code)));
    painter.drawRect(plot);
    // With no usable point, or all points at one wind speed or one allowance, only the title and
    // frame are drawn; px and py would otherwise divide by zero.
    if (w0 >= w1 || h0 >= h1) return;
    // Pads 5% each way; allowances of 400 to 600 give an axis of 390 to 610.
    const double pad = (h1 - h0) * 0.05;
    h0 -= pad;
    h1 += pad;
    const auto px = [&](double w) { return plot.left() + (w - w0) / (w1 - w0) * plot.width(); };
    const auto py = [&](double h) { return plot.bottom() - (h - h0) / (h1 - h0) * plot.height(); };
    const QLocale locale;
    // A grid line and label every 2 knots, from the first whole knot in range.
    for (int w = static_cast<int>(std::ceil(w0)); w <= w1; w += 2) {
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(QPointF(px(w), plot.top()), QPointF(px(w), plot.bottom()));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(px(w) - 20, plot.bottom() + 4, 40, m.height()), Qt::AlignHCenter,
                         QString::number(w));
    }
    painter.drawText(QRect(plot.left(), plot.bottom() + m.height() + 6, plot.width(), m.height()),
                     Qt::AlignHCenter, tr("Wind speed (kn)"));
    // Gridline step: the power of ten at or below half the range, at least 1. It is halved when
    // fewer than five lines would result. A range of 220 gives 100, then 50; a range of 8 gives 1.
    double step = std::max(1.0, std::pow(10.0, std::floor(std::log10((h1 - h0) / 2))));
    if ((h1 - h0) / step < 5) step = std::max(1.0, step / 2);
    for (double h = std::ceil(h0 / step) * step; h <= h1; h += step) {
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(QPointF(plot.left(), py(h)), QPointF(plot.right(), py(h)));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(rect.left(), py(h) - m.height() / 2.0,
                                plot.left() - rect.left() - 4, m.height()),
                         Qt::AlignRight | Qt::AlignVCenter, locale.toString(h, 'f', 0));
    }
    for (const auto& [curve, colour] : {std::pair{a, kColourA}, std::pair{b, kColourB}}) {
        if (!curve || curve->Count() == 0) continue;
        painter.setPen(QPen(colour, 2));
        try {
            // The spline between the tabulated speeds, as scoring reads the curve.
            const double first = curve->WindSpeeds().front(), last = curve->WindSpeeds().back();
            QPainterPath path;
            // Samples every 0.1 kn; the 1e-9 tolerance keeps the last tabulated speed despite
            // rounding in the repeated additions.
            for (double w = first; w <= last + 1e-9; w += 0.1) {
                // A speed in knots becomes seconds per mile as 3600 / v; 7.2 kn gives 500 s/NM.
                const QPointF p(px(w), py(3600 / curve->InterpolateVelocity(w)));
                if (path.elementCount() == 0) {
                    path.moveTo(p);
                } else {
                    path.lineTo(p);
                }
            }
            painter.drawPath(path);
        } catch (const std::exception&) {
            // A curve whose spline cannot be built still shows its points.
        }
        // Dots mark the tabulated points, drawn whether or not the spline was.
        painter.setBrush(colour);
        for (int i = 0; i < curve->Count(); ++i) {
            painter.drawEllipse(
                QPointF(px(curve->WindSpeeds()[static_cast<size_t>(i)]), py(curve->Values(i))), 3,
                3);
        }
        painter.setBrush(Qt::NoBrush);
    }
    Legend(painter, plot, QString::fromStdString(FDifference->LabelA),
           QString::fromStdString(FDifference->LabelB));
}

void TCompareCertificates::PaintPolars(QPainter& painter, const QRect& rect) const {
    // A's polar diagram as the browser draws it, B's speed curves over it in B's colour, on
    // A's scale.
    TQVRPolarDiagram diagram;
    // The diagram's fonts and pens stay inside its own drawing.
    painter.save();
    try {
        diagram.LoadFromString(recordA_);
        diagram.Canvas = &painter;
        // QRect's right() and bottom() are the last pixels inside, so 1 is added to pass the far
        // edges.
        diagram.SetDrawRect({rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1});
        diagram.Draw();
    } catch (const std::exception&) {
        // The saved state is restored on this path as well, so that save and restore stay paired.
        painter.restore();
        return;
    }
    painter.restore();
    // B is laid over only when there is a B and the diagram has set a positive scale.
    if (!FB || !(diagram.Scale() > 0)) return;
    painter.save();
    // The curves are lines: the diagram's white brush would fill them shut.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kPolarB, 1.5));
    TQVRPolars polars(*FB);
    for (int ws : FB->WindSpeeds()) {
        QPainterPath path;
        try {
            // Each of B's wind speeds gives one line through every whole degree from 0 to 180; an
            // angle whose allowance is not positive and finite is skipped, and the line joins its
            // neighbours.
            for (int twa = 0; twa <= 180; ++twa) {
                const double h = FB->CalculateHandicap(twa, ws, polars);
                if (!(h > 0) || !std::isfinite(h)) continue;
                // The boat speed in knots is 3600 / h, placed on A's scale.
                const QPointF at = diagram.PolarToPixel(twa, 3600 / h);
                if (path.elementCount() == 0) {
                    path.moveTo(at);
                } else {
                    path.lineTo(at);
                }
            }
        } catch (const std::exception&) {
            // What could be drawn of this wind speed is drawn.
        }
        painter.drawPath(path);
    }
    painter.restore();
    Legend(painter, rect, QString::fromStdString(FDifference->LabelA),
           QString::fromStdString(FDifference->LabelB), canvas::Red, kPolarB);
}

TCompareCertificates* OpenCertificateComparison(QWidget& from, const std::string& recordA,
                                                const QStringList& collections,
                                                UserPrompts& prompts) {
    TCompareCertificates* window = nullptr;
    // Attempt shows a failure, and window then stays null.
    prompts.Attempt(&from,
                    [&] { window = new TCompareCertificates(recordA, collections, prompts); });
    if (!window) return nullptr;
    QMdiArea* area = nullptr;
    // Walks up from `from` to the nearest ancestor that is an MDI area. Without one, the window
    // has no parent and shows as a top-level window.
    for (QWidget* w = from.parentWidget(); w && !area; w = w->parentWidget()) {
        area = qobject_cast<QMdiArea*>(w);
    }
    if (area) area->addSubWindow(window);
    window->show();
    return window;
}

}  // namespace qvr
