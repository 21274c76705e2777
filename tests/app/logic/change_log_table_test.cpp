/*
 * Tests ChangeLogTable, an in-memory table with a cursor, Browse, Insert and Edit states, and a
 * change log. AcceptChanges clears the log and RevertChanges undoes it. The fixture's fields are a
 * name, a required number with a default, a number filled in by the calc callback at post, and a
 * read-only note. The tests cover the modified flag, undoing mixed changes, Cancel, refused
 * values, search that ignores case, stable sorting that keeps posted rows in place, and the
 * notifications an item model needs. They also cover pausing those notifications into one reset,
 * taking content out and putting it back, and formatted texts.
 */
#include "app/logic/change_log_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/errors.h"
#include "sources/table.h"
#include "tests/support/error_of.h"

namespace qvr {
namespace {

// Field indexes, in the order the fixture declares the fields.
enum : int { Name, Points, Double, Note };

// A small table: a name, a required number, its calculated double, and a read-only note.
class ChangeLogTableTest : public ::testing::Test {
protected:
    // Points has the default 0.0, which a new row takes. The tests show that Points refuses to
    // post while unset and that Double refuses direct writes.
    ChangeLogTableTest()
        : table("Crew", {{"Name", FieldType::Text},
                         {"Points", FieldType::Float, 0, true, false, 0.0},
                         {"Double", FieldType::Float, 0, false, true},
                         {"Note", FieldType::Text}}) {
        // This runs at post and sets Double to twice Points whenever Points holds a number. An
        // unset Points leaves Double as it is.
        table.SetOnCalcFields([](ChangeLogTable::Row& row) {
            if (const auto* p = std::get_if<double>(&row[Points])) row[Double] = *p * 2;
        });
        table.SetReadOnly(Note, true);
    }

    // Appends a row in Insert state, fills in two fields and posts it. When a sort field is set,
    // posting moves the row to its sorted place.
    void Add(const std::string& name, double points) {
        table.Append();
        table.SetValue(Name, name);
        table.SetValue(Points, points);
        table.Post();
    }

    // Reads the names in current row order through Text, so an unset name reads as an empty
    // string.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (size_t r = 0; r < table.RowCount(); ++r) names.push_back(table.Text(r, Name));
        return names;
    }

