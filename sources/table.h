// An in-memory table of typed cells with named columns, the way the windows show certificate
// lists: rows appended while a load runs and read-only otherwise, ordering by one column, a
// cursor, and a lookup by several columns ignoring letter case. Plain C++, so that a thin Qt item
// model can show it later: rows and columns by index, cells as text or number.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qvr {

enum class ColumnType { WideText, Text8, DateTime };

struct Column {
    std::string Name;
    ColumnType Type = ColumnType::WideText;
    int Size = 0;              // characters; 0 for a date-time
    std::string DisplayLabel;  // empty: the column's name
    int DisplayWidth = 0;      // characters; 0 not shown in grids
    bool Centred = false;
    // A text longer than Size is cut to it, unless the column keeps its texts whole.
    bool KeepWhole = false;

    const std::string& Label() const { return DisplayLabel.empty() ? Name : DisplayLabel; }
};

// Empty, text (UTF-8) or a date-time / number.
using Cell = std::variant<std::monostate, std::string, double>;

class DataTable {
public:
    using Row = std::vector<Cell>;

    explicit DataTable(std::vector<Column> columns);

    const std::vector<Column>& Columns() const { return columns_; }
    // The index of a column, or -1 when the table has none of that name (letter case ignored).
    int ColumnIndex(std::string_view name) const;

    size_t RowCount() const { return rows_.size(); }
    const Row& RowAt(size_t row) const { return rows_.at(row); }
    const Cell& Value(size_t row, int column) const;
    // A text cell's text; empty for any other cell.
    const std::string& Text(size_t row, int column) const;

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }

    // Drops every row; the cursor goes to the start.
    void Clear();
    // A row of empty cells to fill with Set before Append.
    Row NewRow() const { return Row(columns_.size()); }
    // Sets a cell by column name, fitted to the column (texts cut to its size, 8-bit texts with
    // "?" for characters the code page lacks); a column the table lacks is skipped.
    void Set(Row& row, std::string_view column, Cell value) const;
    void Set(Row& row, int column, Cell value) const;
    // Raises when the table is read-only.
    void Append(Row row);

    // Orders the rows by one column, ascending, keeping the order of equal rows; texts compare
    // ignoring letter case ("Öresund" as "öresund", as the race editor orders them), empty cells
    // first.
    void SortBy(std::string_view column);
    // Whether row a comes before row b in SortBy's order of a column (by index), for views that
    // order the rows without moving them.
    bool Less(size_t a, size_t b, int column) const;

    // The cursor: a row position, RowCount() past the last row.
    void First() { cursor_ = 0; }
    void Next() {
        if (cursor_ < rows_.size()) ++cursor_;
    }
    bool Eof() const { return cursor_ >= rows_.size(); }
    size_t RecNo() const { return cursor_; }
    void MoveTo(size_t row) { cursor_ = std::min(row, rows_.size()); }

    // The first row whose cells equal every (column, text) pair ignoring letter case.
    std::optional<size_t> Locate(
        const std::vector<std::pair<std::string, std::string>>& criteria) const;

    // Bytes held by the cells, for measuring.
    size_t MemoryUsage() const;

private:
    std::vector<Column> columns_;
    std::vector<Row> rows_;
    size_t cursor_ = 0;
    bool readOnly_ = true;
};

}  // namespace qvr
