/*
 * Draws and shows a race swept over a range of winds. PaintSweepChart draws on any QPainter, and
 * PaintTo feeds it the mode and the chosen boat read from the two combo boxes. The ChartBox on
 * screen, Picture for PNG and SavePdf all paint through PaintTo. The constructor reads and sweeps
 * the race into FSweep before any widget exists. CrossoverModel and PaintTo then read that sweep
 * by reference for the window's lifetime. Changing either combo box only repaints the chart; the
 * crossover table never changes.
 */
#include "app/wind_sweep_window.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/pdf_document.h"
#include "app/user_prompts.h"
#include "app/widgets/named.h"
#include "engine/atomic_file.h"
#include "engine/errors.h"
#include "plotting/png_writer.h"
#include "results/race_heading.h"
#include "results/results_file.h"
#include "results/wind_sweep.h"

namespace qvr {
namespace {

// Boats are labelled at their line's end when there are this few; a larger fleet would bury the
// chart in names, so then only the chosen boat is.
constexpr size_t kLabelledBoats = 30;
// kHighlight is the chosen boat's thick line, and kRaceWind is the dashed race-wind mark and its
// caption.
const QColor kHighlight(200, 30, 30);
const QColor kRaceWind(30, 90, 200);

// The one label used by the chart, the boat chooser and both name columns of the crossover table.
QString Name(const SweptBoat& b) {
    return QString::fromStdString(RaceBoatLabel(b.SailNo, b.YachtName, b.Index));
}

// Hues step by 47 degrees modulo 360: boat 0 at 0, boat 1 at 47, boat 8 at 376 − 360 = 16. Because
// 47 and 360 share no factor, the hue first repeats at boat 360.
QColor LineColour(size_t k) {
    // Muted colours around the wheel, so that the chosen boat's red stands out.
    return QColor::fromHsv(static_cast<int>((k * 47) % 360), 90, 170);
}

// A readable step for an axis of `span` units with about `ticks` ticks: 1, 2 or 5 times a power
// of ten.
double NiceStep(double span, int ticks) {
    // Example: span 37 with 10 ticks gives raw 3.7 and power 10^floor(0.57) = 1; the first
    // multiple at least 3.7 is 5, so the step is 5. The 1e-9 floor keeps log10 away from a zero
    // span.
    const double raw = span / std::max(1, ticks);
    const double power = std::pow(10.0, std::floor(std::log10(std::max(raw, 1e-9))));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10 * power;
}

// A step of whole clock units for a time axis of `span` seconds with about `ticks` ticks.
double ClockStep(double span, int ticks) {
    // Example: a span of 2500 s with 8 ticks is 8.3 steps of 300 s, too many, but 4.2 steps of 600
    // s, so ten-minute steps are used. Spans over 7200 × ticks seconds fall back to a readable
    // number of hours.
    for (double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0,
                        3600.0, 7200.0}) {
        if (span / step <= ticks) return step;
    }
    return NiceStep(span / 3600, ticks) * 3600;
}

// Label positions moved apart so that no two overlap, each as near its line's end as may be.
std::vector<double> SpreadLabels(std::vector<double> ys, double height, double top, double bottom) {
    // Labels are visited in the order of their wanted y. Each is pushed just below the previous
    // one. With height 14 and top 0, wanted 100, 105 and 200 become 100, 114 and 200.
    std::vector<size_t> order(ys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ys[a] < ys[b]; });
    double next = top;
    for (size_t i : order) {
        ys[i] = std::max(ys[i], next);
        next = ys[i] + height;
    }
    // Pushed past the bottom: move the last ones back up.
    double limit = bottom;
    // The upward pass runs from the lowest label, capping each at the one below it. With bottom
    // 120, positions 100, 114 and 128 become 92, 106 and 120. When more labels exist than fit,
    // this pass decides, and labels can rise above top.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        ys[*it] = std::min(ys[*it], limit);
        limit = ys[*it] - height;
    }
    return ys;
}

}  // namespace

