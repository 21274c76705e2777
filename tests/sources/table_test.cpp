/*
 * Checks how DataTable cuts cells to their columns' widths and encodings, that it refuses rows
 * until SetReadOnly(false), and how Less, SortBy, the cursor and Locate handle letter case, empty
 * names and ties.
 */
#include "sources/table.h"

#include <gtest/gtest.h>

#include "engine/errors.h"

namespace qvr {
namespace {

DataTable MakeTable() {
    // In the tests below Body keeps all ten characters of "kept whole" even though its width is 3,
    // while Name is cut to 5 characters and Code to 4.
    return DataTable({{"Name", ColumnType::WideText, 5, "", 5, false, false},
                      {"Code", ColumnType::Text8, 4, "Code label", 4, true, false},
                      {"When", ColumnType::DateTime, 0, "", 10, false, false},
                      {"Body", ColumnType::WideText, 3, "", 0, false, true}});
}

TEST(DataTable, CellsFitTheirColumns) {
    DataTable t = MakeTable();
    DataTable::Row row = t.NewRow();
    t.Set(row, "name", std::string("Ærøskøbing"));  // column names ignore letter case
    t.Set(row, "Code", std::string("€Ωabc"));
    t.Set(row, "Body", std::string("kept whole"));
    // Setting an unknown column is skipped and does not throw.
    t.Set(row, "Missing", std::string("skipped"));
    t.Set(row, "When", 45458.5);
    // Set works on a row that is not yet in the table; only Append needs the table writable.
    t.SetReadOnly(false);
    t.Append(row);
    EXPECT_EQ(t.Text(0, 0), "Ærøsk") << "five characters, not bytes";
    EXPECT_EQ(t.Text(0, 1), "€?ab") << "8-bit text: no Omega in the code page";
    EXPECT_EQ(t.Text(0, 3), "kept whole");
    EXPECT_EQ(std::get<double>(t.Value(0, 2)), 45458.5);
    // A date cell has no text, and its value is read as a double.
    EXPECT_EQ(t.Text(0, 2), "") << "not a text cell";
    EXPECT_EQ(t.Columns()[1].Label(), "Code label");
    // A column without a label shows its name.
    EXPECT_EQ(t.Columns()[0].Label(), "Name");
    EXPECT_EQ(t.ColumnIndex("nope"), -1);
}

TEST(DataTable, ReadOnlyUnlessLoading) {
    DataTable t = MakeTable();
    EXPECT_TRUE(t.ReadOnly());
    // The refused Append leaves the table empty.
    EXPECT_THROW(t.Append(t.NewRow()), Exception);
    EXPECT_EQ(t.RowCount(), 0u);
}

TEST(DataTable, OrderingCursorAndLookup) {
    DataTable t = MakeTable();
    t.SetReadOnly(false);
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"delta", "A1"}, {"Bravo", "B2"}, {"alpha", "C3"}, {"bravo", "D4"}, {"", "E5"}};
    for (const auto& [name, code] : rows) {
        DataTable::Row row = t.NewRow();
        if (*name) t.Set(row, "Name", std::string(name));
        t.Set(row, "Code", std::string(code));
        t.Append(row);
    }
    // The order a view sorts by without moving the rows is SortBy's.
    const int name = t.ColumnIndex("Name");
    // Rows are indices in insertion order: row 4 (empty) sorts before row 2 (alpha), and row 2
    // before row 1 (Bravo).
    EXPECT_TRUE(t.Less(4, 2, name)) << "empty first";
    EXPECT_TRUE(t.Less(2, 1, name));
    EXPECT_FALSE(t.Less(1, 3, name) || t.Less(3, 1, name)) << "letter case ignored";
    t.SortBy("Name");
    std::vector<std::string> codes;
    for (t.First(); !t.Eof(); t.Next()) codes.push_back(t.Text(t.RecNo(), 1));
    EXPECT_EQ(codes, (std::vector<std::string>{"E5", "C3", "B2", "D4", "A1"}))
        << "empty first, letter case ignored, equal names keep their order";
    EXPECT_THROW(t.SortBy("Nope"), Exception);

    // Positions count in sorted order, E5 0, C3 1, B2 2, D4 3, and matching ignores case, so D4 is
    // found at 3 and the first bravo, B2, at 2.
    EXPECT_EQ(t.Locate({{"Name", "BRAVO"}, {"Code", "d4"}}), 3u);
    EXPECT_EQ(t.Locate({{"Name", "bravo"}}), 2u) << "the first match";
    EXPECT_FALSE(t.Locate({{"Name", "bravo"}, {"Code", "A1"}}));
    // Moving past the last row leaves the cursor at Eof.
    t.MoveTo(99);
    EXPECT_TRUE(t.Eof());
    // Clear also leaves an empty table at Eof.
    t.Clear();
    EXPECT_EQ(t.RowCount(), 0u);
    EXPECT_TRUE(t.Eof());
}

}  // namespace
}  // namespace qvr
