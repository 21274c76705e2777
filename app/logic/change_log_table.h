// An in-memory table with a change log, the way the race editor keeps its race, legs and results:
// typed fields (some calculated, some read-only), rows appended, inserted, edited and deleted
// through a cursor, and every posted change logged until AcceptChanges makes the content the saved
// state or RevertChanges undoes it. Observers (a thin item model, the window's action update) hear
// of every change; while controls are disabled they hear nothing until one reset on resume.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/number_format.h"
#include "sources/table.h"

namespace qvr {

class ChangeLogTable;

enum class FieldType { Text, Float, Integer, DateTime, Boolean };

struct FieldDef {
    std::string Name{};
    FieldType Type = FieldType::Text;
    // Text: the most characters a user may type. Texts read from files are kept whole, so that a
    // race is saved as it was read.
    int Size = 0;
    bool Required = false;        // Post refuses a row where it is unset
    bool Calculated = false;      // filled from the row's stored fields by the table's calculation
    Cell Default{};               // the value of a new row
    std::string Title{};          // column title, "~" breaks it into two lines; empty: Name
    std::string DisplayFormat{};  // FormatFloat pattern of a number shown; empty: general format
    std::string EditFormat{};     // the same while edited; empty: DisplayFormat
    bool Centred = false;

    const std::string& Label() const { return Title.empty() ? Name : Title; }
};

// What a table tells its observers. Rows are positions in the table's current order. Every
// "about to" call comes before the table changes and its partner after, as Qt's item models
// need; RowMoved's `to` is the row's final position.
class TableObserver {
public:
    virtual ~TableObserver() = default;
    virtual void RowsAboutToBeInserted(const ChangeLogTable&, size_t /*first*/, size_t /*last*/) {}
    virtual void RowsInserted(const ChangeLogTable&, size_t /*first*/, size_t /*last*/) {}
    virtual void RowsAboutToBeRemoved(const ChangeLogTable&, size_t /*first*/, size_t /*last*/) {}
    virtual void RowsRemoved(const ChangeLogTable&, size_t /*first*/, size_t /*last*/) {}
    virtual void RowAboutToBeMoved(const ChangeLogTable&, size_t /*from*/, size_t /*to*/) {}
    virtual void RowMoved(const ChangeLogTable&, size_t /*from*/, size_t /*to*/) {}
    // Cells of these rows changed, calculated ones included.
    virtual void RowsChanged(const ChangeLogTable&, size_t /*first*/, size_t /*last*/) {}
    virtual void AboutToReset(const ChangeLogTable&) {}
    virtual void Reset(const ChangeLogTable&) {}
    virtual void CurrentRowChanged(const ChangeLogTable&, size_t /*row*/) {}
    // The edit state, the change log or the sort field may have changed.
    virtual void StateChanged(const ChangeLogTable&) {}
};

class ChangeLogTable {
public:
    enum class State { Browse, Edit, Insert };
    using Row = std::vector<Cell>;
    // Fills the calculated fields of a row from its stored ones; they are unset when it runs.
    using CalcFieldsEvent = std::function<void(Row&)>;
    // The text of one field of a row, shown (display) or being edited.
    using GetTextEvent = std::function<std::string(const ChangeLogTable&, size_t row, bool display,
                                                   const NumberSeparators&)>;

    ChangeLogTable(std::string name, std::vector<FieldDef> fields);
    ChangeLogTable(const ChangeLogTable&) = delete;
    ChangeLogTable& operator=(const ChangeLogTable&) = delete;

    const std::string& Name() const { return FName; }
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    const FieldDef& Field(int field) const { return FFields.at(static_cast<size_t>(field)); }
    // The position of a field (letter case ignored), or -1.
    int FieldIndex(std::string_view name) const;
    // The same; "Field 'X' not found" when there is none.
    int FieldByName(std::string_view name) const;

    // Cells by position. Numbers, date-times, integers and booleans are numbers; unset is empty.
    size_t RowCount() const { return FRows.size(); }
    const Cell& Value(size_t row, int field) const;
    bool IsNull(size_t row, int field) const;
    std::optional<double> Number(size_t row, int field) const;
    const std::string& Text(size_t row, int field) const;
    // Text for a grid: the field's text event, else its display or edit format.
    std::string DisplayText(size_t row, int field, const NumberSeparators& separators = {}) const;
    std::string EditText(size_t row, int field, const NumberSeparators& separators = {}) const;

    // The cursor: RecNo() is a row, or RowCount() past the last one. Moving it posts a row being
    // edited or inserted.
    size_t RecNo() const { return FCursor; }
    bool Eof() const { return FCursor >= FRows.size(); }
    void First() { MoveTo(0); }
    void Next() { MoveTo(FCursor + 1); }
    void MoveTo(size_t row);
    // The first row whose fields equal every (field, text) pair ignoring letter case.
    std::optional<size_t> Find(const std::vector<std::pair<int, std::string_view>>& criteria) const;
    // The same, moving the cursor there when found.
    bool Locate(const std::vector<std::pair<int, std::string_view>>& criteria);