void PaintSweepChart(QPainter& painter, const QRect& rect, const WindSweep& sweep,
                     SweepChartMode mode, std::optional<size_t> highlighted) {
    // The painter's state is saved so that pen, font and hints go back to the caller's. The early
    // return below restores it too.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.fillRect(rect, Qt::white);
    const QFontMetrics metrics = painter.fontMetrics();
    const bool labelAll = sweep.Boats.size() <= kLabelledBoats;
    QFont boldFont = painter.font();
    boldFont.setBold(true);
    // The bold metrics are taken on the painter's device, so label widths fit a PDF or an image as
    // well as the screen.
    const QFontMetrics boldMetrics(boldFont, painter.device());
    int labelWidth = 0;
    for (size_t k = 0; k < sweep.Boats.size(); ++k) {
        // Comparing k with the optional is true only when highlighted holds a value equal to k.
        // With no boat chosen and more than kLabelledBoats boats, no label is measured and
        // labelWidth stays 0.
        if (labelAll || k == highlighted) {
            // The chosen boat's label is bold, and so wider.
            labelWidth =
                std::max(labelWidth, boldMetrics.horizontalAdvance(Name(sweep.Boats[k])) + 2);
        }
    }
    const int line = metrics.height();
    // The left margin fits a time label such as "00:00:00". The top margin holds two lines: the
    // title, and the race-wind caption just above the plot. The right margin holds the labels. The
    // bottom margin holds the wind tick values and the axis title.
    const QRect plot = rect.adjusted(metrics.horizontalAdvance("00:00:00") + 16, 2 * line + 8,
                                     -(labelWidth + 16), -(2 * line + 12));
    // A plot under 20 pixels either way, or a sweep with no winds, leaves only the white fill.
    if (plot.width() < 20 || plot.height() < 20 || sweep.Winds.empty()) {
        painter.restore();
        return;
    }
    const size_t winds = sweep.Winds.size();
    // Values per boat and wind: the rank, or the seconds behind the fastest corrected time.
    std::vector<double> best(winds, INFINITY);
    for (const SweptBoat& b : sweep.Boats) {
        for (size_t w = 0; w < winds; ++w) {
            best[w] = std::min(best[w], RoundHalfAway(b.CorrectedSeconds[w]));
        }
    }
    const auto value = [&](const SweptBoat& b, size_t w) {
        return mode == SweepChartMode::Rank ? b.Rank[w]
                                            : RoundHalfAway(b.CorrectedSeconds[w]) - best[w];
    };
    // top is the best possible value: rank 1, or 0 s behind. bottom starts one unit lower, so the
    // range is never zero, then grows to the worst value. py maps top to the plot's top edge, so
    // better boats are drawn higher: ranks 1 to 12 span from the top edge to the bottom edge.
    double top = mode == SweepChartMode::Rank ? 1 : 0, bottom = top + 1;
    for (const SweptBoat& b : sweep.Boats) {
        for (size_t w = 0; w < winds; ++w) bottom = std::max(bottom, value(b, w));
    }
    // With a single wind, x1 is pushed just past x0, so px never divides by zero.
    const double x0 = sweep.Winds.front(), x1 = std::max(sweep.Winds.back(), x0 + 1e-9);
    const auto px = [&](double wind) {
        return plot.left() + (wind - x0) / (x1 - x0) * plot.width();
    };
    const auto py = [&](double v) {
        return plot.top() + (v - top) / (bottom - top) * plot.height();
    };

    // Title, grid and axes.
    const QLocale locale;
    painter.setPen(Qt::black);
    const QString title =
        mode == SweepChartMode::Rank
            ? QCoreApplication::translate("TWindSweep", "Rank by wind speed")
            : QCoreApplication::translate("TWindSweep", "Corrected time behind the winner");
    QFont bold = boldFont;
    painter.setFont(bold);
    painter.drawText(
        QRect(rect.left(), rect.top() + 4, rect.width(), line), Qt::AlignHCenter,
        QString::fromStdString(sweep.Race.Name.empty() ? "" : sweep.Race.Name + ": ") + title);
    bold.setBold(false);
    painter.setFont(bold);
    painter.setPen(QColor(225, 225, 225));
    const double windStep = NiceStep(x1 - x0, 10);
    // Gridlines start at the first multiple of the step at or above x0. The 1e-9 keeps a last line
    // at exactly x1 from being lost to rounding. Winds 6 to 20 give raw 1.4, step 2, and lines at
    // 6, 8, … 20.
    for (double w = std::ceil(x0 / windStep) * windStep; w <= x1 + 1e-9; w += windStep) {
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(QPointF(px(w), plot.top()), QPointF(px(w), plot.bottom()));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(px(w) - 40, plot.bottom() + 4, 80, line), Qt::AlignHCenter,
                         locale.toString(w, 'g', 4));
    }
    painter.drawText(QRect(plot.left(), plot.bottom() + line + 6, plot.width(), line),
                     Qt::AlignHCenter,
                     QCoreApplication::translate("TWindSweep", "Wind speed (kn)"));
    // Rank steps are never below 1, so no fractional rank is labelled.
    const double valueStep = mode == SweepChartMode::Rank
                                 ? std::max(1.0, NiceStep(bottom - top, 12))
                                 : ClockStep(bottom - top, 8);
    // Lines start at top, not at a multiple of the step, so rank 1 and 0:00:00 always get a label.
    // Ranks 1 to 30 give step 5 and lines at 1, 6, 11 … 26.
    for (double v = top; v <= bottom + 1e-9; v += valueStep) {
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(QPointF(plot.left(), py(v)), QPointF(plot.right(), py(v)));
        painter.setPen(Qt::black);
        QString text;
        if (mode == SweepChartMode::Rank) {
            text = QString::number(static_cast<int>(v));
        } else {
            // Seconds are shown as h:mm:ss with unpadded hours: 3725 s reads 1:02:05.
            const long long s = std::llround(v);
            text = QStringLiteral("%1:%2:%3")
                       .arg(s / 3600)
                       .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(s % 60, 2, 10, QLatin1Char('0'));
        }
        painter.drawText(
            QRectF(rect.left(), py(v) - line / 2.0, plot.left() - rect.left() - 6, line),
            Qt::AlignRight | Qt::AlignVCenter, text);
    }
    painter.setPen(Qt::black);
    painter.drawRect(plot);

    // The race wind.
    if (sweep.RaceWindKnots >= x0 && sweep.RaceWindKnots <= x1) {
        // The race wind is drawn only when it lies inside the swept winds. Its caption goes in the
        // top margin, above the plot.
        QPen pen(kRaceWind, 1.5, Qt::DashLine);
        painter.setPen(pen);
        const double x = px(sweep.RaceWindKnots);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.drawText(QRectF(x + 4, plot.top() - line - 2, 300, line), Qt::AlignLeft,
                         QCoreApplication::translate("TWindSweep", "race wind %1 kn")
                             .arg(locale.toString(sweep.RaceWindKnots, 'f', 2)));
    }

    // Labels at the lines' ends, apart from each other.
    std::vector<size_t> labelled;
    std::vector<double> labelY;
    for (size_t k = 0; k < sweep.Boats.size(); ++k) {
        if (!labelAll && k != highlighted) continue;
        labelled.push_back(k);
        // Each label aims at its boat's value at the last wind, raised half a line so it is
        // centred on the line's end. labelled and labelY share their indexes.
        labelY.push_back(py(value(sweep.Boats[k], winds - 1)) - line / 2.0);
    }
    // Labels are spread over the whole rect, not just the plot, so they may move into the margins
    // above or below it.
    labelY = SpreadLabels(labelY, line, rect.top(), rect.bottom() - line);

    // One line per boat, the chosen one last so that it lies on top.
    std::vector<size_t> order;
    for (size_t k = 0; k < sweep.Boats.size(); ++k) {
        if (k != highlighted) order.push_back(k);
    }
    // The bounds check keeps a chosen index past the boats from being read. Such an index was
    // already skipped in the loop above, so it is not drawn at all.
    if (highlighted && *highlighted < sweep.Boats.size()) order.push_back(*highlighted);
    for (size_t k : order) {
        const SweptBoat& b = sweep.Boats[k];
        const bool chosen = k == highlighted;
        const QColor colour = chosen ? kHighlight : LineColour(k);
        painter.setPen(QPen(colour, chosen ? 3.5 : 1.2));
        QPainterPath path(QPointF(px(sweep.Winds[0]), py(value(b, 0))));
        for (size_t w = 1; w < winds; ++w) path.lineTo(px(sweep.Winds[w]), py(value(b, w)));
        painter.drawPath(path);
        // The label's position among labelled finds its spread y.
        const auto at = std::find(labelled.begin(), labelled.end(), k);
        if (at != labelled.end()) {
            // The font is set before every label, so the chosen boat's bold never carries over to
            // the next one.
            QFont font = painter.font();
            font.setBold(chosen);
            painter.setFont(font);
            painter.drawText(
                QRectF(plot.right() + 6, labelY[static_cast<size_t>(at - labelled.begin())],
                       labelWidth + 10, line),
                Qt::AlignLeft | Qt::AlignVCenter, Name(b));
        }
    }
    painter.restore();
}