    ChangeLogTable table;
};

TEST_F(ChangeLogTableTest, ModifiedFollowsEditsUntilAcceptedOrReverted) {
    EXPECT_FALSE(table.Modified());
    table.Append();
    EXPECT_TRUE(table.Modified()) << "a row being inserted";
    table.SetValue(Name, std::string("Ann"));
    table.Post();
    EXPECT_TRUE(table.Modified());
    EXPECT_EQ(table.ChangeCount(), 1u);
    EXPECT_EQ(table.Number(0, Points), 0.0) << "the field's default";
    table.AcceptChanges();
    EXPECT_FALSE(table.Modified());

    table.Edit();
    EXPECT_TRUE(table.Modified()) << "a row being edited";
    table.Post();
    EXPECT_FALSE(table.Modified()) << "posting an unchanged row logs nothing";

    // SetCell edits and posts in one step, which runs the calculation.
    table.SetCell(0, Points, 7.0);
    EXPECT_EQ(table.Number(0, Double), 14.0) << "calculated at post";
    EXPECT_TRUE(table.Modified());
    // RevertChanges goes back to the state at the last AcceptChanges, including the calculated
    // field.
    table.RevertChanges();
    EXPECT_FALSE(table.Modified());
    EXPECT_EQ(table.Number(0, Points), 0.0);
    EXPECT_EQ(table.Number(0, Double), 0.0);
}

TEST_F(ChangeLogTableTest, RevertUndoesInsertsEditsAndDeletesInOrder) {
    Add("Ann", 1);
    Add("Bob", 2);
    Add("Cy", 3);
    table.AcceptChanges();

    // Deleting Bob leaves Ann and Cy, and Dee is appended after them. Row 0 then becomes Anna with
    // 10 points. Insert at the cursor puts Eve before Cy, and deleting Anna leaves Eve, Cy and
    // Dee.
    table.MoveTo(1);
    table.Delete();
    Add("Dee", 4);
    table.SetCell(0, Points, 10.0);
    table.SetCell(0, Name, std::string("Anna"));
    table.MoveTo(1);
    table.Insert();
    table.SetValue(Name, std::string("Eve"));
    table.Post();
    table.MoveTo(0);
    table.Delete();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Eve", "Cy", "Dee"}));

    // Reverting undoes every one of those steps, restoring Bob, Ann's name and points, and her
    // calculated 2.0.
    table.RevertChanges();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
    EXPECT_EQ(table.Number(0, Points), 1.0);
    EXPECT_EQ(table.Number(0, Double), 2.0);
    EXPECT_FALSE(table.Modified());
}

TEST_F(ChangeLogTableTest, CancelDropsTheEditOrTheNewRow) {
    Add("Ann", 1);
    table.Edit();
    table.SetValue(Points, 5.0);
    EXPECT_EQ(table.Number(0, Points), 5.0) << "shown while edited";
    // Cancel drops the value that was never posted, and the posted 1.0 comes back.
    table.Cancel();
    EXPECT_EQ(table.Number(0, Points), 1.0);
    table.Append();
    EXPECT_EQ(table.RowCount(), 2u);
    // Cancel on an appended row removes the row and puts the cursor back on row 0 in Browse state.
    table.Cancel();
    EXPECT_EQ(table.RowCount(), 1u);
    EXPECT_EQ(table.RecNo(), 0u);
    EXPECT_EQ(table.GetState(), ChangeLogTable::State::Browse);
}

TEST_F(ChangeLogTableTest, RefusesWhatCannotBeStored) {
    table.Append();
    // std::monostate stands for an unset cell.
    table.SetValue(Points, std::monostate{});
    EXPECT_EQ(testing::ErrorOf([&] { table.Post(); }),
              "Exception: Field 'Points' must have a value")
        << "a required field unset";
    EXPECT_EQ(table.GetState(), ChangeLogTable::State::Insert) << "the row stays being inserted";
    table.SetValue(Points, 1.0);
    table.Post();

    // Each case hits a different refusal: a read-only field, the calculated field, and a text
    // given to a number field.
    const struct {
        int field;
        Cell value;
        const char* message;
    } refused[] = {
        {Note, std::string("x"), "Field 'Note' cannot be modified"},
        {Double, 3.0, "Field 'Double' cannot be modified"},
        {Points, std::string("3"), "Field 'Points' takes a number, not a text"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(testing::ErrorOf([&] { table.SetCell(0, c.field, c.value); }),
                  std::string("Exception: ") + c.message);
        EXPECT_EQ(table.GetState(), ChangeLogTable::State::Browse) << "SetCell leaves no edit";
    }
    // SetValue needs the Insert or Edit state, and every refused SetCell leaves the table
    // browsing.
    EXPECT_THROW(table.SetValue(Name, std::string("x")), Exception) << "not being edited";
    // FieldByName ignores case and throws on an unknown name.
    EXPECT_EQ(table.FieldByName("points"), Points);
    EXPECT_THROW(table.FieldByName("Score"), Exception);
}

TEST_F(ChangeLogTableTest, FindsBySeveralFieldsIgnoringCase) {
    Add("Öresund", 1);
    Add("Ann", 2);
    table.SetCell(1, Name, std::string("Ann"));
    // The note is made writable only so these rows can be given notes.
    table.SetReadOnly(Note, false);
    table.SetCell(0, Note, std::string("Skipper"));
    table.SetCell(1, Note, std::string("Crew"));

    // Find needs every pair to match, and it ignores case for letters such as Ö too. A name that
    // matches with a note that does not finds no row.
    EXPECT_EQ(table.Find({{Name, "ÖRESUND"}, {Note, "skipper"}}), 0u);
    EXPECT_EQ(table.Find({{Name, "ann"}, {Note, "CREW"}}), 1u);
    EXPECT_EQ(table.Find({{Name, "ann"}, {Note, "skipper"}}), std::nullopt);
    // Locate does what Find does, and also moves the cursor when it finds a row.
    EXPECT_TRUE(table.Locate({{Name, "ANN"}}));
    EXPECT_EQ(table.RecNo(), 1u);
    EXPECT_FALSE(table.Locate({{Name, "Bob"}}));
    EXPECT_EQ(table.RecNo(), 1u) << "not found: the cursor stays";
}

TEST_F(ChangeLogTableTest, SortIsStableAndKeepsPostedRowsInPlace) {
    Add("c", 2);
    Add("a", 1);
    Add("B", 2);
    table.Append();  // no points yet: unset comes first
    table.SetValue(Name, std::string("d"));
    table.SetValue(Points, std::monostate{});
    // Cancel drops the appended row, so it never takes part in the sort.
    table.Cancel();
    table.MoveTo(0);
    // The rows c(2), a(1), B(2) sort to a, c, B. The cursor was on c at row 0, and it follows c to
    // row 1.
    table.SortBy(Points);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "B"})) << "equal rows keep their order";
    EXPECT_EQ(table.RecNo(), 1u) << "the cursor stays on its row";
    EXPECT_EQ(table.SortField(), Points);

    table.SetCell(0, Points, 5.0);  // "a" moves to the end
    EXPECT_EQ(Names(), (std::vector<std::string>{"c", "B", "a"}));
    EXPECT_EQ(table.RecNo(), 2u) << "the cursor follows the row";
    // Posting puts a row in its sorted place, so 0 points puts e first.
    Add("e", 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"e", "c", "B", "a"}));

    table.SortBy(Name);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "B", "c", "e"})) << "texts ignore case";
    Add("", 3);
    // Once its name is unset, the row sorts after every set name.
    table.SetCell(table.RecNo(), Name, std::monostate{});
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "B", "c", "e", ""})) << "unset last";
    table.Delete();
    // Nothing in this test was accepted, so reverting removes every row.
    table.RevertChanges();
    EXPECT_EQ(Names(), (std::vector<std::string>{}));
}

