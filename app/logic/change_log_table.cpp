/*
 * Keeps an in-memory table of typed cells with a cursor and the states Browse, Edit and Insert,
 * and can keep its rows ordered by a sort field. Changes go through Edit, Append or Insert, then
 * SetValue, then Post or Cancel; moving, sorting and inserting post any pending edit first. Posted
 * inserts, real modifications and deletes are written to a log, which RevertChanges replays
 * backwards and AcceptChanges clears. Observers hear of each change. While FDisabled is above
 * zero, only one AboutToReset reaches them, and the rest follows when EnableControls brings the
 * count back to zero.
 */
#include "app/logic/change_log_table.h"

#include <algorithm>
#include <cmath>

#include "app/logic/race_texts.h"
#include "engine/errors.h"
#include "engine/letter_case.h"

namespace qvr {
namespace {

// A shared empty string, so Text can return a reference even for a cell that holds no text.
const std::string kNoText;

// Unset cells sort after set ones: a boat without a result goes below the ranked boats.
bool LessCell(const Cell& a, const Cell& b) {
    const bool unsetA = std::holds_alternative<std::monostate>(a);
    const bool unsetB = std::holds_alternative<std::monostate>(b);
    // Only one side is unset. The result is true only when b is the unset one, so 3.0 sorts before
    // an unset cell.
    if (unsetA != unsetB) return unsetB;
    // Cells of different kinds are ordered by their variant index, which makes the order total for
    // mixed columns.
    if (a.index() != b.index()) return a.index() < b.index();
    if (const auto* s = std::get_if<std::string>(&a)) {
        return LessIgnoringCase(*s, std::get<std::string>(b));
    }
    if (const auto* d = std::get_if<double>(&a)) return *d < std::get<double>(b);
    // Two unset cells are equal. Returning false keeps them in their current order under
    // stable_sort.
    return false;
}

}  // namespace

ChangeLogTable::ChangeLogTable(std::string name, std::vector<FieldDef> fields)
    : FName(std::move(name)),
      FFields(std::move(fields)),
      FReadOnly(FFields.size(), false),
      FOnGetText(FFields.size()) {}

int ChangeLogTable::FieldIndex(std::string_view name) const {
    for (size_t i = 0; i < FFields.size(); ++i) {
        if (SameTextIgnoringCase(FFields[i].Name, name)) return static_cast<int>(i);
    }
    return -1;
}

int ChangeLogTable::FieldByName(std::string_view name) const {
    const int index = FieldIndex(name);
    if (index < 0) throw Exception("Field '" + std::string(name) + "' not found");
    return index;
}

const Cell& ChangeLogTable::Value(size_t row, int field) const {
    return FRows.at(row).values.at(static_cast<size_t>(field));
}

bool ChangeLogTable::IsNull(size_t row, int field) const {
    return std::holds_alternative<std::monostate>(Value(row, field));
}

std::optional<double> ChangeLogTable::Number(size_t row, int field) const {
    const auto* d = std::get_if<double>(&Value(row, field));
    return d ? std::optional(*d) : std::nullopt;
}

const std::string& ChangeLogTable::Text(size_t row, int field) const {
    const auto* s = std::get_if<std::string>(&Value(row, field));
    return s ? *s : kNoText;
}

std::string ChangeLogTable::DisplayText(size_t row, int field,
                                        const NumberSeparators& separators) const {
    // A handler set for the field decides the text alone. The true argument tells it the text is
    // for display, not for editing.
    if (const auto& event = FOnGetText.at(static_cast<size_t>(field))) {
        return event(*this, row, true, separators);
    }
    const FieldDef& f = Field(field);
    const Cell& value = Value(row, field);
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    const auto* d = std::get_if<double>(&value);
    if (!d) return "";
    switch (f.Type) {
        case FieldType::DateTime:
            return FormatDateTime(*d);
        case FieldType::Boolean:
            // Booleans are stored as 0 or 1 and shown as "True" or "False". An unset cell of any
            // type shows as "".
            return *d != 0 ? "True" : "False";
        default:
            return FormatFloat(f.DisplayFormat, *d, separators);
    }
}

std::string ChangeLogTable::EditText(size_t row, int field,
                                     const NumberSeparators& separators) const {
    if (const auto& event = FOnGetText.at(static_cast<size_t>(field))) {
        return event(*this, row, false, separators);
    }
    const FieldDef& f = Field(field);
    const auto* d = std::get_if<double>(&Value(row, field));
    // Only numeric fields have an edit format, and EditFormat falls back to DisplayFormat when it
    // is empty. Every other case gives the display text.
    if (d && (f.Type == FieldType::Float || f.Type == FieldType::Integer)) {
        return FormatFloat(f.EditFormat.empty() ? f.DisplayFormat : f.EditFormat, *d, separators);
    }
    return DisplayText(row, field, separators);
}

void ChangeLogTable::SetOnGetText(int field, GetTextEvent event) {
    FOnGetText.at(static_cast<size_t>(field)) = std::move(event);
}

template <class F>
void ChangeLogTable::Notify(F&& f) {
    // While controls are disabled, only the fact that something was said is remembered.
    // EnableControls uses that to send the cursor and state once.
    if (FDisabled > 0) {
        FSuppressed = true;
        return;
    }
    if (FObservers.empty()) return;
    // Observers are called from a copy, so one of them may add or remove observers during the
    // callback without breaking the loop.
    const std::vector<TableObserver*> observers = FObservers;
    for (TableObserver* o : observers) f(*o);
}

void ChangeLogTable::WillChange() {
    // Acts only while controls are disabled, and only once per disabled period. AboutToReset goes
    // out directly because Notify would swallow it.
    if (FDisabled == 0 || FResetPending) return;
    FResetPending = true;
    const std::vector<TableObserver*> observers = FObservers;
    for (TableObserver* o : observers) o->AboutToReset(*this);
}

void ChangeLogTable::CursorMoved() {
    Notify([this](TableObserver& o) { o.CurrentRowChanged(*this, FCursor); });
}

void ChangeLogTable::AddObserver(TableObserver* observer) { FObservers.push_back(observer); }

void ChangeLogTable::RemoveObserver(TableObserver* observer) {
    FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), observer), FObservers.end());
}

