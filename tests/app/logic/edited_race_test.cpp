/*
 * Tests EditedRace, the editable race behind the race window. It loads a race XML file into boat,
 * race and leg tables, saves, scores, adds boats from certificate records and draws a boat's
 * curve. Helpers copy example races into the test folder, write race files, and turn a race into
 * comparable text through Dump or through EditorAttributes of a saved file. Many tests check that
 * a failing load, score or save changes neither the file nor the tables. Others compare the scored
 * results with the TQVRRace engine scoring the same file itself.
 */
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

// The folder of example race files, defined by the build as QVR_EXAMPLES_DIR.
const std::string kExamples = QVR_EXAMPLES_DIR;

// A copy of an example race in the test's own folder.
std::string CopyOfExample(const std::string& name) {
    const std::string path = TempPath(name);
    // overwrite_existing replaces a copy left behind by an earlier test or run.
    std::filesystem::copy_file(kExamples + "/races/" + name, path,
                               std::filesystem::copy_options::overwrite_existing);
    return path;
}

std::string WriteRace(const std::string& name, const std::string& xml) {
    const std::string path = TempPath(name);
    WriteFileAtomically(path, xml);
    return path;
}

// The whole race as the document it writes, and who each boat is, to show that nothing changed.
std::string Dump(const EditedRace& race) {
    pugi::xml_document doc;
    // Writes the race records into a document in memory, without touching any file.
    WriteRaceDocument(race.Records(), doc);
    std::ostringstream out;
    doc.save(out);
    // Boat identity is added so that a change of name, sail number, BIN or class shows up in the
    // comparison.
    for (const RaceBoat& boat : race.Boats()) {
        out << boat.YachtName << '|' << boat.SailNo << '|' << boat.BIN << '|' << boat.YClass
            << '\n';
    }
    return out.str();
}

// The attributes of every element, by a path of element names and positions; the ones scoring
// alone writes are left out, since the editor does not keep them.
std::map<std::string, std::string> EditorAttributes(const std::string& path) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(path.c_str())) << path;
    std::map<std::string, std::string> out;
    // A recursive lambda that takes itself as its first argument. A key is the element path, where
    // each name carries its position among its parent's element children, followed by @ and the
    // attribute name.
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
    EXPECT_TRUE(race.Boats().empty());
    EXPECT_THROW(race.SaveRace(), Exception) << "no name yet: the window asks for one";
    EXPECT_THROW(race.ScoreRace(), Exception) << "no name yet";

    race.AddBoat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)));
    // The fractions are times of day, so the finish comes 0.05 day after the start, which is 72
    // minutes or 01:12:00.
    race.Boats()[0].Result.Finish = *TryEncodeDate(2024, 6, 15) + 0.5;
    race.Race().Start = *TryEncodeDate(2024, 6, 15) + 0.45;
    race.Legs().push_back({4.0, 0.0, 0.0, {}, 0});

    const std::string path = TempPath("new.xml");
    race.SaveRaceAs(path);
    // Saving under a name gives the race that name in its caption.
    EXPECT_EQ(race.Caption(), "Race " + path);
    EXPECT_FALSE(race.HasResults());
    race.ScoreRace();
    EXPECT_TRUE(race.HasResults());
    // Alone in the race: its corrected time is its elapsed time.
    EXPECT_EQ(CorrectedText(race.Boats()[0].Result.CorrectedSeconds), "  01:12:00");
    EXPECT_EQ(race.RankTexts(), (std::vector<std::string>{"1"}));
}

TEST(EditedRace, LoadFailuresSayWhatAndKeepTheTables) {
    EditedRace race;
    race.LoadRace(CopyOfExample("course.xml"));
    const std::string before = Dump(race);
    const std::string name = race.FileName();

    const std::string missing = TempPath("missing.xml");
    // Each case fails at a different stage: a missing file, XML that is not well formed, a race
    // type that is not an integer, and a boat record that is not valid JSON. Only part of each
    // message is checked.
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
    }
}