// Paints through the window's PaintTo, so the screen shows the same picture Picture and SavePdf
// produce.
class TWindSweep::ChartBox : public QWidget {
public:
    explicit ChartBox(TWindSweep& window) : QWidget(&window), window_(window) {
        setMinimumSize(400, 300);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        window_.PaintTo(painter, rect());
    }

private:
    TWindSweep& window_;
};

// Shows one row per crossover: the wind, the boat now ahead and its rank, and the boat passed and
// its rank. It reads the window's sweep by reference and never resets, since the sweep does not
// change.
class TWindSweep::CrossoverModel : public QAbstractTableModel {
public:
    CrossoverModel(const WindSweep& sweep, QObject* parent)
        : QAbstractTableModel(parent), sweep_(sweep) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(sweep_.Crossovers.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 5;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const Crossover& c = sweep_.Crossovers[static_cast<size_t>(index.row())];
        // The name columns, 1 and 3, are left-aligned; the wind and the ranks are right-aligned.
        if (role == Qt::TextAlignmentRole) {
            return index.column() == 1 || index.column() == 3
                       ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                       : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        }
        if (role != Qt::DisplayRole) return {};
        switch (index.column()) {
            case 0:
                return QLocale().toString(c.WindKnots, 'g', 6);
            case 1:
                return Name(sweep_.Boats[c.Ahead]);
            case 2:
                return c.AheadRank;
            case 3:
                return Name(sweep_.Boats[c.Behind]);
            default:
                return c.BehindRank;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        // section is used to index the five titles directly.
        static const char* const titles[] = {"Wind (kn)", "Now ahead", "Rank", "Passed", "Rank"};
        return QCoreApplication::translate("TWindSweep", titles[section]);
    }

private:
    const WindSweep& sweep_;
};

TWindSweep::TWindSweep(const QString& raceFile, std::optional<size_t> currentBoat,
                       UserPrompts& prompts, QWidget* parent)
    : QWidget(parent),
      FSweep([&] {
          const pugi::xml_document doc = ReadRaceFile(QFile::encodeName(raceFile).toStdString());
          return std::make_unique<WindSweep>(SweepWind(doc.document_element()));
      }()),
      heading_(Named(new QLabel(this), "headingLabel")),
      chartModeBox_(Named(new QComboBox(this), "chartModeBox")),
      highlightedBoatBox_(Named(new QComboBox(this), "highlightedBoatBox")),
      chart_(Named(new ChartBox(*this), "chart")),
      crossoversView_(Named(new QTableView(this), "crossoversView")),
      savePngAction_(Named(new QAction(tr("Save PNG…"), this), "savePngAction")),
      savePdfAction_(Named(new QAction(tr("Save PDF…"), this), "savePdfAction")),
      prompts_(prompts),
      fileName_(raceFile) {
    setAttribute(Qt::WA_DeleteOnClose);
    const WindSweep& s = *FSweep;
    setWindowTitle(tr("Wind sweep - %1").arg(QFileInfo(raceFile).fileName()));
    // %3 is either empty or a sentence counting the excluded boats, with %n choosing the plural
    // form.
    heading_->setText(
        tr("%1, race wind %2 kn. Corrected by the common-wind rule at each wind speed.%3")
            .arg(QString::fromStdString(MethodText(s.Race.FileCode, s.Race.UseBoatIW)))
            .arg(QLocale().toString(s.RaceWindKnots, 'f', 2))
            .arg(s.Excluded.empty() ? QString()
                                    : tr(" Not ranked: %n boat(s) without a valid finish.", "",
                                         static_cast<int>(s.Excluded.size()))));
    heading_->setWordWrap(true);
    CreateActions();
    CreateChoices(currentBoat);
    CreateCrossoversView();
    BuildLayout();
}

void TWindSweep::CreateActions() {
    connect(savePngAction_, &QAction::triggered, this, &TWindSweep::SavePng);
    connect(savePdfAction_, &QAction::triggered, this, &TWindSweep::SavePdf);
}

void TWindSweep::CreateChoices(std::optional<size_t> currentBoat) {
    const WindSweep& s = *FSweep;
    chartModeBox_->addItems({tr("Rank"), tr("Behind the winner")});
    highlightedBoatBox_->addItem(tr("(no boat)"));
    // Combo index 0 is "(no boat)" and boat k is at k + 1. The match is on the boat's document
    // Index, not its place in Boats, so a boat that is not in Boats leaves the choice at 0.
    int chosen = 0;
    for (size_t k = 0; k < s.Boats.size(); ++k) {
        highlightedBoatBox_->addItem(Name(s.Boats[k]));
        if (currentBoat && s.Boats[k].Index == *currentBoat) chosen = static_cast<int>(k) + 1;
    }
    highlightedBoatBox_->setCurrentIndex(chosen);
    // Both choices only repaint the chart; PaintTo reads them again when it paints.
    connect(chartModeBox_, &QComboBox::currentIndexChanged, chart_, qOverload<>(&QWidget::update));
    connect(highlightedBoatBox_, &QComboBox::currentIndexChanged, chart_,
            qOverload<>(&QWidget::update));
}

void TWindSweep::CreateCrossoversView() {
    crossoversView_->setModel(new CrossoverModel(*FSweep, this));
    crossoversView_->verticalHeader()->hide();
    crossoversView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The columns fit their contents, and rows take the same font-plus-6 height as the record
    // grids.
    crossoversView_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    crossoversView_->verticalHeader()->setDefaultSectionSize(
        crossoversView_->fontMetrics().height() + 6);
}

void TWindSweep::BuildLayout() {
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(tr("Show"), this));
    bar->addWidget(chartModeBox_);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(tr("Boat"), this));
    bar->addWidget(highlightedBoatBox_);
    bar->addSpacing(12);
    // Each action gets a tool button and is also added to the window's own actions.
    for (QAction* action : {savePngAction_, savePdfAction_}) {
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        bar->addWidget(button);
        addAction(action);
    }
    bar->addStretch();
    auto* crossoverPanel = new QWidget(this);
    auto* crossoverLayout = new QVBoxLayout(crossoverPanel);
    crossoverLayout->setContentsMargins(0, 0, 0, 0);
    crossoverLayout->addWidget(new QLabel(
        tr("Crossovers: %n pair(s) change places", "", static_cast<int>(FSweep->Crossovers.size())),
        crossoverPanel));
    crossoverLayout->addWidget(crossoversView_);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(chart_);
    splitter->addWidget(crossoverPanel);
    splitter->setStretchFactor(0, 1);
    // The chart and the crossover panel start at 760 and 540 pixels; with stretch 1, the chart
    // takes any extra width.
    splitter->setSizes({760, 540});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);
}

