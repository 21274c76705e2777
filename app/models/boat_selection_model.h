// The boat selection dialog's grid as a Qt table model: the computed "Selected" column ("•" for a
// selected boat, blank otherwise) followed by the certificate table's shown columns, with the
// dialog's titles; rows of selected boats have the sky-blue background (166, 202, 240). The model
// points at the dialog's BoatSelection, which outlives it, and reads the cells a view asks for.
#pragma once

#include <QAbstractTableModel>
#include <QColor>

#include "app/models/certificate_table_model.h"

namespace qvr {

class BoatSelection;

class BoatSelectionModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static inline const QColor SelectedColour{166, 202, 240};

    explicit BoatSelectionModel(BoatSelection& selection, QObject* parent = nullptr);

    // The table was loaded anew; one reset.
    void Reload();
    // Toggles the boat of a row (and every row with its key); the rows repaint.
    void Toggle(int row);
    // Whether row a comes before row b when the grid is sorted by a column: the certificate
    // table's order; "Selected" has none (sorting by it leaves the rows as they are).
    bool Less(int a, int b, int column) const;

    // The width of a column in characters, from the dialog's layout.
    int WidthInCharacters(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    BoatSelection& selection_;
    CertificateTableModel certificates_;  // the table's own columns, formatted as the browser does
    std::vector<int> certificateColumn_;  // per column: the certificate model's column, or -1
};

}  // namespace qvr