// Each example scored, read into the tables and saved elsewhere: the saved file has every
// attribute the editor keeps, with the same text.
TEST(EditedRace, LoadSaveRoundTripKeepsEveryAttribute) {
    // Each example is scored first so that its file holds results. The editor's copy must keep the
    // same attributes, and reading the copy back must give the same tables.
    for (const char* example : {"course.xml", "boatiw.xml", "legwinds.xml", "predefined.xml"}) {
        SCOPED_TRACE(example);
        const std::string scored = CopyOfExample(example);
        EditedRace race;
        race.LoadRace(scored);
        race.ScoreRace();
        const std::string copy = TempPath(std::string("copy-") + example);
        race.SaveRaceAs(copy);
        EXPECT_EQ(EditorAttributes(copy), EditorAttributes(scored));
        // More than 40 attributes makes sure the comparison was not empty.
        EXPECT_GT(EditorAttributes(copy).size(), 40u);

        EditedRace again;
        again.LoadRace(copy);
        EXPECT_EQ(Dump(again), Dump(race));
    }
}

TEST(EditedRace, AddBoatMatchesIgnoringCaseAndKeepsTheFinish) {
    EditedRace race;
    race.LoadRace(CopyOfExample("course.xml"));
    const size_t boats = race.Boats().size();
    const RaceBoat third = race.Boats()[2];

    // The same boat in other letter case, with another class.
    std::string rms = third.Result.RMS;
    const auto replace = [&rms](const std::string& from, const std::string& to) {
        const size_t at = rms.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        rms.replace(at, from.size(), to);
    };
    std::string upper = third.YachtName, lower = third.SailNo;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    replace("\"YachtName\":\"" + third.YachtName + "\"", "\"YachtName\":\"" + upper + "\"");
    replace("\"SailNo\":\"" + third.SailNo + "\"", "\"SailNo\":\"" + lower + "\"");
    replace("\"Class\":\"" + third.YClass + "\"", "\"Class\":\"Refitted 42\"");
    // PlanBoats matches keys ignoring case, which gives nothing new and one update of row 2.
    const BoatAddition plan = race.PlanBoats({rms});
    EXPECT_TRUE(plan.Added.empty());
    ASSERT_EQ(plan.Updated.size(), 1u);
    EXPECT_EQ(plan.Updated[0].Row, 2u);
    // Apply returns what it replaced, and Revert takes that back to restore the rows.
    const auto before = race.Apply(plan);

    ASSERT_EQ(race.Boats().size(), boats);
    const RaceBoat& updated = race.Boats()[2];
    EXPECT_EQ(updated.Result.Finish, third.Result.Finish);
    EXPECT_EQ(updated.YClass, "Refitted 42");
    EXPECT_EQ(updated.Result.RMS, rms);
    EXPECT_EQ(updated.YachtName, third.YachtName) << "the boat keeps its spelling";
    race.Revert(plan, before);
    EXPECT_EQ(race.Boats()[2].YClass, third.YClass) << "taken back";
    EXPECT_EQ(race.Boats()[2].Result.RMS, third.Result.RMS);

    // A new boat picked twice is added once, with the later certificate.
    fleetgen::SyntheticBoat fresh = fleetgen::MakeBoat(2, 50);
    const std::string first = fleetgen::ToJsonRecord(fresh);
    fresh.yClass = "Second thoughts";
    const std::string second = fleetgen::ToJsonRecord(fresh);
    // first and second share a key, so the boat is added once with the later record's class. rms
    // still updates row 2.
    const BoatAddition twice = race.PlanBoats({first, rms, second});
    ASSERT_EQ(twice.Added.size(), 1u);
    EXPECT_EQ(twice.Added[0].YClass, "Second thoughts");
    EXPECT_EQ(twice.Updated.size(), 1u);
    const auto was = race.Apply(twice);
    EXPECT_EQ(race.Boats().size(), boats + 1);
    // A newly added boat has no finish.
    EXPECT_FALSE(race.Boats()[boats].Result.Finish);
    race.Revert(twice, was);
    EXPECT_EQ(race.Boats().size(), boats);
    EXPECT_EQ(race.Boats()[2].YClass, third.YClass);

    const std::string error = testing::ErrorOf([&] {
        // The second record cannot be read, so neither record is added. The error names the
        // record's position among those given.
        race.AddBoats({fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 51)), "{\"Allowances\":1}"});
    });
    // rfind from position 0 checks that the message starts with this prefix.
    EXPECT_EQ(error.rfind("Exception: Certificate 2 of 2: ", 0), 0u) << error;
    EXPECT_EQ(race.Boats().size(), boats) << "a record that cannot be read adds none";
}