void ChangeLogTable::EnableControls() {
    // Does nothing when the table is not disabled. Nested disables are counted, so only the call
    // that brings the count back to zero sends the held-back notices.
    if (FDisabled == 0 || --FDisabled > 0) return;
    const bool reset = std::exchange(FResetPending, false);
    const bool suppressed = std::exchange(FSuppressed, false);
    if (reset) Notify([this](TableObserver& o) { o.Reset(*this); });
    if (reset || suppressed) {
        // A reset or any suppressed notice can mean the cursor and state changed unseen, so both
        // are sent once.
        CursorMoved();
        Notify([this](TableObserver& o) { o.StateChanged(*this); });
    }
}

ChangeLogTable::Row ChangeLogTable::NewRow() const {
    Row row;
    row.reserve(FFields.size());
    for (const FieldDef& f : FFields) row.push_back(f.Default);
    Calculate(row);
    return row;
}

void ChangeLogTable::Calculate(Row& row) const {
    if (!FOnCalcFields) return;
    for (size_t i = 0; i < FFields.size(); ++i) {
        // Calculated cells are cleared before the handler runs, so it never sees values left from
        // a previous calculation. Without a handler the row is left untouched.
        if (FFields[i].Calculated) row[i] = std::monostate{};
    }
    FOnCalcFields(row);
}

void ChangeLogTable::RefreshCalculated() {
    if (FRows.empty() || !FOnCalcFields) return;
    const bool sortedByCalculated = FSortField >= 0 && Field(FSortField).Calculated;
    WillChange();
    // A change to the sort field can reorder every row, so observers get a full reset instead of a
    // range change.
    if (sortedByCalculated) Notify([this](TableObserver& o) { o.AboutToReset(*this); });
    for (Record& r : FRows) Calculate(r.values);
    if (sortedByCalculated) {
        Resort();
        Notify([this](TableObserver& o) { o.Reset(*this); });
    } else {
        Notify([this](TableObserver& o) { o.RowsChanged(*this, 0, FRows.size() - 1); });
    }
}

void ChangeLogTable::AddRow(size_t position) {
    WillChange();
    Notify([&](TableObserver& o) { o.RowsAboutToBeInserted(*this, position, position); });
    // Each new row gets a fresh id from FNextId. The log and RevertChanges find rows by this id,
    // because positions shift.
    FRows.insert(FRows.begin() + static_cast<std::ptrdiff_t>(position), {FNextId++, NewRow()});
    Notify([&](TableObserver& o) { o.RowsInserted(*this, position, position); });
}

