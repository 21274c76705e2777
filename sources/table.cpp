/*
 * Holds a grid of typed cells under named columns and gives access to it by row position and
 * column index. Cells are filled in a row from NewRow through Set, which fits texts to the column,
 * and the row is then added with Append, which is refused while the table is read-only. SortBy
 * reorders the stored rows and Less compares two rows in the same order without moving them; both
 * use LessCell. Locate searches by several column texts, and a cursor over the row positions goes
 * back to 0 on Clear and on SortBy.
 */
#include "sources/table.h"

#include <algorithm>

#include "engine/errors.h"
#include "engine/letter_case.h"
#include "engine/text.h"
#include "sources/encoding.h"

namespace qvr {
namespace {

// Text hands this out for non-text cells, so the reference it returns stays valid whatever happens
// to the rows.
const std::string kNoText;

// Orders by kind first, using the variant's index: empty (0) before text (1) before number (2).
// Once both kinds are equal, std::get on b cannot throw. Two empty cells give false both ways, so
// stable_sort keeps their order.
bool LessCell(const Cell& a, const Cell& b) {
    if (a.index() != b.index()) return a.index() < b.index();
    if (const auto* s = std::get_if<std::string>(&a))
        return LessIgnoringCase(*s, std::get<std::string>(b));
    if (const auto* d = std::get_if<double>(&a)) return *d < std::get<double>(b);
    return false;
}

}  // namespace

DataTable::DataTable(std::vector<Column> columns) : columns_(std::move(columns)) {}

// Linear scan, so on duplicate names the first column wins. Any name that is not found gives -1,
// which callers must check before using it as an index.
int DataTable::ColumnIndex(std::string_view name) const {
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (SameText(columns_[i].Name, name)) return static_cast<int>(i);
    }
    return -1;
}

const Cell& DataTable::Value(size_t row, int column) const {
    // Both lookups use at(), so a row or column out of range throws std::out_of_range; a column of
    // -1 becomes a huge size_t and throws too.
    return rows_.at(row).at(static_cast<size_t>(column));
}

const std::string& DataTable::Text(size_t row, int column) const {
    const auto* s = std::get_if<std::string>(&Value(row, column));
    return s ? *s : kNoText;
}

// The cursor is reset because its position would no longer name a row.
void DataTable::Clear() {
    rows_.clear();
    cursor_ = 0;
}

void DataTable::Set(Row& row, std::string_view column, Cell value) const {
    const int index = ColumnIndex(column);
    // An unknown name gives -1 and is skipped quietly, unlike SortBy and Locate, which throw.
    if (index >= 0) Set(row, index, std::move(value));
}

void DataTable::Set(Row& row, int column, Cell value) const {
    // The at() lookups throw on a bad column index or on a row shorter than the column list.
    const Column& c = columns_.at(static_cast<size_t>(column));
    if (auto* s = std::get_if<std::string>(&value)) {
        // Most texts are plain ASCII and short: they are kept as they are, not copied.
        const bool ascii = std::all_of(
            s->begin(), s->end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
        // This step runs only for 8-bit columns with at least one byte of 0x80 or more.
        if (c.Type == ColumnType::Text8 && !ascii) *s = FitToCodePage(*s);
        // The test compares the byte count with Size, which counts characters. A text whose byte
        // length is within Size is therefore never cut. For example, with Size 8 a 10-character
        // ASCII text is cut to 8.
        if (!c.KeepWhole && c.Size > 0 && s->size() > static_cast<size_t>(c.Size)) {
            *s = CutToCharacters(*s, static_cast<size_t>(c.Size));
        }
    }
    row.at(static_cast<size_t>(column)) = std::move(value);
}

void DataTable::Append(Row row) {
    // readOnly_ starts true, so SetReadOnly(false) must come before any Append.
    if (readOnly_) throw Exception("The table is read-only");
    // A row of the wrong length is padded with empty cells or trimmed to the column count.
    row.resize(columns_.size());
    rows_.push_back(std::move(row));
}

void DataTable::SortBy(std::string_view column) {
    const int index = ColumnIndex(column);
    if (index < 0) throw Exception("The table has no column \"" + std::string(column) + "\"");
    const size_t c = static_cast<size_t>(index);
    std::stable_sort(rows_.begin(), rows_.end(),
                     [c](const Row& a, const Row& b) { return LessCell(a[c], b[c]); });
    // Positions now name other rows, so the cursor goes back to the first row.
    cursor_ = 0;
}

bool DataTable::Less(size_t a, size_t b, int column) const {
    return LessCell(Value(a, column), Value(b, column));
}

std::optional<size_t> DataTable::Locate(
    const std::vector<std::pair<std::string, std::string>>& criteria) const {
    // Every name is resolved before any row is read, so an unknown column throws even when the
    // table is empty.
    std::vector<int> indexes;
    for (const auto& [name, text] : criteria) {
        const int index = ColumnIndex(name);
        if (index < 0) throw Exception("The table has no column \"" + name + "\"");
        indexes.push_back(index);
    }
    for (size_t r = 0; r < rows_.size(); ++r) {
        bool all = true;
        for (size_t k = 0; k < criteria.size() && all; ++k) {
            // A non-text cell reads as the empty text here, so it can match only an empty
            // criterion. The loop stops at the first pair that differs.
            all = SameText(Text(r, indexes[k]), criteria[k].second);
        }
        // With no criteria, `all` stays true, so row 0 is returned whenever the table has rows.
        if (all) return r;
    }
    return std::nullopt;
}

size_t DataTable::MemoryUsage() const {
    // Capacities are counted rather than sizes, so the result includes reserved space.
    size_t bytes = rows_.capacity() * sizeof(Row);
    for (const Row& row : rows_) {
        bytes += row.capacity() * sizeof(Cell);
        for (const Cell& cell : row) {
            if (const auto* s = std::get_if<std::string>(&cell)) {
                // A string of capacity 15 or less is counted only as part of its cell's sizeof; a
                // longer one adds its buffer plus the terminator byte.
                if (s->capacity() > 15) bytes += s->capacity() + 1;
            }
        }
    }
    return bytes;
}

}  // namespace qvr