TEST(EditedRace, FailedScoreAndFailedSaveChangeNothing) {
    const std::string path = CopyOfExample("course.xml");
    EditedRace race;
    race.LoadRace(path);
    // A finish at the start makes the velocity a division by zero.
    race.Boats()[4].Result.Finish = race.Race().Start;
    // Saved first, so the file and tables read next are the baseline.
    race.SaveRace();
    const std::string bytes = Slurp(path);
    const std::string tables = Dump(race);
    EXPECT_THROW(race.ScoreRace(), EZeroDivide);
    EXPECT_EQ(Slurp(path), bytes);
    EXPECT_EQ(Dump(race), tables);

    // A finish 0.07 day after the start makes the race scorable again.
    race.Boats()[4].Result.Finish = *race.Race().Start + 0.07;
    race.SaveRace();
    const std::string unscored = Slurp(path);
    const std::string saved = Dump(race);
    {
        // FileSizeLimit limits the size of written files while it lives. 100 bytes over the
        // unscored size is too small for the scored file.
        const FileSizeLimit full(unscored.size() + 100);
        EXPECT_THROW(race.ScoreRace(), Exception) << "the scored file does not fit";
    }
    EXPECT_EQ(Slurp(path), unscored);
    EXPECT_EQ(Dump(race), saved);
    // A score that could not be written leaves no results in the tables.
    EXPECT_FALSE(race.HasResults());

    // A 4000-character name makes even the unscored save too large under the same limit.
    race.Race().Name = std::string(4000, 'n');
    const std::string edited = Dump(race);
    {
        const FileSizeLimit full(unscored.size() + 100);
        const std::string error = testing::ErrorOf([&] { race.SaveRace(); });
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_THROW(race.SaveRaceAs(TempPath("other.xml")), Exception);
    }
    EXPECT_EQ(Slurp(path), unscored);
    EXPECT_EQ(Dump(race), edited);
    EXPECT_EQ(race.FileName(), path) << "a failed Save As keeps the old name";
    EXPECT_FALSE(std::filesystem::exists(TempPath("other.xml")));
}

TEST(EditedRace, CertificateLongerThanTheColumnIsKeptWhole) {
    fleetgen::SyntheticBoat boat = fleetgen::MakeBoat(2, 3);
    boat.owner = std::string(9000, 'o');
    const std::string rms = fleetgen::ToJsonRecord(boat);
    // The 9000-character owner makes the record longer than 8000 characters, and loading must give
    // back every character.
    ASSERT_GT(rms.size(), 8000u);
    const std::string path = TempPath("long.xml");
    {
        EditedRace race;
        race.AddBoat(rms);
        race.SaveRaceAs(path);
    }
    EditedRace race;
    race.LoadRace(path);
    EXPECT_EQ(race.Boats()[0].Result.RMS, rms);
    EXPECT_EQ(TQVRBoat::Create(race.Boats()[0].Result.RMS)->Owner, boat.owner);
}