TWindSweep::~TWindSweep() = default;

QSize TWindSweep::sizeHint() const { return {1200, 700}; }

void TWindSweep::PaintTo(QPainter& painter, const QRect& rect) const {
    // Combo indexes map back: boat index 3 is Boats[2], and index 0 means no boat is chosen. Mode
    // index 1 is BehindWinner, and any other index is Rank.
    const int boat = highlightedBoatBox_->currentIndex();
    PaintSweepChart(
        painter, rect, *FSweep,
        chartModeBox_->currentIndex() == 1 ? SweepChartMode::BehindWinner : SweepChartMode::Rank,
        boat > 0 ? std::optional<size_t>(static_cast<size_t>(boat - 1)) : std::nullopt);
}

QImage TWindSweep::Picture() const {
    // 3780 dots per metre is about 96 dots per inch, recorded in the image. The chart is drawn at
    // the widget's current pixel size.
    QImage image(chart_->size(), QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintTo(painter, image.rect());
    return image;
}

void TWindSweep::SavePng() {
    const std::optional<QString> file = prompts_.AskSaveFileName(
        this, {tr("Save sweep image"), tr("Portable Network Graphics (*.png)"), "png"});
    if (!file) return;
    prompts_.Attempt(this, [&] { WritePng(Picture(), QFile::encodeName(*file).toStdString()); });
}

void TWindSweep::SavePdf() {
    const std::optional<QString> file = prompts_.AskSaveFileName(
        this, {tr("Save sweep as PDF"), tr("PDF documents (*.pdf)"), "pdf"});
    if (!file) return;
    prompts_.Attempt(this, [&] {
        WriteFileAtomically(
            QFile::encodeName(*file).toStdString(),
            PdfDocument(windowTitle(), [this](QPdfWriter& writer) {
                // The page is landscape at 96 dpi, so the chart is laid out in about as many
                // pixels as on screen. It then fills the page's printable rectangle.
                writer.setPageOrientation(QPageLayout::Landscape);
                writer.setResolution(96);
                QPainter painter(&writer);
                PaintTo(painter,
                        QRect(QPoint(0, 0), writer.pageLayout().paintRectPixels(96).size()));
            }));
    });
}

}  // namespace qvr
