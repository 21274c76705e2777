#include "app/logic/edited_race.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "app/logic/race_texts.h"
#include "engine/atomic_file.h"
#include "engine/boat.h"
#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/race.h"
#include "tests/support/error_of.h"
#include "tests/support/files.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

const std::string kExamples = QVR_EXAMPLES_DIR;

// A copy of an example race in the test's own folder.
std::string CopyOfExample(const std::string& name) {
    const std::string path = TempPath(name);
    std::filesystem::copy_file(kExamples + "/races/" + name, path,
                               std::filesystem::copy_options::overwrite_existing);
    return path;
}

std::string WriteRace(const std::string& name, const std::string& xml) {
    const std::string path = TempPath(name);
    WriteFileAtomically(path, xml);
    return path;
}

// Every cell of the three tables as text, to show that nothing changed.
std::string Dump(const EditedRace& race) {
    std::string out;
    const RaceTables& t = race.Tables();
    for (const ChangeLogTable* table : {&t.Race, &t.Legs, &t.Rslt}) {
        out += table->Name() + ":\n";
        for (size_t r = 0; r < table->RowCount(); ++r) {
            for (int f = 0; f < table->FieldCount(); ++f) {
                out += table->IsNull(r, f) ? "<unset>" : table->EditText(r, f);
                out += "|";
            }
            out += "\n";
        }
    }
    return out;
}

// The attributes of every element, by a path of element names and positions; the ones scoring
// alone writes are left out, since the editor does not keep them.
std::map<std::string, std::string> EditorAttributes(const std::string& path) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(path.c_str())) << path;
    std::map<std::string, std::string> out;
    const auto walk = [&](auto& self, pugi::xml_node node, const std::string& where) -> void {
        for (pugi::xml_attribute a : node.attributes()) {
            const std::string name = a.name();
            if (name == "correctedTime" || name == "warning" || name == "error" ||
                name == "errorMessage" || name == "QVRModuleVersion" || name == "boatiwused") {
                continue;
            }
            out[where + "@" + name] = a.value();
        }
        int i = 0;
        for (pugi::xml_node child : node.children()) {
            if (child.type() == pugi::node_element) {
                self(self, child, where + "/" + child.name() + std::to_string(i++));
            }
        }
    };
    walk(walk, doc.document_element(), doc.document_element().name());
    return out;
}

TEST(EditedRace, NewRaceIsUntitledUntilSavedThenScores) {
    EditedRace race;
    EXPECT_EQ(race.Caption(), "Untitled");
    EXPECT_EQ(race.Tables().Race.RowCount(), 1u);
    EXPECT_FALSE(race.Modified());
    EXPECT_FALSE(race.CanScore()) << "no boats";
    EXPECT_THROW(race.SaveRace(), Exception) << "no name yet: the window asks for one";

    race.AddBoat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)));
    ChangeLogTable& rslt = race.Tables().Rslt;
    rslt.SetCell(0, RsltField::FinishTime, *TryEncodeDate(2024, 6, 15) + 0.5);
    race.Tables().Race.SetCell(0, RaceField::StartTime, *TryEncodeDate(2024, 6, 15) + 0.45);
    race.Tables().Legs.Append();
    race.Tables().Legs.SetValue(LegsField::Distance, 4.0);
    race.Tables().Legs.Post();
    EXPECT_TRUE(race.Modified());
    EXPECT_TRUE(race.CanSave());
    EXPECT_FALSE(race.CanScore()) << "unsaved changes";
    EXPECT_THROW(race.ScoreRace(), Exception);
    {
        EditedRace saved;
        saved.LoadRace(CopyOfExample("course.xml"));
        const std::string bytes = Slurp(saved.FileName());
        saved.Tables().Legs.SetCell(0, LegsField::Distance, 9.0);
        EXPECT_THROW(saved.ScoreRace(), Exception) << "a modified race is not scored";
        EXPECT_EQ(Slurp(saved.FileName()), bytes) << "and its file stays byte for byte";
    }

    const std::string path = TempPath("new.xml");
    race.SaveRaceAs(path);
    EXPECT_EQ(race.Caption(), "Race " + path);
    EXPECT_FALSE(race.Modified());
    EXPECT_TRUE(race.CanScore());
    race.ScoreRace();
    EXPECT_FALSE(rslt.IsNull(0, RsltField::CorrectedSeconds));
    EXPECT_EQ(rslt.DisplayText(0, RsltField::ELTIMESTR), "  01:12:00");
    EXPECT_EQ(rslt.DisplayText(0, RsltField::CorrectedSeconds), "  01:12:00") << "alone: elapsed";
}

