// The what-if comparison of a race (MethodComparison) as two Qt table models for the comparison
// window: one row per boat (corrected time and rank under every method, the spread of its ranks)
// and one row per method (winner, places changed, why it cannot score). Both point at the
// comparison the window owns and read the cell a view asks for; switching to another comparison
// is one reset. DisplayRole gives the text shown, ComparisonSortRole the raw number or text that
// ComparisonSortModel orders by (none for an empty cell, which sorts last either way).
#pragma once

#include <QAbstractTableModel>
#include <QRgb>
#include <QSortFilterProxyModel>

namespace qvr {

struct MethodComparison;

inline constexpr int ComparisonSortRole = Qt::UserRole + 1;

// A rank that differs from the race as set: better or worse.
inline constexpr QRgb kBetterPlace = 0xc6e9c6;
inline constexpr QRgb kWorsePlace = 0xf5c6c6;

class ComparedBoatsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The boat's own columns; then two per method, its rank and its corrected time.
    enum Column { SailNo, YachtName, YClass, Elapsed, Spread, Note, FirstMethod };
    static int RankColumn(size_t method) { return FirstMethod + 2 * static_cast<int>(method); }
    static int CorrectedColumn(size_t method) { return RankColumn(method) + 1; }
    // The method of a rank or corrected-time column; -1 for the boat's own columns.
    static int MethodOfColumn(int column) {
        return column < FirstMethod ? -1 : (column - FirstMethod) / 2;
    }

    explicit ComparedBoatsModel(QObject* parent = nullptr);

    // Shows another comparison (or none); one reset.
    void SetComparison(const MethodComparison* comparison);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QVariant BoatData(size_t boat, int column, int role) const;
    QVariant MethodData(size_t boat, size_t method, bool rank, int role) const;

    const MethodComparison* comparison_ = nullptr;
};

class ScoringMethodsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Label, Name, Winner, PlaceChanges, Reason, ColumnCount };

    explicit ScoringMethodsModel(QObject* parent = nullptr);

    void SetComparison(const MethodComparison* comparison);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const MethodComparison* comparison_ = nullptr;
};

// "M1", "M2", ...: a method's short label in titles, as the qvr tool numbers them.
QString MethodLabel(size_t method);

// Orders rows by ComparisonSortRole: numbers as numbers, texts ignoring letter case in the
// user's locale, empty cells after the others in both directions.
class ComparisonSortModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit ComparisonSortModel(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

}  // namespace qvr
