// The certificate table (the Boats of a TDMRMS) as a Qt table model for the grids. The model
// points at the table and reads the cell a view asks for; no row is copied and no certificate is
// read. Its columns are the table's shown columns in table order; RMS, the record text, is not one
// of them. Display text follows the user's locale; EditRole gives the raw value (text, or the issue
// date as a QDateTime). The table belongs to the window; the model never outlives it. The grid
// sorts through CertificateSortModel, below.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <functional>
#include <vector>

#include "sources/table.h"

namespace qvr {

class CertificateTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CertificateTableModel(QObject* parent = nullptr);

    // Shows another table (or none); one reset.
    void SetTable(DataTable* table);
    DataTable* Table() const { return table_; }

    // The table's column behind a model column.
    const Column& TableColumn(int column) const;
    // The model column of a table column, or -1 when it is not shown.
    int ModelColumn(std::string_view name) const;
    // Whether row a comes before row b when the grid is sorted by a column: the table's own
    // order (letter case ignored, empty cells first).
    bool Less(int a, int b, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    DataTable* table_ = nullptr;
    std::vector<int> shown_;  // table column of each model column
};

// The grid's order: a click on a title sorts through this proxy, in the order the source model
// gives for that column (for the certificate table, the table's own); the source's rows never
// move, so a sort is one layout change, not a reset. Equal rows keep the order they had, as the
// last sort left them.
class CertificateSortModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    // Whether source row a comes before source row b in a column's order.
    using Less = std::function<bool(int a, int b, int column)>;

    CertificateSortModel(QAbstractItemModel& boats, Less less, QObject* parent = nullptr);

    // The source's rows in the order shown.
    std::vector<size_t> SourceRows() const;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    Less less_;
};

}  // namespace qvr