TEST(EditedRace, LoadFailuresSayWhatAndKeepTheTables) {
    EditedRace race;
    race.LoadRace(CopyOfExample("course.xml"));
    const std::string before = Dump(race);
    const std::string name = race.FileName();

    const std::string missing = TempPath("missing.xml");
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {missing, "File \"" + missing + "\" does not exist"},
        {WriteRace("broken.xml", "<race><legs></race>"),
         "XML parse error at offset 14: Start-end tags mismatch"},
        {WriteRace("typed.xml", "<race type=\"WL\"><boats/></race>"),
         "'WL' is not a valid integer value"},
        {WriteRace("badboat.xml", "<race><boats><boat rms=\"{x\"/></boats></race>"), "reading"},
    };
    for (const auto& c : cases) {
        const std::string error = testing::ErrorOf([&] { race.LoadRace(c.path); });
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(Dump(race), before) << c.path;
        EXPECT_EQ(race.FileName(), name);
        EXPECT_FALSE(race.Modified());
    }
}

// Each example scored, read into the tables and saved elsewhere: the saved file has every
// attribute the editor keeps, with the same text.
TEST(EditedRace, LoadSaveRoundTripKeepsEveryAttribute) {
    for (const char* example : {"course.xml", "boatiw.xml", "legwinds.xml", "predefined.xml"}) {
        SCOPED_TRACE(example);
        const std::string scored = CopyOfExample(example);
        EditedRace race;
        race.LoadRace(scored);
        race.ScoreRace();
        const std::string copy = TempPath(std::string("copy-") + example);
        race.SaveRaceAs(copy);
        EXPECT_EQ(EditorAttributes(copy), EditorAttributes(scored));
        EXPECT_GT(EditorAttributes(copy).size(), 40u);

        EditedRace again;
        again.LoadRace(copy);
        EXPECT_EQ(Dump(again), Dump(race));
    }
}

TEST(EditedRace, CancelRevertsAllThreeTablesAndSaveKeepsChanges) {
    EditedRace race;
    const std::string path = CopyOfExample("course.xml");
    race.LoadRace(path);
    const std::string loaded = Dump(race);
    RaceTables& t = race.Tables();

    const std::vector<std::function<void()>> edits = {
        [&] { t.Race.SetCell(0, RaceField::RaceName, std::string("Autumn cup")); },
        [&] { t.Race.SetCell(0, RaceField::UseBoatIW, 1.0); },
        [&] { t.Legs.SetCell(2, LegsField::WindSpeed, 12.5); },
        [&] {
            t.Legs.MoveTo(0);
            t.Legs.Delete();
        },
        [&] { t.Legs.Append(); },  // still being inserted
        [&] { t.Rslt.SetCell(3, RsltField::FinishTime, std::monostate{}); },
        [&] {
            t.Rslt.MoveTo(1);
            t.Rslt.Delete();
        },
        [&] {
            t.Rslt.MoveTo(0);
            t.Rslt.Edit();
            t.Rslt.SetValue(RsltField::FinishTime, 45458.7);
        },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        edits[i]();
        EXPECT_TRUE(race.Modified()) << "edit " << i;
        EXPECT_TRUE(race.CanCancel());
        race.CancelChanges();
        EXPECT_FALSE(race.Modified()) << "edit " << i;
        EXPECT_EQ(Dump(race), loaded) << "edit " << i;
    }

    const std::string bytes = Slurp(path);
    for (const auto& edit : edits) edit();
    race.SaveRace();
    EXPECT_FALSE(race.Modified());
    EXPECT_NE(Slurp(path), bytes);
    const std::string saved = Dump(race);
    race.CancelChanges();
    EXPECT_EQ(Dump(race), saved) << "nothing left to cancel after a save";
    EditedRace reopened;
    reopened.LoadRace(path);
    EXPECT_EQ(Dump(reopened), saved);
    EXPECT_EQ(t.Race.Text(0, RaceField::RaceName), "Autumn cup");
    EXPECT_EQ(t.Legs.RowCount(), 6u) << "one deleted, one appended";
    EXPECT_EQ(t.Rslt.RowCount(), 7u);
}

