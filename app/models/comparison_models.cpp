/*
 * Serves a MethodComparison to the comparison window's grids through two table models and one sort
 * proxy. ComparedBoatsModel puts six boat columns first and then a rank and corrected-time pair
 * for each method. data uses MethodOfColumn to send each cell to BoatData or MethodData.
 * ScoringMethodsModel gives one row per method. Both models keep only a pointer, set inside a
 * model reset, and read from it on every call, so the comparison must stay alive until another
 * one, or none, is set. Cells answer DisplayRole with formatted text and ComparisonSortRole with
 * the raw value, which ComparisonSortModel compares.
 */
#include "app/models/comparison_models.h"

#include <QBrush>
#include <QColor>
#include <QLocale>
#include <cmath>
#include <cstdlib>

#include "engine/race_document.h"
#include "results/method_comparison.h"

namespace qvr {
namespace {

// A method that cannot score the race, and its empty cells.
const QColor kNotScored(128, 128, 128);
// Shown in the rank cell of a method that cannot score. That method's corrected-time cell stays
// empty instead.
const QString kNoRank = QStringLiteral("\u2013");

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Hours, minutes and seconds of a time rounded half away from zero, as the ranks round it, so
// that two boats shown with the same time share a place.
QString ClockText(double seconds) {
    // The sign comes from the rounded value and the digits from its absolute value, so that / and
    // % never give negative fields. For example, 3725.5 s rounds to 3726 and shows as 01:02:06,
    // and -59.5 s rounds to -60 and shows as -00:01:00.
    const auto whole = static_cast<long long>(RoundHalfAway(seconds));
    const long long s = std::llabs(whole);
    return QString::asprintf("%s%02lld:%02lld:%02lld", whole < 0 ? "-" : "", s / 3600, s / 60 % 60,
                             s % 60);
}

// Right-aligned and vertically centred, for every numeric cell of both models.
QVariant NumberAlignment() { return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter); }

// "ESP 1002 Golden Dancer"; "A / B (tied)"; "A and 2 more (tied)".
QString WinnersText(const MethodComparison& c, const ScoringMethod& method) {
    // Winners holds indices into c.Boats, and BoatLabel takes the index as well. With four winners
    // the text is the first label followed by "and 3 more (tied)". With no winners the text is
    // empty, and data turns that into an empty cell.
    const std::vector<size_t>& w = method.Winners;
    if (w.empty()) return {};
    QString text = Text(BoatLabel(c.Boats[w[0]], w[0]));
    if (w.size() == 2) {
        return QObject::tr("%1 / %2 (tied)").arg(text, Text(BoatLabel(c.Boats[w[1]], w[1])));
    }
    if (w.size() > 2) return QObject::tr("%1 and %2 more (tied)").arg(text).arg(w.size() - 1);
    return text;
}

}  // namespace

// The index is zero-based and the label one-based: method 0 gives "M1".
QString MethodLabel(size_t method) { return QStringLiteral("M%1").arg(method + 1); }

ComparedBoatsModel::ComparedBoatsModel(QObject* parent) : QAbstractTableModel(parent) {}

// The pointer is not owned. A reset is needed because both the row count and the column count
// depend on the comparison.
void ComparedBoatsModel::SetComparison(const MethodComparison* comparison) {
    beginResetModel();
    comparison_ = comparison;
    endResetModel();
}

int ComparedBoatsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !comparison_) return 0;
    return static_cast<int>(comparison_->Boats.size());
}

int ComparedBoatsModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !comparison_) return 0;
    // With 3 methods this gives 6 + 2*3 = 12: one past the last corrected-time column. A
    // comparison with no methods shows only the six boat columns.
    return RankColumn(comparison_->Methods.size());
}