void ChangeLogTable::RemoveRow(size_t position) {
    WillChange();
    Notify([&](TableObserver& o) { o.RowsAboutToBeRemoved(*this, position, position); });
    FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(position));
    Notify([&](TableObserver& o) { o.RowsRemoved(*this, position, position); });
    // Keeps the cursor on the last row after removing the final one, and at 0 when the table is
    // left empty.
    if (FCursor >= FRows.size() && !FRows.empty()) FCursor = FRows.size() - 1;
    if (FRows.empty()) FCursor = 0;
}

size_t ChangeLogTable::PositionOf(unsigned long long id) const {
    for (size_t i = 0; i < FRows.size(); ++i) {
        if (FRows[i].id == id) return i;
    }
    // The row count stands for "not found". Callers test for it or clamp with it.
    return FRows.size();
}

void ChangeLogTable::MoveTo(size_t row) {
    CheckBrowseMode();
    // Positions past the end are clamped to FRows.size(), one past the last row. CheckBrowseMode
    // may post a pending edit, and that can throw before the cursor moves.
    const size_t target = std::min(row, FRows.size());
    if (target == FCursor) return;
    FCursor = target;
    CursorMoved();
}

std::optional<size_t> ChangeLogTable::Find(
    const std::vector<std::pair<int, std::string_view>>& criteria) const {
    for (size_t r = 0; r < FRows.size(); ++r) {
        bool all = true;
        for (size_t k = 0; k < criteria.size() && all; ++k) {
            // Each criterion pairs a field index with a text, compared ignoring case. A cell
            // without text compares as "", and an empty criteria list matches the first row.
            all = SameTextIgnoringCase(Text(r, criteria[k].first), criteria[k].second);
        }
        if (all) return r;
    }
    return std::nullopt;
}

bool ChangeLogTable::Locate(const std::vector<std::pair<int, std::string_view>>& criteria) {
    const auto row = Find(criteria);
    if (row) MoveTo(*row);
    return row.has_value();
}

void ChangeLogTable::CheckBrowseMode() {
    if (FState != State::Browse) Post();
}

void ChangeLogTable::Append() {
    CheckBrowseMode();
    AddRow(FRows.size());
    FCursor = FRows.size() - 1;
    FState = State::Insert;
    CursorMoved();
    Notify([this](TableObserver& o) { o.StateChanged(*this); });
}

void ChangeLogTable::Insert() {
    CheckBrowseMode();
    const size_t position = std::min(FCursor, FRows.size());
    AddRow(position);
    FCursor = position;
    FState = State::Insert;
    CursorMoved();
    Notify([this](TableObserver& o) { o.StateChanged(*this); });
}

void ChangeLogTable::Edit() {
    if (FState != State::Browse) return;
    // On an empty table, Edit starts an appended row instead.
    if (FRows.empty()) return Append();
    if (Eof()) throw Exception(FName + ": there is no current row to edit");
    // The values before the edit are kept for Cancel and for the Modified log entry.
    FEditOld = FRows[FCursor].values;
    FState = State::Edit;
    Notify([this](TableObserver& o) { o.StateChanged(*this); });
}

void ChangeLogTable::CheckEditing(int field) const {
    const FieldDef& f = Field(field);
    if (FState == State::Browse) throw Exception(FName + ": not in edit or insert mode");
    if (f.Calculated || ReadOnly(field)) {
        throw Exception("Field '" + f.Name + "' cannot be modified");
    }
}

void ChangeLogTable::SetValue(int field, Cell value) {
    CheckEditing(field);
    const FieldDef& f = Field(field);
    if (auto* d = std::get_if<double>(&value)) {
        if (f.Type == FieldType::Text) {
            throw Exception("Field '" + f.Name + "' takes a text, not a number");
        }
        // Integers are rounded half away from zero, so 2.5 becomes 3. Booleans become 0 or 1. An
        // unset cell is accepted for a field of any type.
        if (f.Type == FieldType::Integer) *d = std::round(*d);
        if (f.Type == FieldType::Boolean) *d = *d != 0 ? 1 : 0;
    } else if (std::holds_alternative<std::string>(value) && f.Type != FieldType::Text) {
        throw Exception("Field '" + f.Name + "' takes a number, not a text");
    }
    WillChange();
    FRows[FCursor].values[static_cast<size_t>(field)] = std::move(value);
    Notify([this](TableObserver& o) { o.RowsChanged(*this, FCursor, FCursor); });
}