TEST(EditedRace, AddBoatMatchesIgnoringCaseAndKeepsTheFinish) {
    EditedRace race;
    race.LoadRace(CopyOfExample("course.xml"));
    ChangeLogTable& rslt = race.Tables().Rslt;
    const size_t boats = rslt.RowCount();
    const auto finish = rslt.Number(2, RsltField::FinishTime);

    // The same boat in other letter case, with another class.
    const std::string name = rslt.Text(2, RsltField::YachtName);
    const std::string sailNo = rslt.Text(2, RsltField::SailNo);
    std::string rms = rslt.Text(2, RsltField::RMS);
    const auto replace = [&rms](const std::string& from, const std::string& to) {
        const size_t at = rms.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        rms.replace(at, from.size(), to);
    };
    std::string upper = name, lower = sailNo;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    replace("\"YachtName\":\"" + name + "\"", "\"YachtName\":\"" + upper + "\"");
    replace("\"SailNo\":\"" + sailNo + "\"", "\"SailNo\":\"" + lower + "\"");
    replace("\"Class\":\"" + rslt.Text(2, RsltField::YClass) + "\"", "\"Class\":\"Refitted 42\"");
    race.AddBoat(rms);

    EXPECT_EQ(rslt.RowCount(), boats);
    EXPECT_EQ(rslt.RecNo(), 2u) << "the boat's row is current";
    EXPECT_EQ(rslt.Number(2, RsltField::FinishTime), finish);
    EXPECT_EQ(rslt.Text(2, RsltField::YClass), "Refitted 42");
    EXPECT_EQ(rslt.Text(2, RsltField::RMS), rms);
    EXPECT_EQ(rslt.Text(2, RsltField::YachtName), name) << "the row keeps its spelling";
    EXPECT_TRUE(race.Modified());

    race.AddBoats({fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 50)), rms});
    EXPECT_EQ(rslt.RowCount(), boats + 1);
    EXPECT_TRUE(rslt.IsNull(boats, RsltField::FinishTime));

    const std::string error = testing::ErrorOf([&] {
        race.AddBoats({fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 51)), "{\"Allowances\":1}"});
    });
    EXPECT_EQ(error.rfind("Exception: Certificate 2 of 2: ", 0), 0u) << error;
    EXPECT_EQ(rslt.RowCount(), boats + 1) << "a record that cannot be read adds none";
    EXPECT_THROW(rslt.SetCell(0, RsltField::YachtName, std::string("X")), Exception)
        << "the read-only rule is back";
}

TEST(EditedRace, BoatsAddedToSortedResultsTakeTheirPlace) {
    EditedRace race;
    race.LoadRace(WriteRace("four.xml", fleetgen::RaceDocument(2, 4, fleetgen::RaceKind::Course)));
    race.ScoreRace();
    ChangeLogTable& rslt = race.Tables().Rslt;
    rslt.SortBy(RsltField::CorrectedSeconds);
    const std::string third = rslt.Text(2, RsltField::YachtName);

    race.AddBoat(rslt.Text(2, RsltField::RMS));
    EXPECT_EQ(rslt.Text(2, RsltField::YachtName), third) << "already in the race: stays";
    EXPECT_EQ(rslt.RecNo(), 2u);
    const fleetgen::SyntheticBoat boat = fleetgen::MakeBoat(2, 9);
    race.AddBoat(fleetgen::ToJsonRecord(boat));
    EXPECT_EQ(rslt.Text(4, RsltField::YachtName), boat.yachtName) << "no corrected time: last";
    EXPECT_EQ(rslt.RecNo(), 4u);
    EXPECT_EQ(rslt.Text(2, RsltField::YachtName), third);
    EXPECT_EQ(rslt.SortField(), RsltField::CorrectedSeconds);
}

