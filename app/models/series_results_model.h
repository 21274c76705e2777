// A series' results (SeriesResults) as a Qt table model for the series window: one row per boat
// in rank order, its race scores as published ("DNF 13", a discarded score in parentheses), total
// and net. It points at the results the window owns and reads the cell a view asks for; new
// results are one reset. DisplayRole gives the text, ComparisonSortRole the raw number or text
// (ComparisonSortModel orders by it), ForegroundRole greys a discarded score.
#pragma once

#include <QAbstractTableModel>

namespace qvr {

struct SeriesResults;

class SeriesResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The boat's columns, then one per race, then Total and Net.
    enum Column { Rank, SailNo, YachtName, YClass, FirstRace };
    int TotalColumn() const;
    int NetColumn() const { return TotalColumn() + 1; }

    explicit SeriesResultsModel(QObject* parent = nullptr);

    // Shows other results (or none); one reset.
    void SetResults(const SeriesResults* results);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    size_t RaceCount() const;

    const SeriesResults* results_ = nullptr;
};

}  // namespace qvr