TEST(EditedRace, ScoredResultsAreTheEnginesInRaceOrder) {
    // Seed 3 gives certificates of seven wind speeds.
    const std::string path =
        WriteRace("seven.xml", fleetgen::RaceDocument(3, 4, fleetgen::RaceKind::Course));
    EditedRace race;
    race.LoadRace(path);
    std::vector<std::string> order;
    for (const RaceBoat& boat : race.Boats()) order.push_back(boat.YachtName);
    race.ScoreRace();

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(path.c_str()));
    // The engine scores the same file on its own, as the reference.
    TQVRRace engine(doc.document_element());
    engine.Score();
    ASSERT_EQ(race.Boats().size(), static_cast<size_t>(engine.Count()));
    for (size_t row = 0; row < race.Boats().size(); ++row) {
        const RaceBoat& boat = race.Boats()[row];
        const TQVRBoat& b = engine.Boats(static_cast<int>(row));
        SCOPED_TRACE(boat.YachtName);
        EXPECT_EQ(boat.YachtName, order[row]) << "the boats keep their order";
        EXPECT_EQ(*boat.Result.ConstructedCourseVector, b.ScoreCurve()->ToCSV());
        // Values are compared as the text FloatToStr gives.
        EXPECT_EQ(FloatToStr(*boat.Result.CorrectedSeconds), FloatToStr(b.CorrectedSeconds));
        EXPECT_EQ(FloatToStr(*boat.Result.ImpliedWind), FloatToStr(b.ImpliedWind));
    }
    // Ranks by corrected time to the rounded second.
    const auto ranks = race.Ranks();
    const auto texts = race.RankTexts();
    for (size_t row = 0; row < race.Boats().size(); ++row) {
        ASSERT_TRUE(ranks[row]);
        EXPECT_EQ(texts[row], std::to_string(*ranks[row]));
        // A rank is one plus the number of boats with a strictly smaller rounded corrected time,
        // so equal times share a rank.
        int better = 0;
        for (const RaceBoat& other : race.Boats()) {
            better += std::llround(*other.Result.CorrectedSeconds) <
                      std::llround(*race.Boats()[row].Result.CorrectedSeconds);
        }
        EXPECT_EQ(*ranks[row], better + 1);
    }

    // A finish not after the start is red and unranked, as is a boat without a finish.
    race.Boats()[0].Result.Finish = race.Race().Start;
    race.Boats()[1].Result.Finish.reset();
    EXPECT_TRUE(race.FinishInRed(0));
    // A missing finish is unranked but not red: only a finish not after the start is red.
    EXPECT_FALSE(race.FinishInRed(1));
    EXPECT_EQ(race.RankTexts()[0], "finish before start");
    EXPECT_EQ(race.RankTexts()[1], "no finish");
    EXPECT_FALSE(race.Ranks()[0]);
}

TEST(EditedRace, ShowBoatDrawsTheScoredCurveOnlyWhenSaved) {
    EditedRace race;
    race.LoadRace(CopyOfExample("course.xml"));
    auto drawing = race.ShowBoat(1, true);
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing->RMS, race.Boats()[1].Result.RMS);
    // Each leg course is negated, as 45 becoming -45 shows further down.
    EXPECT_EQ(drawing->CourseAngles, (std::vector<double>{0, -180, -60, -300, -10, 0}))
        << "not brought into any range";
    EXPECT_FALSE(drawing->CCVector) << "not scored yet";

    race.ScoreRace();
    drawing = race.ShowBoat(1, true);
    ASSERT_TRUE(drawing && drawing->CCVector);
    const RaceBoat& boat = race.Boats()[1];
    EXPECT_EQ(*drawing->CCVector, *boat.Result.ConstructedCourseVector);
    EXPECT_EQ(drawing->Title, boat.YachtName + " " + boat.SailNo);
    EXPECT_EQ(drawing->Velocity, *boat.Result.Velocity);

    race.Legs()[0].Course = 45.0;
    drawing = race.ShowBoat(1, false);
    EXPECT_EQ(drawing->CourseAngles.front(), -45);
    EXPECT_FALSE(drawing->CCVector) << "unsaved changes: an empty curve";

    race.Boats()[1].Result.RMS.clear();
    EXPECT_FALSE(race.ShowBoat(1, true)) << "no certificate: nothing to draw";
}

TEST(EditedRace, AllPurposeScoringUsesEveryBoatsOCCurve) {
    EditedRace race;
    race.LoadRace(CopyOfExample("predefined.xml"));
    race.Race().Type = 2;  // "All Purpose"
    race.SaveRace();
    race.ScoreRace();
    for (const RaceBoat& b : race.Boats()) {
        const auto boat = TQVRBoat::Create(b.Result.RMS);
        // Each boat's vector equals its own OC curve as CSV.
        EXPECT_EQ(*b.Result.ConstructedCourseVector, boat->SC_OC().ToCSV());
    }
}