TEST(EditedRace, FailedScoreAndFailedSaveChangeNothing) {
    const std::string path = CopyOfExample("course.xml");
    EditedRace race;
    race.LoadRace(path);
    ChangeLogTable& rslt = race.Tables().Rslt;

    // A finish at the start makes the velocity a division by zero.
    rslt.SetCell(4, RsltField::FinishTime, *race.Tables().StartTime());
    race.SaveRace();
    const std::string bytes = Slurp(path);
    const std::string tables = Dump(race);
    EXPECT_THROW(race.ScoreRace(), EZeroDivide);
    EXPECT_EQ(Slurp(path), bytes);
    EXPECT_EQ(Dump(race), tables);
    EXPECT_FALSE(race.Modified());

    rslt.SetCell(4, RsltField::FinishTime, *race.Tables().StartTime() + 0.07);
    race.SaveRace();
    const std::string unscored = Slurp(path);
    const std::string saved = Dump(race);
    {
        const FileSizeLimit full(unscored.size() + 100);
        EXPECT_THROW(race.ScoreRace(), Exception) << "the scored file does not fit";
    }
    EXPECT_EQ(Slurp(path), unscored);
    EXPECT_EQ(Dump(race), saved);
    EXPECT_TRUE(rslt.IsNull(0, RsltField::CorrectedSeconds));

    race.Tables().Race.SetCell(0, RaceField::RaceName, std::string(4000, 'n'));
    const std::string edited = Dump(race);
    {
        const FileSizeLimit full(unscored.size() + 100);
        const std::string error = testing::ErrorOf([&] { race.SaveRace(); });
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_THROW(race.SaveRaceAs(TempPath("other.xml")), Exception);
    }
    EXPECT_EQ(Slurp(path), unscored);
    EXPECT_EQ(Dump(race), edited);
    EXPECT_TRUE(race.Modified()) << "still unsaved";
    EXPECT_EQ(race.FileName(), path) << "a failed Save As keeps the old name";
    EXPECT_FALSE(std::filesystem::exists(TempPath("other.xml")));
}

TEST(EditedRace, CertificateLongerThanTheColumnIsKeptWhole) {
    fleetgen::SyntheticBoat boat = fleetgen::MakeBoat(2, 3);
    boat.owner = std::string(9000, 'o');
    const std::string rms = fleetgen::ToJsonRecord(boat);
    ASSERT_GT(rms.size(), 8000u);
    const std::string path = TempPath("long.xml");
    {
        EditedRace race;
        race.AddBoat(rms);
        race.SaveRaceAs(path);
    }
    EditedRace race;
    race.LoadRace(path);
    EXPECT_EQ(race.Tables().Rslt.Text(0, RsltField::RMS), rms);
    EXPECT_EQ(TQVRBoat::Create(race.Tables().Rslt.Text(0, RsltField::RMS))->Owner, boat.owner);
}

TEST(EditedRace, ResultsShowAsTheGridShowsThem) {
    // Seed 3 gives certificates of seven wind speeds: H24 stays empty.
    const std::string path =
        WriteRace("seven.xml", fleetgen::RaceDocument(3, 4, fleetgen::RaceKind::Course));
    EditedRace race;
    race.LoadRace(path);
    race.ScoreRace();
    RaceTables& t = race.Tables();
    ChangeLogTable& rslt = t.Rslt;
    rslt.SortBy(RsltField::CorrectedSeconds);
    rslt.First();
    EXPECT_EQ(rslt.SortField(), RsltField::CorrectedSeconds) << "the blue title";

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(path.c_str()));
    TQVRRace engine(doc.document_element());
    engine.Score();
    for (size_t row = 0; row < rslt.RowCount(); ++row) {
        const std::string name = rslt.Text(row, RsltField::YachtName);
        int i = 0;
        while (engine.Boats(i).YachtName != name) ++i;
        const TQVRBoat& b = engine.Boats(i);
        SCOPED_TRACE(name);
        EXPECT_EQ(rslt.Text(row, RsltField::CCVector), b.ScoreCurve()->ToCSV());
        EXPECT_EQ(FloatToStr(*rslt.Number(row, RsltField::CorrectedSeconds)),
                  FloatToStr(b.CorrectedSeconds));
        EXPECT_EQ(rslt.DisplayText(row, RsltField::H06),
                  FormatFloat("#0.0", b.ScoreCurve()->Values(0), {}));
        EXPECT_EQ(rslt.DisplayText(row, RsltField::H20),
                  FormatFloat("#0.0", b.ScoreCurve()->Values(6), {}));
        EXPECT_EQ(rslt.DisplayText(row, RsltField::H24), "");
        EXPECT_EQ(rslt.DisplayText(row, RsltField::ImpliedWind),
                  FormatFloat("#0.00000", b.ImpliedWind, {}));
        if (row > 0) {
            EXPECT_LE(*rslt.Number(row - 1, RsltField::CorrectedSeconds),
                      *rslt.Number(row, RsltField::CorrectedSeconds));
        }
    }
    EXPECT_EQ(rslt.DisplayText(0, RsltField::FinishTime).substr(0, 3), "+0 ");

    // A later start moves every elapsed time and turns a finish before it red.
    const std::string elapsed = rslt.DisplayText(0, RsltField::ELTIMESTR);
    const TDateTime finish = *t.FinishTime(0);
    t.Race.SetCell(0, RaceField::StartTime, finish);
    EXPECT_NE(rslt.DisplayText(1, RsltField::ELTIMESTR), elapsed);
    EXPECT_EQ(rslt.DisplayText(0, RsltField::ELTIMESTR), "");
    EXPECT_TRUE(t.FinishInRed(0));
    EXPECT_EQ(rslt.DisplayText(0, RsltField::FinishTime), FormatDateTime(finish));
    EXPECT_EQ(rslt.EditText(0, RsltField::CorrectedSeconds),
              FormatFloat("###,##0.000", *rslt.Number(0, RsltField::CorrectedSeconds), {}));
}