QVariant ComparedBoatsModel::data(const QModelIndex& index, int role) const {
    if (!comparison_ || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const auto boat = static_cast<size_t>(index.row());
    // For column 9: (9 - 6) / 2 = 1, so the column belongs to method 1. RankColumn(1) is 8, so
    // column 9 is that method's corrected time.
    const int method = MethodOfColumn(index.column());
    if (method < 0) return BoatData(boat, index.column(), role);
    return MethodData(boat, static_cast<size_t>(method),
                      index.column() == RankColumn(static_cast<size_t>(method)), role);
}

QVariant ComparedBoatsModel::BoatData(size_t boat, int column, int role) const {
    const ComparedBoat& b = comparison_->Boats[boat];
    const bool finished = b.Finish == FinishState::Finished;
    // A boat that takes a place shows the note of its as-set outcome. Any other boat shows its
    // Mark().
    const std::string note = b.TakesPlace() ? b.Outcomes[MethodComparison::AsSet].Note : b.Mark();
    if (role == Qt::TextAlignmentRole) {
        return column == Elapsed || column == Spread ? NumberAlignment() : QVariant();
    }
    if (role == Qt::ToolTipRole) return column == Note && !note.empty() ? Text(note) : QVariant();
    // Past this point only display and sort values remain. The text columns return the same
    // QString for both roles, while Elapsed and Spread return raw numbers for sorting.
    if (role != Qt::DisplayRole && role != ComparisonSortRole) return {};
    const bool sorting = role == ComparisonSortRole;
    switch (column) {
        case SailNo:
            return Text(b.SailNo);
        case YachtName:
            return Text(b.YachtName);
        case YClass:
            return Text(b.YClass);
        case Elapsed:
            // An unfinished boat has no elapsed value in either role, so ComparisonSortModel puts
            // it last.
            if (!finished) return {};
            return sorting ? QVariant(b.ElapsedSeconds) : QVariant(ClockText(b.ElapsedSeconds));
        case Spread:
            if (!b.RankSpread) return {};
            return sorting ? QVariant(*b.RankSpread) : QVariant(QLocale().toString(*b.RankSpread));
        case Note:
            return note.empty() ? QVariant() : QVariant(Text(note));
        default:
            return {};
    }
}

QVariant ComparedBoatsModel::MethodData(size_t boat, size_t method, bool rank, int role) const {
    const ScoringMethod& m = comparison_->Methods[method];
    const ComparedBoat& b = comparison_->Boats[boat];
    const MethodOutcome& o = b.Outcomes[method];
    // A cell has a value only when the method scored and the boat takes a place. An unscored
    // method therefore has no sort value, even though its rank cell shows the dash.
    const bool shown = m.Scored && b.TakesPlace();
    switch (role) {
        case Qt::DisplayRole:
            if (!m.Scored) return rank ? kNoRank : QString();
            if (!shown) return {};
            // A boat without a rank under a scored method shows an empty text.
            if (rank) return o.Rank ? QLocale().toString(*o.Rank) : QString();
            return ClockText(o.CorrectedSeconds);
        case ComparisonSortRole:
            if (!shown) return {};
            if (rank) return o.Rank ? QVariant(*o.Rank) : QVariant();
            return o.CorrectedSeconds;
        case Qt::TextAlignmentRole:
            // The dash is centred; every other method cell is right-aligned.
            return rank && !m.Scored ? QVariant::fromValue(Qt::AlignCenter) : NumberAlignment();
        case Qt::ForegroundRole:
            return m.Scored ? QVariant() : QBrush(kNotScored);
        case Qt::BackgroundRole: {
            // Only rank cells whose place differs from the race as set get a background. A lower
            // rank number is the better place: rank 2 against 4 as set gives kBetterPlace.
            if (!rank || !b.ChangesPlace(method)) return {};
            const auto asSet = b.Outcomes[MethodComparison::AsSet].Rank;
            return QBrush(QColor(*o.Rank < *asSet ? kBetterPlace : kWorsePlace));
        }
        case Qt::ToolTipRole: {
            // The tip is built line by line. It always starts with the method's name. An unscored
            // method adds the reason and stops there. Otherwise it adds the place change for a
            // moved rank, and then the outcome's note.
            QString tip = Text(m.Name);
            if (!m.Scored) return tip + "\n" + tr("Cannot score: %1").arg(Text(m.Reason));
            if (rank && b.ChangesPlace(method)) {
                tip += "\n" + tr("Place %1, as set %2")
                                  .arg(*o.Rank)
                                  .arg(*b.Outcomes[MethodComparison::AsSet].Rank);
            }
            if (!o.Note.empty()) tip += "\n" + Text(o.Note);
            return tip;
        }
        default:
            return {};
    }
}

QVariant ComparedBoatsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and out-of-range sections fall back to Qt's default titles.
    if (orientation != Qt::Horizontal || !comparison_ || section < 0 || section >= columnCount()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const int method = MethodOfColumn(section);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    if (role == Qt::ToolTipRole) {
        // Only the method columns get a tooltip, which holds the method's full name.
        return method < 0 ? QVariant()
                          : QVariant(Text(comparison_->Methods[static_cast<size_t>(method)].Name));
    }
    if (role != Qt::DisplayRole) return {};
    switch (section) {
        case SailNo:
            return tr("Sail No");
        case YachtName:
            return tr("Yacht");
        case YClass:
            return tr("Class");
        case Elapsed:
            return tr("Elapsed");
        case Spread:
            return tr("Spread");
        case Note:
            return tr("Note");
        default: {
            const auto m = static_cast<size_t>(method);
            // Method titles take two lines, for example "M2\nRank" or "M2\nCorrected".
            return MethodLabel(m) + "\n" +
                   (section == RankColumn(m) ? tr("Rank") : tr("Corrected"));
        }
    }
}

ScoringMethodsModel::ScoringMethodsModel(QObject* parent) : QAbstractTableModel(parent) {}

void ScoringMethodsModel::SetComparison(const MethodComparison* comparison) {
    beginResetModel();
    comparison_ = comparison;
    endResetModel();
}

int ScoringMethodsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !comparison_) return 0;
    return static_cast<int>(comparison_->Methods.size());
}