size_t ChangeLogTable::SortedPosition(const Row& values, size_t except) const {
    const size_t c = static_cast<size_t>(FSortField);
    // Searches the n-1 other rows for the first one whose sort cell is greater. Indexes at or
    // after except skip the edited row. For the values 1,3,5,7 with row 0 changed to 6, low ends
    // at 2, after 5 and before 7.
    size_t low = 0, high = FRows.size() - 1;  // positions among the other rows
    while (low < high) {
        const size_t mid = (low + high) / 2;
        const Row& other = FRows[mid < except ? mid : mid + 1].values;
        if (LessCell(values[c], other[c])) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return low;
}

void ChangeLogTable::Post() {
    if (FState == State::Browse) return;
    Record& record = FRows[FCursor];
    for (size_t i = 0; i < FFields.size(); ++i) {
        if (FFields[i].Required && std::holds_alternative<std::monostate>(record.values[i])) {
            throw Exception("Field '" + FFields[i].Name + "' must have a value");
        }
    }
    WillChange();
    Calculate(record.values);
    // A new row is always checked for its sorted place. An edited row is checked only when its
    // sort cell changed.
    bool moves = FState == State::Insert;
    if (FState == State::Insert) {
        FLog.push_back({LogEntry::Inserted, record.id, FCursor, {}});
    } else {
        const auto sort = static_cast<size_t>(FSortField);
        moves = FSortField >= 0 && record.values[sort] != FEditOld[sort];
        bool changed = false;
        for (size_t i = 0; i < FFields.size() && !changed; ++i) {
            // Changes in calculated fields alone are not logged, because Calculate rebuilds them
            // on revert.
            changed = !FFields[i].Calculated && record.values[i] != FEditOld[i];
        }
        if (changed) FLog.push_back({LogEntry::Modified, record.id, FCursor, std::move(FEditOld)});
    }
    FEditOld.clear();
    FState = State::Browse;
    Notify([this](TableObserver& o) { o.RowsChanged(*this, FCursor, FCursor); });
    if (moves && FSortField >= 0) {
        const size_t from = FCursor;
        const size_t to = SortedPosition(FRows[from].values, from);
        if (to != from) {
            Notify([&](TableObserver& o) { o.RowAboutToBeMoved(*this, from, to); });
            if (to > from) {
                // Rotates the row forward to to, shifting the rows between back by one. The else
                // branch rotates it backward.
                std::rotate(FRows.begin() + static_cast<std::ptrdiff_t>(from),
                            FRows.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                            FRows.begin() + static_cast<std::ptrdiff_t>(to) + 1);
            } else {
                std::rotate(FRows.begin() + static_cast<std::ptrdiff_t>(to),
                            FRows.begin() + static_cast<std::ptrdiff_t>(from),
                            FRows.begin() + static_cast<std::ptrdiff_t>(from) + 1);
            }
            FCursor = to;
            Notify([&](TableObserver& o) { o.RowMoved(*this, from, to); });
            CursorMoved();
        }
    }
    Notify([this](TableObserver& o) { o.StateChanged(*this); });
}

void ChangeLogTable::Cancel() {
    if (FState == State::Browse) return;
    const State state = std::exchange(FState, State::Browse);
    if (state == State::Insert) {
        // Cancelling an insert removes the row that Append or Insert added. Nothing was logged for
        // it, because only Post logs.
        RemoveRow(FCursor);
        CursorMoved();
    } else {
        WillChange();
        FRows[FCursor].values = std::move(FEditOld);
        Notify([this](TableObserver& o) { o.RowsChanged(*this, FCursor, FCursor); });
    }
    FEditOld.clear();
    Notify([this](TableObserver& o) { o.StateChanged(*this); });
}

void ChangeLogTable::Delete() {
    // A row still being inserted was never posted, so deleting it is the same as cancelling it.
    if (FState == State::Insert) return Cancel();
    Cancel();
    if (Eof()) throw Exception(FName + ": there is no current row to delete");
    // The values and position are logged so that RevertChanges can put the row back where it was.
    FLog.push_back({LogEntry::Deleted, FRows[FCursor].id, FCursor, FRows[FCursor].values});
    RemoveRow(FCursor);
    CursorMoved();
    Notify([this](TableObserver& o) { o.StateChanged(*this); });
}

void ChangeLogTable::SetCell(size_t row, int field, Cell value) {
    MoveTo(row);
    Edit();
    // Makes a one-cell change in a single call. If the value or Post fails, the edit is cancelled
    // and the row is left as it was before the error is rethrown.
    try {
        SetValue(field, std::move(value));
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

void ChangeLogTable::Empty() { (void)TakeContent(); }

// Hands over rows, log, cursor and edit state together, and leaves an empty table in Browse mode.
// RestoreContent puts such a content back, with one reset for observers.
ChangeLogTable::Content ChangeLogTable::TakeContent() {
    WillChange();
    Notify([this](TableObserver& o) { o.AboutToReset(*this); });
    Content content;
    content.rows = std::exchange(FRows, {});
    content.log = std::exchange(FLog, {});
    content.cursor = std::exchange(FCursor, 0);
    content.state = std::exchange(FState, State::Browse);
    content.editOld = std::exchange(FEditOld, {});
    Notify([this](TableObserver& o) { o.Reset(*this); });
    CursorMoved();
    Notify([this](TableObserver& o) { o.StateChanged(*this); });
    return content;
}

void ChangeLogTable::RestoreContent(Content&& content) {
    WillChange();
    Notify([this](TableObserver& o) { o.AboutToReset(*this); });
    FRows = std::move(content.rows);
    FLog = std::move(content.log);
    FCursor = content.cursor;
    FState = content.state;
    FEditOld = std::move(content.editOld);
    Notify([this](TableObserver& o) { o.Reset(*this); });
    CursorMoved();
    Notify([this](TableObserver& o) { o.StateChanged(*this); });
}

void ChangeLogTable::AcceptChanges() {
    CheckBrowseMode();
    FLog.clear();
    Notify([this](TableObserver& o) { o.StateChanged(*this); });
}

void ChangeLogTable::RevertChanges() {
    Cancel();
    if (FLog.empty()) return;
    // The current row is remembered by id, because undoing the log shifts positions. 0 is used
    // when the cursor is at the end.
    const unsigned long long current = Eof() ? 0 : FRows[FCursor].id;
    WillChange();
    Notify([this](TableObserver& o) { o.AboutToReset(*this); });
    // Walks the log from the newest entry back, so each entry is undone against the rows as they
    // stood right after it was made.
    for (auto entry = FLog.rbegin(); entry != FLog.rend(); ++entry) {
        const size_t at = PositionOf(entry->id);
        switch (entry->kind) {
            case LogEntry::Inserted:
                FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case LogEntry::Deleted:
                FRows.insert(FRows.begin() + static_cast<std::ptrdiff_t>(
                                                 std::min(entry->position, FRows.size())),
                             {entry->id, std::move(entry->old)});
                break;
            case LogEntry::Modified:
                FRows[at].values = std::move(entry->old);
                break;
        }
    }
    FLog.clear();
    // Restored rows get their calculated fields rebuilt and are re-sorted, since the log keeps
    // neither the order nor fresh calculated values.
    for (Record& r : FRows) Calculate(r.values);
    Resort();
    const size_t at = PositionOf(current);
    // The cursor returns to the row that was current. If that row was removed by the revert, it is
    // clamped to the last row.
    FCursor = at < FRows.size() ? at : std::min(FCursor, FRows.empty() ? 0 : FRows.size() - 1);
    Notify([this](TableObserver& o) { o.Reset(*this); });
    CursorMoved();
    Notify([this](TableObserver& o) { o.StateChanged(*this); });
}

void ChangeLogTable::Resort() {
    if (FSortField < 0) return;
    const size_t c = static_cast<size_t>(FSortField);
    // The sort is stable, so rows with equal sort cells keep their relative order.
    std::stable_sort(FRows.begin(), FRows.end(), [c](const Record& a, const Record& b) {
        return LessCell(a.values[c], b.values[c]);
    });
}

void ChangeLogTable::SortBy(int field) {
    CheckBrowseMode();
    // A negative field turns sorting off and leaves the rows in their current order. Indexes past
    // the last field throw.
    if (field >= FieldCount())
        throw Exception(FName + ": there is no field " + std::to_string(field));
    FSortField = field;
    if (field >= 0) {
        const unsigned long long current = Eof() ? 0 : FRows[FCursor].id;
        WillChange();
        Notify([this](TableObserver& o) { o.AboutToReset(*this); });
        Resort();
        // The cursor stays on the same row by id. If it was at the end, PositionOf misses and the
        // cursor stays at the end.
        FCursor = std::min(PositionOf(current), FRows.size());
        Notify([this](TableObserver& o) { o.Reset(*this); });
        CursorMoved();
    }
    Notify([this](TableObserver& o) { o.StateChanged(*this); });
}

}  // namespace qvr