TEST_F(ChangeLogTableTest, NamesSortAsInTheCertificateBrowser) {
    // Byte order would put "Örn" (Ö is C3 96) before "öresund" (ö is C3 B6); folded, the second
    // letters decide.
    const std::vector<std::string> names = {"Örn", "Zeus", "öresund", "Öresund", "alpha", "Ärø"};
    DataTable browsed({{"Name", ColumnType::WideText, 40, "", 20, false, false}});
    browsed.SetReadOnly(false);
    for (const std::string& name : names) {
        Add(name, 0);
        DataTable::Row row = browsed.NewRow();
        browsed.Set(row, 0, name);
        browsed.Append(row);
    }
    // Both tables sort the same six names. Marked capitals come after Z here, but ö and Ö compare
    // equal, so öresund and Öresund keep their insertion order. Their third letter puts both
    // before Örn.
    table.SortBy(Name);
    browsed.SortBy("Name");
    std::vector<std::string> browsedNames;
    for (size_t r = 0; r < browsed.RowCount(); ++r) browsedNames.push_back(browsed.Text(r, 0));
    const std::vector<std::string> expected = {"alpha", "Zeus", "Ärø", "öresund", "Öresund", "Örn"};
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(browsedNames, expected);
}

// Checks what a Qt item model relies on: every "about to" before its change and its partner
// after, with the row counts they imply; and records what was heard.
class Recorder : public TableObserver {
public:
    // The expected count is the current count plus the rows from first to last, and RowsInserted
    // checks it afterwards.
    void RowsAboutToBeInserted(const ChangeLogTable& t, size_t first, size_t last) override {
        expected = t.RowCount() + (last - first + 1);
        log.push_back("insert " + std::to_string(first));
    }
    void RowsInserted(const ChangeLogTable& t, size_t, size_t) override {
        EXPECT_EQ(t.RowCount(), expected);
    }
    // The expected count is the current count minus the rows from first to last, and RowsRemoved
    // checks it afterwards.
    void RowsAboutToBeRemoved(const ChangeLogTable& t, size_t first, size_t last) override {
        expected = t.RowCount() - (last - first + 1);
        log.push_back("remove " + std::to_string(first));
    }
    void RowsRemoved(const ChangeLogTable& t, size_t, size_t) override {
        EXPECT_EQ(t.RowCount(), expected);
    }
    void RowAboutToBeMoved(const ChangeLogTable&, size_t from, size_t to) override {
        log.push_back("move " + std::to_string(from) + ">" + std::to_string(to));
    }
    void RowsChanged(const ChangeLogTable&, size_t first, size_t last) override {
        log.push_back("changed " + std::to_string(first) + "-" + std::to_string(last));
    }
    // Resets may not nest: each AboutToReset needs its Reset before the next one.
    void AboutToReset(const ChangeLogTable&) override {
        EXPECT_FALSE(resetting);
        resetting = true;
        log.push_back("about to reset");
    }
    void Reset(const ChangeLogTable&) override {
        EXPECT_TRUE(resetting);
        resetting = false;
        log.push_back("reset");
    }
    void CurrentRowChanged(const ChangeLogTable&, size_t row) override {
        log.push_back("current " + std::to_string(row));
    }
    // State changes are only counted, which keeps them out of the log comparison.
    void StateChanged(const ChangeLogTable&) override { ++states; }

    std::vector<std::string> log;
    size_t expected = 0;
    bool resetting = false;
    int states = 0;
};

