/*
 * Serves a series' results to views cell by cell, keeping only a pointer to them; SetResults swaps
 * that pointer inside a model reset so views read everything afresh. The columns are four boat
 * columns, one per race, then Total and Net, so TotalColumn and NetColumn move with the race
 * count. data answers race cells with the published score text, the raw points for
 * ComparisonSortRole, right alignment, a grey pen for a discarded score and the race title as
 * tooltip. The other columns give their text, or for ComparisonSortRole the raw number or text.
 * headerData gives the column titles and a tooltip for each race column.
 */
#include "app/models/series_results_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLocale>

#include "app/models/comparison_models.h"
#include "results/published_series.h"
#include "results/series.h"

namespace qvr {
namespace {

// A discarded score: shown, but it does not count.
const QColor kDiscarded(128, 128, 128);

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Points in the user's locale: "2,5" where the comma is the decimal separator.
QString PointsText(double points) { return QLocale().toString(points, 'g', 15); }

// The scoring code comes before the points, and a discarded score is wrapped whole: a discarded
// DNF scored 13 reads "(DNF 13)".
QString ScoreCellText(const RaceScore& s) {
    QString text = PointsText(s.Points);
    if (s.Code != ScoringCode::None) text = Text(ScoringCodeText(s.Code)) + " " + text;
    return s.Discarded ? "(" + text + ")" : text;
}

QVariant NumberAlignment() { return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter); }

}  // namespace

SeriesResultsModel::SeriesResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

// The pointer changes between begin and end of the reset, so no view reads the new results with
// the old row count; nullptr leaves zero rows and columns.
void SeriesResultsModel::SetResults(const SeriesResults* results) {
    beginResetModel();
    results_ = results;
    endResetModel();
}

size_t SeriesResultsModel::RaceCount() const { return results_ ? results_->Races.size() : 0; }

// With 3 races, the races sit in columns 4 to 6, Total in 7 and Net in 8, and columnCount gives 9.
int SeriesResultsModel::TotalColumn() const { return FirstRace + static_cast<int>(RaceCount()); }

int SeriesResultsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !results_) return 0;
    return static_cast<int>(results_->Boats.size());
}

int SeriesResultsModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !results_) return 0;
    return NetColumn() + 1;
}

QVariant SeriesResultsModel::data(const QModelIndex& index, int role) const {
    if (!results_ || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const SeriesBoat& b = results_->Boats[static_cast<size_t>(index.row())];
    const int column = index.column();
    // For ComparisonSortRole every column answers with a raw value, so numbers sort as numbers,
    // not as text.
    const bool sorting = role == ComparisonSortRole;
    if (column >= FirstRace && column < TotalColumn()) {
        const auto race = static_cast<size_t>(column - FirstRace);
        const RaceScore& s = b.Scores[race];
        switch (role) {
            case Qt::DisplayRole:
                return ScoreCellText(s);
            case ComparisonSortRole:
                return s.Points;
            case Qt::TextAlignmentRole:
                return NumberAlignment();
            case Qt::ForegroundRole:
                return s.Discarded ? QBrush(kDiscarded) : QVariant();
            case Qt::ToolTipRole: {
                QString tip = Text(RaceTitle(results_->Races[race]));
                if (s.Discarded) tip += "\n" + tr("discarded");
                return tip;
            }
            default:
                return {};
        }
    }
    // Rank, Total and Net are right-aligned like the race cells; the text columns keep the view's
    // default.
    if (role == Qt::TextAlignmentRole) {
        return column == Rank || column >= TotalColumn() ? NumberAlignment() : QVariant();
    }
    if (role == Qt::FontRole && column == NetColumn()) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    // Past this point only DisplayRole and ComparisonSortRole get an answer.
    if (role != Qt::DisplayRole && !sorting) return {};
    switch (column) {
        case Rank:
            // The raw int makes rank 10 sort after 9; the display uses the locale's digit
            // grouping.
            return sorting ? QVariant(b.Rank) : QVariant(QLocale().toString(b.Rank));
        case SailNo:
            return Text(b.SailNo);
        case YachtName:
            return Text(b.YachtName);
        case YClass:
            return Text(b.YClass);
        default:
            break;
    }
    // Only Total and Net are left here, since a valid index never goes past NetColumn.
    const double points = column == TotalColumn() ? b.Total : b.Net;
    return sorting ? QVariant(points) : QVariant(PointsText(points));
}

QVariant SeriesResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and an empty model get no titles.
    if (orientation != Qt::Horizontal || !results_) return {};
    if (role == Qt::ToolTipRole && section >= FirstRace && section < TotalColumn()) {
        return Text(RaceTitle(results_->Races[static_cast<size_t>(section - FirstRace)]));
    }
    if (role != Qt::DisplayRole) return {};
    switch (section) {
        case Rank:
            return tr("Rank");
        case SailNo:
            return tr("Sail No");
        case YachtName:
            return tr("Yacht");
        case YClass:
            return tr("Class");
        default:
            break;
    }
    // Race columns are titled by their index from zero, the first race being section FirstRace.
    if (section < TotalColumn()) return Text(RaceColumnTitle(static_cast<size_t>(section - FirstRace)));
    return section == TotalColumn() ? tr("Total") : tr("Net");
}

}  // namespace qvr