TEST(EditedRace, ShowBoatDrawsTheScoredCurveOnlyWhenSaved) {
    EditedRace race;
    race.LoadRace(CopyOfExample("course.xml"));
    ChangeLogTable& rslt = race.Tables().Rslt;
    auto drawing = race.ShowBoat(1);
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing->RMS, rslt.Text(1, RsltField::RMS));
    EXPECT_EQ(drawing->CourseAngles, (std::vector<double>{0, -180, -60, -300, -10, 0}))
        << "not brought into any range";
    EXPECT_FALSE(drawing->CCVector) << "not scored yet";

    race.ScoreRace();
    drawing = race.ShowBoat(1);
    ASSERT_TRUE(drawing && drawing->CCVector);
    EXPECT_EQ(*drawing->CCVector, rslt.Text(1, RsltField::CCVector));
    EXPECT_EQ(drawing->Title,
              rslt.Text(1, RsltField::YachtName) + " " + rslt.Text(1, RsltField::SailNo));
    EXPECT_EQ(drawing->Velocity, *rslt.Number(1, RsltField::Velocity));

    race.Tables().Legs.SetCell(0, LegsField::Course, 45.0);
    drawing = race.ShowBoat(1);
    EXPECT_EQ(drawing->CourseAngles.front(), -45);
    EXPECT_FALSE(drawing->CCVector) << "unsaved changes: an empty curve";

    race.AddBoat("");
    EXPECT_FALSE(race.ShowBoat(rslt.RecNo())) << "no certificate: nothing to draw";
}

TEST(EditedRace, AllPurposeScoringUsesEveryBoatsOCCurve) {
    EditedRace race;
    race.LoadRace(CopyOfExample("predefined.xml"));
    race.Tables().Race.SetCell(0, RaceField::ScoringType, 2.0);
    EXPECT_EQ(race.Tables().Race.DisplayText(0, RaceField::ScoringType), "All Purpose");
    race.SaveRace();
    race.ScoreRace();
    const ChangeLogTable& rslt = race.Tables().Rslt;
    for (size_t row = 0; row < rslt.RowCount(); ++row) {
        const auto boat = TQVRBoat::Create(rslt.Text(row, RsltField::RMS));
        EXPECT_EQ(rslt.Text(row, RsltField::CCVector), boat->SC_OC().ToCSV());
    }
}

TEST(EditedRace, ReadOnlyRuleLeavesOnlyTheEnteredFieldsToTheUser) {
    EditedRace race;
    race.LoadRace(CopyOfExample("course.xml"));
    ChangeLogTable& rslt = race.Tables().Rslt;
    for (int field = 0; field < rslt.FieldCount(); ++field) {
        const bool writable = field == RsltField::FinishTime || field == RsltField::Code ||
                              field == RsltField::Points || rslt.Field(field).Calculated;
        EXPECT_EQ(rslt.ReadOnly(field), !writable) << rslt.Field(field).Name;
    }
    EXPECT_EQ(race.Tables().Legs.DisplayText(5, LegsField::PDCourse), "Windward/Leeward");
    EXPECT_EQ(race.Tables().Legs.DisplayText(2, LegsField::Distance), "1.50");
    EXPECT_EQ(race.Tables().Legs.DisplayText(2, LegsField::Course), "60.0°");
    EXPECT_EQ(race.Tables().Legs.DisplayText(2, LegsField::WindSpeed), "");
}

