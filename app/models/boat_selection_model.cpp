/*
 * Shows a BoatSelection's boats as a grid whose columns follow BoatSelection::GridColumns, each
 * mapped either to a column of an inner CertificateTableModel over the same table or to -1 for the
 * computed "Selected" column. Reload must run whenever the selection's table may have changed,
 * because it re-points the inner model and rebuilds that mapping. Toggle changes the selection and
 * repaints the grid. Less and WidthInCharacters serve the dialog's sorting and layout. Certificate
 * cells are read from the inner model, so they are formatted exactly as there.
 */
#include "app/models/boat_selection_model.h"

#include <QBrush>

#include "app/logic/boat_selection.h"

namespace qvr {

BoatSelectionModel::BoatSelectionModel(BoatSelection& selection, QObject* parent)
    : QAbstractTableModel(parent), selection_(selection) {
    Reload();
}

void BoatSelectionModel::Reload() {
    beginResetModel();
    // The certificate table is the selection's own and is never changed through this model.
    certificates_.SetTable(const_cast<DataTable*>(&selection_.Boats()));
    certificateColumn_.clear();
    for (const BoatSelection::GridColumn& column : BoatSelection::GridColumns()) {
        // A field that is not among the inner model's shown columns gets -1 from ModelColumn, and
        // data and Less then treat that column as "Selected".
        certificateColumn_.push_back(certificates_.ModelColumn(column.Field));
    }
    endResetModel();
}

void BoatSelectionModel::Toggle(int row) {
    // A row outside the table is ignored, so a stale row from a view changes nothing.
    if (row < 0 || row >= rowCount()) return;
    selection_.DoSelect(static_cast<size_t>(row));
    // Rows with the same key change with it, wherever they stand.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                     {Qt::DisplayRole, Qt::BackgroundRole});
}

bool BoatSelectionModel::Less(int a, int b, int column) const {
    // at() throws for a column beyond the grid; a -1 column is never less, so sorting by it keeps
    // the rows' order.
    const int certificateColumn = certificateColumn_.at(static_cast<size_t>(column));
    return certificateColumn >= 0 && certificates_.Less(a, b, certificateColumn);
}

int BoatSelectionModel::WidthInCharacters(int column) const {
    return BoatSelection::GridColumns().at(static_cast<size_t>(column)).Width;
}

int BoatSelectionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(selection_.Boats().RowCount());
}

int BoatSelectionModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(certificateColumn_.size());
}

QVariant BoatSelectionModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const auto row = static_cast<size_t>(index.row());
    // Checked before the column is mapped, so the whole row, "Selected" cell included, takes the
    // colour.
    if (role == Qt::BackgroundRole) {
        return selection_.IsSelected(row) ? QVariant(QBrush(SelectedColour)) : QVariant();
    }
    const int column = certificateColumn_[static_cast<size_t>(index.column())];
    if (column < 0) {  // "Selected"
        switch (role) {
            case Qt::DisplayRole:
                return QString::fromStdString(selection_.SelectedText(row));
            case Qt::EditRole:
                return selection_.IsSelected(row);
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
            default:
                return {};
        }
    }
    // The inner model reads the same table, so its row numbers are this model's row numbers.
    return certificates_.index(index.row(), column).data(role);
}

QVariant BoatSelectionModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical || section < 0 || section >= columnCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromUtf8(
                BoatSelection::GridColumns()[static_cast<size_t>(section)].Title);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        default:
            return {};
    }
}

}  // namespace qvr