TEST_F(ChangeLogTableTest, ObserversHearEachChangeAsAnItemModelNeedsIt) {
    Recorder recorder;
    table.AddObserver(&recorder);
    Add("b", 2);
    Add("a", 1);
    table.SortBy(Points);
    table.SetCell(0, Points, 3.0);
    table.MoveTo(0);
    table.Delete();
    // Each Add is heard as an insert, a cursor move and three changes of that row. The sort resets
    // the model and the cursor follows a to row 0. Setting a to 3 changes it twice, moves it to
    // row 1 and moves the cursor after it. The delete is heard as a cursor move, a removal and the
    // new current row.
    EXPECT_EQ(recorder.log,
              (std::vector<std::string>{
                  "insert 0",       "current 0",   "changed 0-0", "changed 0-0",
                  "changed 0-0",  // Ann
                  "insert 1",       "current 1",   "changed 1-1", "changed 1-1",
                  "changed 1-1",                                                // Bob
                  "about to reset", "reset",       "current 0",                 // sort
                  "changed 0-0",    "changed 0-0", "move 0>1",    "current 1",  // edit
                  "current 0",      "remove 0",    "current 0"}));
    EXPECT_GT(recorder.states, 0);
    table.RemoveObserver(&recorder);
    Add("c", 1);
    EXPECT_EQ(recorder.log.size(), 20u) << "removed observers hear nothing";
}

TEST_F(ChangeLogTableTest, PausedObserversHearOneResetAfterwards) {
    Add("a", 1);
    Recorder recorder;
    table.AddObserver(&recorder);
    {
        // ControlsPause holds notifications back while it lives. Pauses nest, and only the end of
        // the outer pause reports.
        const ControlsPause pause(table);
        table.MoveTo(0);
        EXPECT_TRUE(recorder.log.empty()) << "moving changes no data";
        const ControlsPause nested(table);
        for (int i = 0; i < 100; ++i) Add("b", i);
        table.SetCell(0, Points, 9.0);
        EXPECT_EQ(recorder.log, std::vector<std::string>{"about to reset"})
            << "told before the first change, as a model must be";
    }
    // When the last pause ends, the held changes become one reset, followed by the cursor's row.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"about to reset", "reset", "current 0"}));

    recorder.log.clear();
    { const ControlsPause pause(table); }
    EXPECT_TRUE(recorder.log.empty()) << "nothing happened";
    table.RemoveObserver(&recorder);
}

TEST_F(ChangeLogTableTest, ContentTakenOutComesBackWhole) {
    Add("a", 1);
    table.AcceptChanges();
    Add("b", 2);
    // TakeContent removes the rows and their change log, leaving an empty, unmodified table.
    auto content = table.TakeContent();
    EXPECT_EQ(table.RowCount(), 0u);
    EXPECT_FALSE(table.Modified());
    // Rows added in the meantime are replaced by the restored content.
    Add("x", 9);
    table.RestoreContent(std::move(content));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    // The log comes back too: inserting b is the one change since a was accepted, so reverting
    // removes only b.
    EXPECT_EQ(table.ChangeCount(), 1u);
    table.RevertChanges();
    EXPECT_EQ(Names(), (std::vector<std::string>{"a"}));
}

TEST_F(ChangeLogTableTest, TextsFollowTheFieldsFormats) {
    // Each number field has two formats, one for display and one for editing.
    ChangeLogTable legs(
        "Legs", {{"Distance", FieldType::Float, 0, false, false, {}, "Distance", "##0.00", "#0.##"},
                 {"Course", FieldType::Float, 0, false, false, {}, "Course", "#0.0°", "#0.#"},
                 {"Start", FieldType::DateTime},
                 {"Flag", FieldType::Boolean}});
    legs.Append();
    legs.SetValue(0, 1234.5);
    legs.SetValue(1, 7.25);
    legs.SetValue(2, 45458.5);  // 15 June 2024, noon
    legs.SetValue(3, 5.0);
    legs.Post();
    const NumberSeparators comma{",", "."};
    // The display format gives two fixed decimals. The edit format drops trailing zeros and uses
    // the given separators, so 1234.5 reads 1234,5.
    EXPECT_EQ(legs.DisplayText(0, 0), "1234.50");
    EXPECT_EQ(legs.EditText(0, 0, comma), "1234,5");
    // 7.25 rounds to 7.3 in both formats, and only the display format adds the degree sign.
    EXPECT_EQ(legs.DisplayText(0, 1), "7.3°");
    EXPECT_EQ(legs.EditText(0, 1), "7.3");
    EXPECT_EQ(legs.DisplayText(0, 2), "15/06/2024 12:00:00");
    EXPECT_EQ(legs.Number(0, 3), 1.0) << "booleans are stored as 0 or 1";
    EXPECT_EQ(legs.DisplayText(0, 3), "True");
}

}  // namespace
}  // namespace qvr