// A boat's scoring code and redress points are the race officer's: kept through load, save and
// score exactly as written, with or without a finish time.
TEST(EditedRace, ScoringCodesAndPointsSurviveSaveAndScore) {
    const struct {
        const char *code, *points;
        bool finished;
    } boats[] = {
        {"DNF", nullptr, true},  {"DNS", nullptr, false},  {"RDG", "2.5", true},
        {"RDG", "7", false},     {nullptr, nullptr, true}, {"DSQ", nullptr, true},
        {nullptr, "1.25", true}, {"dne", nullptr, true},
    };
    const std::string path = CopyOfExample("course.xml");
    {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(path.c_str()));
        size_t i = 0;
        for (pugi::xml_node boat : doc.document_element().child("boats").children("boat")) {
            ASSERT_LT(i, std::size(boats));
            const auto& b = boats[i++];
            if (b.code) boat.append_attribute("code").set_value(b.code);
            if (b.points) boat.append_attribute("points").set_value(b.points);
            if (!b.finished) boat.remove_attribute("finish");
        }
        ASSERT_EQ(i, std::size(boats));
        std::ostringstream xml;
        doc.save(xml);
        WriteFileAtomically(path, xml.str());
    }
    const auto expectCodes = [&](const std::string& file) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(file.c_str()));
        size_t i = 0;
        for (pugi::xml_node boat : doc.document_element().child("boats").children("boat")) {
            SCOPED_TRACE(file + " boat " + std::to_string(i));
            ASSERT_LT(i, std::size(boats));
            const auto& b = boats[i++];
            EXPECT_EQ(boat.attribute("code").empty(), b.code == nullptr);
            EXPECT_STREQ(boat.attribute("code").value(), b.code ? b.code : "");
            EXPECT_EQ(boat.attribute("points").empty(), b.points == nullptr);
            EXPECT_STREQ(boat.attribute("points").value(), b.points ? b.points : "");
        }
        EXPECT_EQ(i, std::size(boats));
    };

    EditedRace race;
    race.LoadRace(path);
    const ChangeLogTable& rslt = race.Tables().Rslt;
    EXPECT_EQ(rslt.Text(1, RsltField::Code), "DNS");
    EXPECT_TRUE(rslt.IsNull(1, RsltField::FinishTime));
    EXPECT_EQ(rslt.Number(2, RsltField::Points), 2.5);
    EXPECT_TRUE(race.Tables().PointsEditable(2));   // RDG
    EXPECT_FALSE(race.Tables().PointsEditable(0));  // DNF without points
    EXPECT_TRUE(race.Tables().PointsEditable(6));   // points held: can be cleared
    const std::string copy = TempPath("codes-copy.xml");
    race.SaveRaceAs(copy);
    expectCodes(copy);
    race.ScoreRace();
    expectCodes(copy);

    EditedRace again;
    again.LoadRace(copy);
    EXPECT_EQ(Dump(again), Dump(race));
}

// A boat that is in the file twice stays twice: read, marked, warned about and saved as it was.
TEST(EditedRace, BoatsInTheFileTwiceAreKeptAndMarked) {
    const std::string boat = fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0));
    pugi::xml_document doc;
    pugi::xml_node boats = doc.append_child("race").append_child("boats");
    for (const char* finish : {"2024-06-15T14:00:00.000Z", "2024-06-15T14:10:00.000Z"}) {
        pugi::xml_node node = boats.append_child("boat");
        node.append_attribute("finish").set_value(finish);
        node.append_attribute("rms").set_value(boat.c_str());
    }
    boats.append_child("boat").append_attribute("rms").set_value(
        fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 1)).c_str());
    std::ostringstream xml;
    doc.save(xml);
    const std::string path = WriteRace("twice.xml", xml.str());

    EditedRace race;
    race.LoadRace(path);
    const ChangeLogTable& rslt = race.Tables().Rslt;
    ASSERT_EQ(rslt.RowCount(), 3u);
    EXPECT_EQ(race.DuplicateRows(), (std::vector<bool>{true, true, false}));
    EXPECT_NE(rslt.Number(0, RsltField::FinishTime), rslt.Number(1, RsltField::FinishTime));
    ASSERT_EQ(race.LoadWarnings().size(), 1u);
    EXPECT_NE(race.LoadWarnings()[0].find("more than once"), std::string::npos);
    EXPECT_FALSE(race.Modified());

    race.Tables().Race.SetCell(0, RaceField::RaceName, std::string("Twice"));
    race.SaveRace();
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_file(path.c_str()));
    EXPECT_EQ(std::distance(saved.document_element().child("boats").children("boat").begin(),
                            saved.document_element().child("boats").children("boat").end()),
              3);

    // Adding from a collection still updates the boat already in the race.
    race.AddBoats({boat});
    EXPECT_EQ(rslt.RowCount(), 3u);
}