// A boat's scoring code and redress points are the race officer's: kept through load, save and
// score exactly as written, with or without a finish time.
TEST(EditedRace, ScoringCodesAndPointsSurviveSaveAndScore) {
    // One entry for each boat in the example, in file order. The lowercase "dne" must come back
    // exactly as written.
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
            // A boat without a finish has that attribute removed.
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
            // Both presence and text are compared, so an attribute that is dropped or added would
            // fail.
            EXPECT_EQ(boat.attribute("code").empty(), b.code == nullptr);
            EXPECT_STREQ(boat.attribute("code").value(), b.code ? b.code : "");
            EXPECT_EQ(boat.attribute("points").empty(), b.points == nullptr);
            EXPECT_STREQ(boat.attribute("points").value(), b.points ? b.points : "");
        }
        EXPECT_EQ(i, std::size(boats));
    };

    EditedRace race;
    race.LoadRace(path);
    EXPECT_EQ(race.Boats()[1].Result.Code, "DNS");
    EXPECT_FALSE(race.Boats()[1].Result.Finish);
    EXPECT_EQ(race.Boats()[2].Result.Points, 2.5);
    EXPECT_TRUE(race.PointsEditable(2));   // RDG
    EXPECT_FALSE(race.PointsEditable(0));  // DNF without points
    EXPECT_TRUE(race.PointsEditable(6));   // points held: can be cleared
    const std::string copy = TempPath("codes-copy.xml");
    race.SaveRaceAs(copy);
    expectCodes(copy);
    race.ScoreRace();
    // After SaveRaceAs the race's file is copy, and scoring rewrites it, so the codes must survive
    // that too.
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
    ASSERT_EQ(race.Boats().size(), 3u);
    // Both rows of the repeated record are marked, and the other boat is not.
    EXPECT_EQ(race.DuplicateRows(), (std::vector<bool>{true, true, false}));
    // Each copy keeps its own finish.
    EXPECT_NE(race.Boats()[0].Result.Finish, race.Boats()[1].Result.Finish);
    ASSERT_EQ(race.LoadWarnings().size(), 1u);
    EXPECT_NE(race.LoadWarnings()[0].find("more than once"), std::string::npos);

    race.Race().Name = "Twice";
    race.SaveRace();
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_file(path.c_str()));
    EXPECT_EQ(std::distance(saved.document_element().child("boats").children("boat").begin(),
                            saved.document_element().child("boats").children("boat").end()),
              3);

    // Adding from a collection still updates the boat already in the race.
    race.AddBoats({boat});
    EXPECT_EQ(race.Boats().size(), 3u);
}

// Stored results no scoring could have written are no valid result: missing, with a warning.
TEST(EditedRace, StoredResultsOutsideTheSaneRangeAreNoResult) {
    // The cases show which stored results count as valid: zero, negative, infinite and huge
    // corrected times are out, as are a negative wind and 150, while a wind of 0 is in.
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
        const ResultRecord& result = race.Boats()[0].Result;
        EXPECT_EQ(!result.CorrectedSeconds, !c.valid);
        EXPECT_EQ(!result.ImpliedWind, !c.valid);
        EXPECT_EQ(race.LoadWarnings().size(), c.valid ? 0u : 1u);
        if (!c.valid) {
            EXPECT_NE(race.LoadWarnings()[0].find("no valid result"), std::string::npos);
        }
        // The finish is read the same way whether the stored result is valid or not.
        EXPECT_EQ(FinishText(result.Finish, race.Race().Start), "+0 14:00:00");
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
        // The refused score leaves the file untouched.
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
    // Replaced atomically with extra content, the way another program would rewrite it.
    WriteFileAtomically(path, Slurp(path) + "<!-- protest 3 upheld -->\n");
    EXPECT_TRUE(race.FileChangedOnDisk()) << "replaced by another program";
    race.LoadRace(path);
    EXPECT_FALSE(race.FileChangedOnDisk()) << "read again";
    race.ScoreRace();
    EXPECT_FALSE(race.FileChangedOnDisk()) << "its own score";
    // A deleted file does not count as changed on disk.
    std::filesystem::remove(path);
    EXPECT_FALSE(race.FileChangedOnDisk()) << "gone: nothing to lose";
    EditedRace untitled;
    EXPECT_FALSE(untitled.FileChangedOnDisk());
}

}  // namespace
}  // namespace qvr