    State GetState() const { return FState; }
    // A new row with the fields' defaults, at the end / before the current row, being inserted.
    void Append();
    void Insert();
    // Starts editing the current row (posting another first).
    void Edit();
    // Sets a field of the row being edited or inserted.
    void SetValue(int field, Cell value);
    // Stores the row being edited or inserted and logs the change; a row with an unset required
    // field is refused with "Field 'X' must have a value" and stays being edited.
    void Post();
    // Drops the edits of the current row; a row being inserted goes.
    void Cancel();
    // Deletes the current row (a row being inserted is cancelled instead).
    void Delete();
    // Edits one field of a row and posts it, or leaves the row as it was when that fails; for
    // item models.
    void SetCell(size_t row, int field, Cell value);
    // Posts a row being edited or inserted.
    void CheckBrowseMode();

    // Drops every row and the change log: the empty table is the saved state.
    void Empty();
    // The content (rows, change log, cursor, edit state), taken out to be put back when what
    // follows fails; the table is left empty.
    class Content;
    [[nodiscard]] Content TakeContent();
    void RestoreContent(Content&& content);

    // The change log: AcceptChanges makes the present content the saved state, RevertChanges
    // returns to it (a row being edited is cancelled first).
    void AcceptChanges();
    void RevertChanges();
    size_t ChangeCount() const { return FLog.size(); }
    // A non-empty change log or a row being edited or inserted.
    bool Modified() const { return !FLog.empty() || FState != State::Browse; }

    // Orders the rows ascending by one field and keeps them so: a posted row moves to its place.
    // Equal rows keep their order; unset cells come last, texts ignore letter case. -1: none.
    void SortBy(int field);
    int SortField() const { return FSortField; }

    bool ReadOnly(int field) const { return FReadOnly.at(static_cast<size_t>(field)); }
    void SetReadOnly(int field, bool value) { FReadOnly.at(static_cast<size_t>(field)) = value; }

    void SetOnCalcFields(CalcFieldsEvent event) { FOnCalcFields = std::move(event); }
    void SetOnGetText(int field, GetTextEvent event);
    // Recalculates every row, when something outside the table that the calculation reads
    // changed.
    void RefreshCalculated();

    void AddObserver(TableObserver* observer);
    void RemoveObserver(TableObserver* observer);
    // Pauses the observers (nested); while paused they hear at most an AboutToReset before the
    // first change, and EnableControls then sends the Reset and the current row.
    void DisableControls() { ++FDisabled; }
    void EnableControls();
    bool ControlsDisabled() const { return FDisabled > 0; }

private:
    struct Record {
        unsigned long long id;
        Row values;
    };
    struct LogEntry {
        enum Kind { Inserted, Deleted, Modified } kind;
        unsigned long long id;
        size_t position;  // where the row stood when deleted
        Row old;          // the row before it was deleted or modified
    };

public:
    class Content {
        friend class ChangeLogTable;
        std::vector<Record> rows;
        std::vector<LogEntry> log;
        size_t cursor = 0;
        State state = State::Browse;
        Row editOld;
    };

private:
    Row NewRow() const;
    void Calculate(Row& row) const;
    void CheckEditing(int field) const;
    // Where a row with these values goes in the sort order, among the rows without `except`.
    size_t SortedPosition(const Row& values, size_t except) const;
    void Resort();
    void AddRow(size_t position);
    void RemoveRow(size_t position);

    template <class F>
    void Notify(F&& f);
    // Called before a change: tells paused observers once that a reset is coming.
    void WillChange();
    void CursorMoved();
    size_t PositionOf(unsigned long long id) const;

    std::string FName;
    std::vector<FieldDef> FFields;
    std::vector<bool> FReadOnly;
    std::vector<GetTextEvent> FOnGetText;
    CalcFieldsEvent FOnCalcFields;
    std::vector<Record> FRows;
    std::vector<LogEntry> FLog;
    size_t FCursor = 0;
    State FState = State::Browse;
    Row FEditOld;  // the row as it was before Edit
    int FSortField = -1;
    unsigned long long FNextId = 1;
    std::vector<TableObserver*> FObservers;
    int FDisabled = 0;
    bool FResetPending = false;
    bool FSuppressed = false;
};

// Disables a table's controls for a scope.
class ControlsPause {
public:
    explicit ControlsPause(ChangeLogTable& table) : FTable(table) { FTable.DisableControls(); }
    ~ControlsPause() { FTable.EnableControls(); }
    ControlsPause(const ControlsPause&) = delete;
    ControlsPause& operator=(const ControlsPause&) = delete;

private:
    ChangeLogTable& FTable;
};

}  // namespace qvr