// Stored results no scoring could have written are no valid result: missing, with a warning.
TEST(EditedRace, StoredResultsOutsideTheSaneRangeAreNoResult) {
    const struct {
        const char *corrected, *wind;
        bool valid;
    } cases[] = {
        {"4000.5", "7.25", true}, {"-5", "7.25", false}, {"1e308", "7.25", false},
        {"0", "7.25", false},     {"4000", "-1", false}, {"inf", "7.25", false},
        {"4000", "150", false},   {"4000", "0", true},   {"400000000", "7", false},
    };
    const std::string boat = fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.corrected) + " " + c.wind);
        const std::string path = WriteRace(
            "stored.xml", std::string("<race start=\"2024-06-15T13:00:00Z\"><boats><boat "
                                      "finish=\"2024-06-15T14:00:00Z\" correctedSeconds=\"") +
                              c.corrected + "\" impliedWind=\"" + c.wind + "\" rms='" + boat +
                              "'/></boats></race>");
        EditedRace race;
        race.LoadRace(path);
        const ChangeLogTable& rslt = race.Tables().Rslt;
        EXPECT_EQ(rslt.IsNull(0, RsltField::CorrectedSeconds), !c.valid);
        EXPECT_EQ(rslt.IsNull(0, RsltField::ImpliedWind), !c.valid);
        EXPECT_EQ(race.LoadWarnings().size(), c.valid ? 0u : 1u);
        if (!c.valid) {
            EXPECT_NE(race.LoadWarnings()[0].find("no valid result"), std::string::npos);
        }
        EXPECT_EQ(rslt.DisplayText(0, RsltField::FinishTime), "+0 14:00:00");
    }
}

// A race that cannot be scored for want of legs or distance says so in plain words.
TEST(EditedRace, ScoringWithoutLegsOrDistanceSaysWhatToDo) {
    const struct {
        const char* race;
        const char* message;
    } cases[] = {
        {"<race type=\"0\"><legs/>", "This race has no legs: add the course legs before scoring."},
        {"<race type=\"1\">", "This race has no distance: type the race distance before scoring."},
        {"<race type=\"2\" distance=\"0\">",
         "This race has no distance: type the race distance before scoring."},
    };
    const std::string boat = fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0));
    for (const auto& c : cases) {
        const std::string path =
            WriteRace("unscorable.xml", std::string(c.race) +
                                            "<boats><boat finish=\"2024-06-15T14:00:00Z\" rms='" +
                                            boat + "'/></boats></race>");
        EditedRace race;
        race.LoadRace(path);
        const std::string bytes = Slurp(path);
        EXPECT_EQ(testing::ErrorOf([&] { race.ScoreRace(); }),
                  std::string("Exception: ") + c.message);
        EXPECT_EQ(Slurp(path), bytes);
    }
}

// Another program's change to the race file since it was read is noticed before writing it.
TEST(EditedRace, NoticesTheFileChangedOnDisk) {
    const std::string path = CopyOfExample("course.xml");
    EditedRace race;
    race.LoadRace(path);
    EXPECT_FALSE(race.FileChangedOnDisk());
    race.SaveRace();
    EXPECT_FALSE(race.FileChangedOnDisk()) << "its own save";
    WriteFileAtomically(path, Slurp(path) + "<!-- protest 3 upheld -->\n");
    EXPECT_TRUE(race.FileChangedOnDisk()) << "replaced by another program";
    race.LoadRace(path);
    EXPECT_FALSE(race.FileChangedOnDisk()) << "read again";
    race.ScoreRace();
    EXPECT_FALSE(race.FileChangedOnDisk()) << "its own score";
    std::filesystem::remove(path);
    EXPECT_FALSE(race.FileChangedOnDisk()) << "gone: nothing to lose";
    EditedRace untitled;
    EXPECT_FALSE(untitled.FileChangedOnDisk());
}

}  // namespace
}  // namespace qvr