int ScoringMethodsModel::columnCount(const QModelIndex& parent) const {
    // The five columns are fixed; a model with no comparison has none.
    return parent.isValid() || !comparison_ ? 0 : ColumnCount;
}

QVariant ScoringMethodsModel::data(const QModelIndex& index, int role) const {
    if (!comparison_ || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const auto row = static_cast<size_t>(index.row());
    const ScoringMethod& m = comparison_->Methods[row];
    // The as-set row is the reference the other methods are measured against, so it never shows a
    // count. A method with no count shows none either.
    const bool changes = row != MethodComparison::AsSet && m.PlaceChanges.has_value();
    switch (role) {
        case Qt::DisplayRole:
        case ComparisonSortRole: {
            const bool sorting = role == ComparisonSortRole;
            switch (index.column()) {
                case Label:
                    // The label sorts by row number, so M10 follows M9. As text, "M10" would come
                    // before "M9".
                    return sorting ? QVariant(index.row()) : QVariant(MethodLabel(row));
                case Name:
                    return Text(m.Name);
                case Winner: {
                    const QString winners = WinnersText(*comparison_, m);
                    return winners.isEmpty() ? QVariant() : QVariant(winners);
                }
                case PlaceChanges:
                    if (!changes) return {};
                    return sorting ? QVariant(*m.PlaceChanges)
                                   : QVariant(QLocale().toString(*m.PlaceChanges));
                case Reason:
                    return m.Reason.empty() ? QVariant() : QVariant(Text(m.Reason));
                default:
                    return {};
            }
        }
        case Qt::TextAlignmentRole:
            return index.column() == PlaceChanges ? NumberAlignment() : QVariant();
        case Qt::ForegroundRole:
            return m.Scored ? QVariant() : QBrush(kNotScored);
        case Qt::ToolTipRole:
            if (index.column() == Reason && !m.Reason.empty()) return Text(m.Reason);
            return index.column() == Name ? QVariant(Text(m.Name)) : QVariant();
        default:
            return {};
    }
}

QVariant ScoringMethodsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The titles do not depend on the comparison, so they are given even when none is set.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    switch (section) {
        case Label:
            return tr("No.");
        case Name:
            return tr("Method");
        case Winner:
            return tr("Winner");
        case PlaceChanges:
            return tr("Places changed");
        default:
            // Reason is the only section left after the others.
            return tr("Cannot score because");
    }
}

ComparisonSortModel::ComparisonSortModel(QObject* parent) : QSortFilterProxyModel(parent) {
    // RaceBoatsOrder, which derives from this proxy, replaces this role with its own.
    setSortRole(ComparisonSortRole);
}

bool ComparisonSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant l = left.data(sortRole());
    const QVariant r = right.data(sortRole());
    if (!l.isValid() || !r.isValid()) {
        // The sort turns the comparison round for descending order; an empty cell stays last.
        if (l.isValid() == r.isValid()) return false;
        // Sorting ascending with l filled and r empty returns true, so l comes first. Sorting
        // descending returns false, and Qt reverses that result, so l still comes first.
        return l.isValid() == (sortOrder() == Qt::AscendingOrder);
    }
    // If either side is text, both sides are compared as case-folded text, so a number paired with
    // a text is compared by its string form.
    if (l.typeId() == QMetaType::QString || r.typeId() == QMetaType::QString) {
        return QString::localeAwareCompare(l.toString().toCaseFolded(),
                                           r.toString().toCaseFolded()) < 0;
    }
    return l.toDouble() < r.toDouble();
}

}  // namespace qvr
