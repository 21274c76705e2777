// One of the race editor's tables (Legs or Rslt) as a Qt table model for its grid. The model points
// at the table and reads the cell a view asks for; every change reaches the view as the table
// reports it (one row changed, inserted, removed or moved; a reset after a load or a sort). Its
// columns are the fields the grid shows, in grid order. DisplayRole is the field's shown text in
// the user's number format, EditRole the raw value (a number, a QDateTime or a text), EditTextRole
// the field's editing text. The table belongs to the window's race; the window detaches the model
// before the table goes.
#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <functional>
#include <vector>

#include "app/logic/change_log_table.h"
#include "app/logic/typed_entry.h"
#include "app/models/date_time_values.h"
#include "engine/datetime.h"

namespace qvr {

enum RaceTableRole {
    EditTextRole = Qt::UserRole + 1,  // the editing text of a number (its edit format)
};

// The separators of the user's locale, for numbers shown in windows.
NumberSeparators LocaleSeparators();
// The user's decimal separator, when it is one plain character; else ".".
char LocaleDecimalSeparator();

class RaceTableModel : public QAbstractTableModel, private TableObserver {
    Q_OBJECT

public:
    RaceTableModel(ChangeLogTable& table, std::vector<int> fields, QObject* parent = nullptr);
    ~RaceTableModel() override;

    // Stops following the table, which is about to go; the model then shows nothing.
    void Detach();

    ChangeLogTable* Table() const { return table_; }
    // The table's field behind a model column, and the column of a field (-1 when not shown).
    int Field(int column) const { return fields_.at(static_cast<size_t>(column)); }
    int Column(int field) const;
    // Between the table's "about to" report of a change and its partner: the rows are moving.
    bool Changing() const { return changing_ > 0; }

    // A column computed from the whole table rather than stored in it (the rank), standing where
    // `ComputedField` is among the fields; its texts come from `texts`, which the model asks again
    // after any change (or InvalidateComputed).
    static constexpr int ComputedField = -1;
    void SetComputedColumn(QString title, std::function<std::vector<std::string>()> texts) {
        computedTitle_ = std::move(title);
        computedTexts_ = std::move(texts);
    }
    void InvalidateComputed();
    // Fields whose cells are drawn grey (results that no longer belong to the race).
    void SetGreyField(std::function<bool(int field)> rule) { greyField_ = std::move(rule); }
    // Cells drawn in red (the finish rule of Rslt).
    void SetRedCell(std::function<bool(size_t row, int field)> rule) { redCell_ = std::move(rule); }
    // Editable cells of an editable field, row by row (a boat's redress points).
    void SetCellEditable(std::function<bool(size_t row, int field)> rule) {
        cellEditable_ = std::move(rule);
    }
    // Rows with a note (a boat that is in the race twice): drawn on a pale background, the note
    // as their tooltip. `marked` gives every row's mark at once; the model asks again after any
    // change.
    void SetRowNote(QString note, std::function<std::vector<bool>()> marked) {
        rowNote_ = std::move(note);
        rowsMarked_ = std::move(marked);
    }
    // The title of the field the rows are sorted by is drawn in blue.
    void SetMarkSortedTitle(bool mark) { markSortedTitle_ = mark; }
    // Where a clock time typed alone into a date-time field belongs.
    void SetTypedTimeContext(std::function<TypedTimeContext()> context) {
        typedTimeContext_ = std::move(context);
    }
    // What the table refused (a required field left empty, a value of the wrong kind).
    void SetOnError(std::function<void(const QString&)> report) { onError_ = std::move(report); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // EditRole: a number, a QDateTime, a text (a typed number in a number field), or a null
    // QVariant for an unset field.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // The table's cursor moved to a row (RowCount() when past the last one).
    void CursorMoved(int row);
    // The table's edit state, change log or sort field may have changed.
    void TableStateChanged();

private:
    void RowsAboutToBeInserted(const ChangeLogTable&, size_t first, size_t last) override;
    void RowsInserted(const ChangeLogTable&, size_t, size_t) override;
    void RowsAboutToBeRemoved(const ChangeLogTable&, size_t first, size_t last) override;
    void RowsRemoved(const ChangeLogTable&, size_t, size_t) override;
    void RowAboutToBeMoved(const ChangeLogTable&, size_t from, size_t to) override;
    void RowMoved(const ChangeLogTable&, size_t, size_t) override;
    void RowsChanged(const ChangeLogTable&, size_t first, size_t last) override;
    void AboutToReset(const ChangeLogTable&) override;
    void Reset(const ChangeLogTable&) override;
    void CurrentRowChanged(const ChangeLogTable&, size_t row) override;
    void StateChanged(const ChangeLogTable&) override;

    ChangeLogTable* table_;
    const std::vector<int> fields_;
    std::function<bool(size_t, int)> redCell_;
    std::function<bool(size_t, int)> cellEditable_;
    bool RowMarked(size_t row) const;

    QString rowNote_;
    std::function<std::vector<bool>()> rowsMarked_;
    mutable std::optional<std::vector<bool>> markedCache_;
    std::function<bool(int)> greyField_;
    QString computedTitle_;
    std::function<std::vector<std::string>()> computedTexts_;
    mutable std::optional<std::vector<std::string>> computedCache_;
    std::function<void(const QString&)> onError_;
    std::function<TypedTimeContext()> typedTimeContext_;
    bool markSortedTitle_ = false;
    int changing_ = 0;
};

}  // namespace qvr
