#include "engine/race.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/errors.h"
#include "engine/numfmt.h"
#include "tests/support/error_of.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

using testing::ErrorOf;

using Tables = std::vector<std::pair<std::string, std::vector<double>>>;

// A certificate record with just the tables a test needs.
std::string Record(const std::string& name, const std::vector<int>& speeds, const Tables& tables) {
    std::string s = "{\"YachtName\":\"" + name + "\",\"Allowances\":{\"WindSpeeds\":[";
    for (size_t i = 0; i < speeds.size(); ++i) s += (i ? "," : "") + std::to_string(speeds[i]);
    s += "]";
    for (const auto& [code, values] : tables) {
        s += ",\"" + code + "\":[";
        for (size_t i = 0; i < values.size(); ++i) s += (i ? "," : "") + FloatToStr(values[i]);
        s += "]";
    }
    return s + "}}";
}

std::string Flat(const std::string& name, double allowance, size_t speeds = 8) {
    const std::vector<int> ws(ExtendedWindSpeeds.begin(),
                              ExtendedWindSpeeds.begin() + static_cast<long>(speeds));
    return Record(name, ws, {{"OC", std::vector<double>(speeds, allowance)}});
}

const TDateTime kStart = 45458.5;  // 2024-06-15 12:00

// A race document built the way the editor writes one.
class RaceDoc {
public:
    explicit RaceDoc(const std::string& type, const char* distance = nullptr,
                     bool useBoatIW = false) {
        race_ = doc_.append_child("race");
        race_.append_attribute("start").set_value(FormatIso8601(kStart).c_str());
        if (distance) race_.append_attribute("distance").set_value(distance);
        race_.append_attribute("type").set_value(type.c_str());
        race_.append_attribute("useboatiw").set_value(useBoatIW ? "1" : "0");
        legs_ = race_.append_child("legs");
        boats_ = race_.append_child("boats");
    }
    RaceDoc& Leg(double distance, double course, double windDirection, double windSpeed = 0,
                 int predefined = 0) {
        pugi::xml_node leg = legs_.append_child("leg");
        leg.append_attribute("distance").set_value(FloatToStr(distance).c_str());
        leg.append_attribute("course").set_value(FloatToStr(course).c_str());
        leg.append_attribute("windDirection").set_value(FloatToStr(windDirection).c_str());
        if (windSpeed) leg.append_attribute("windSpeed").set_value(FloatToStr(windSpeed).c_str());
        leg.append_attribute("predefinedCourse").set_value(predefined);
        return *this;
    }
    // elapsedSeconds < 0: no finish attribute.
    RaceDoc& Boat(const std::string& rms, double elapsedSeconds) {
        pugi::xml_node boat = boats_.append_child("boat");
        if (elapsedSeconds >= 0) {
            boat.append_attribute("finish").set_value(
                FormatIso8601(kStart + elapsedSeconds / 86400).c_str());
        }
        boat.append_attribute("rms").set_value(rms.c_str());
        return *this;
    }
    std::string Text() const {
        std::ostringstream out;
        doc_.save(out);
        return out.str();
    }
    pugi::xml_node Root() const { return race_; }
    pugi::xml_node BoatNode(int i) const {
        auto it = boats_.children().begin();
        std::advance(it, i);
        return *it;
    }

private:
    pugi::xml_document doc_;
    pugi::xml_node race_, legs_, boats_;
};

// A failed run raises `error` and leaves the document exactly as it was.
void ExpectFailsUntouched(RaceDoc& doc, const std::string& error) {
    const std::string before = doc.Text();
    TQVRRace race(doc.Root());
    EXPECT_EQ(ErrorOf([&] { race.Score(); }), error);
    EXPECT_EQ(doc.Text(), before);
}

TEST(Score, CommonWindByHand) {
    // Two constant curves on a predefined course of 10 NM: 500 and 600 s/NM.
    RaceDoc doc("OC", "10");
    doc.Boat(Flat("Fast", 500), 5000).Boat(Flat("Slow", 600), 6500);
    TQVRRace race(doc.Root());
    EXPECT_TRUE(race.Predefined());
    EXPECT_EQ(race.Distance(), 10);
    race.Score();
    EXPECT_NEAR(race.Boats(0).CorrectedSeconds, 5000, 1e-6) << "the scratch boat keeps its time";
    EXPECT_NEAR(race.Boats(1).CorrectedSeconds, 6500 - 6000 + 5000, 1e-6);
    EXPECT_EQ(race.Boats(1).ImpliedWind, 0) << "a named constant curve stands for no wind";
    EXPECT_NEAR(race.Boats(1).QVR_TOD, 600, 1e-9);
    EXPECT_FALSE(race.BoatIWUsed);

    const pugi::xml_node slow = doc.BoatNode(1);
    EXPECT_STREQ(slow.attribute("correctedTime").value(), "00:01:31:40");
    EXPECT_STREQ(slow.attribute("impliedWind").value(), "0");
    EXPECT_EQ(StrToFloat(slow.attribute("velocity").value()), race.Boats(1).Velocity);
    EXPECT_STREQ(slow.attribute("constructedCourseVector").value(),
                 "600,600,600,600,600,600,600,600");
    EXPECT_STREQ(doc.Root().attribute("QVRModuleVersion").value(), "1.4.0.10");
    EXPECT_STREQ(doc.Root().attribute("boatiwused").value(), "false");

    std::vector<std::string> names;
    for (pugi::xml_attribute a : slow.attributes()) names.push_back(a.name());
    EXPECT_EQ(names, (std::vector<std::string>{"finish", "rms", "warning", "error", "errorMessage",
                                               "impliedWind", "velocity", "correctedTime",
                                               "correctedSeconds", "constructedCourseVector"}));
}

TEST(Score, ABoatWritesItsOwnResults) {
    RaceDoc doc("OC", "10");
    doc.Boat(Flat("Fast", 500), 5000);
    auto boat = CreateBoatFromNode(doc.BoatNode(0));
    boat->ImpliedWind = 11.5;
    boat->CorrectedSeconds = 90061;
    boat->attWarning = "Curve is not monotonic";
    boat->WriteResult();
    EXPECT_STREQ(doc.BoatNode(0).attribute("correctedTime").value(), "01:01:01:01");
    EXPECT_STREQ(doc.BoatNode(0).attribute("correctedSeconds").value(), "90061");
    EXPECT_STREQ(doc.BoatNode(0).attribute("impliedWind").value(), "11.5");
    EXPECT_STREQ(doc.BoatNode(0).attribute("warning").value(), "Curve is not monotonic");
    EXPECT_STREQ(doc.BoatNode(0).attribute("constructedCourseVector").value(), "")
        << "no score curve yet";

    TQVRBoat detached;
    EXPECT_NO_THROW(detached.WriteResult()) << "a boat read from text alone writes nothing";
}

TEST(Score, ScoringAgainReplacesTheResults) {
    RaceDoc doc("OC", "10");
    doc.Boat(Flat("Fast", 500), 5000).Boat(Flat("Slow", 600), 6500);
    for (int run = 0; run < 2; ++run) {
        TQVRRace race(doc.Root());
        race.Score();
        race.Score();  // a second run on the same race replaces every score curve
    }
    int count = 0;
    for (pugi::xml_attribute a : doc.BoatNode(1).attributes())
        count += std::string(a.name()) == "correctedSeconds";
    EXPECT_EQ(count, 1);
}

TEST(Score, OneBoatIsItsOwnScratch) {
    RaceDoc doc("1", "6.5");
    doc.Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)), 3333);
    TQVRRace race(doc.Root());
    race.Score();
    EXPECT_NEAR(race.Boats(0).CorrectedSeconds, 3333, 1e-6);
    EXPECT_GT(race.Boats(0).ImpliedWind, 6);
    EXPECT_LT(race.Boats(0).ImpliedWind, 24);
    EXPECT_EQ(race.Boats(0).ImpliedWind, RoundHalfAway(race.Boats(0).ImpliedWind, 5));
    EXPECT_TRUE(race.BoatIWUsed == false && race.UseBoatIW == false);
}

TEST(Score, TieKeepsTheEarlierBoatAsScratch) {
    // Two equal constant curves tie at the race's wind; the scratch boat's top allowance is then
    // read at the index of an eight-speed boat, which only the eight-speed tied boat has.
    const std::string seven = Flat("Seven", 500, 7);
    const std::string eight = Flat("Eight", 500, 8);
    const std::string fast = Record("Fast", {6, 8, 10, 12, 14, 16, 20, 24},
                                    {{"OC", {900, 800, 700, 650, 620, 600, 580, 570}}});
    RaceDoc sevenFirst("2", "10", true);
    sevenFirst.Boat(seven, 5000).Boat(eight, 5000).Boat(fast, 100);
    TQVRRace race(sevenFirst.Root());
    EXPECT_EQ(ErrorOf([&] { race.Score(); }), "EQVRException: Invalid index")
        << "the seven-speed boat is scratch";
    RaceDoc eightFirst("2", "10", true);
    eightFirst.Boat(eight, 5000).Boat(seven, 5000).Boat(fast, 100);
    TQVRRace other(eightFirst.Root());
    EXPECT_NO_THROW(other.Score());
    EXPECT_EQ(other.Boats(2).ImpliedWind, 24);
}

TEST(Score, PredefinedCourseWithoutDistance) {
    RaceDoc doc("WL");
    doc.Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)), 4000)
        .Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 1)), 4500);
    TQVRRace race(doc.Root());
    race.Score();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(race.Boats(i).Velocity, 0);
        EXPECT_EQ(race.Boats(i).ImpliedWind, 6);
    }
    EXPECT_NEAR(race.Boats(0).CorrectedSeconds, 4000, 1e-6);
    EXPECT_NEAR(race.Boats(1).CorrectedSeconds, 4500, 1e-6);
}

TEST(Score, LegWindsGiveConstantCurves) {
    for (bool useBoatIW : {false, true}) {
        RaceDoc doc("0", nullptr, useBoatIW);
        doc.Leg(3, 0, 0, 10).Leg(1, 180, 0, 14);
        for (int i = 0; i < 3; ++i) {
            doc.Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, i)), 3000 + 200 * i);
        }
        TQVRRace race(doc.Root());
        race.Score();
        EXPECT_FALSE(race.BoatIWUsed);
        EXPECT_STREQ(doc.Root().attribute("boatiwused").value(), "false");
        double lowest = 1e9;
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(race.Boats(i).ScoreCurve()->Fixed());
            EXPECT_DOUBLE_EQ(race.Boats(i).ImpliedWind, 0.75 * 10 + 0.25 * 14);
            lowest = std::min(lowest, race.Boats(i).ScoreCurve()->Values(0));
        }
        for (int i = 0; i < 3; ++i) {
            const TQVRBoat& b = race.Boats(i);
            const double own = b.ScoreCurve()->Values(0);
            if (useBoatIW) {
                // Every boat is corrected to the scratch boat's time over the distance.
                EXPECT_NEAR(b.CorrectedSeconds, std::round(4 * lowest), 1e-6) << i;
            } else {
                EXPECT_NEAR(b.CorrectedSeconds,
                            3000 + 200 * i - std::round(4 * own) + std::round(4 * lowest), 1e-3)
                    << i;
            }
        }
    }
}

TEST(Score, IndividualWindSaturatedAtTheLowestSpeed) {
    RaceDoc doc("WL", "8", true);
    const std::string a = fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0));
    const std::string b = fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 1));
    doc.Boat(a, 3600).Boat(b, 20000);  // the second boat is slower than its 6 kn speed
    TQVRRace race(doc.Root());
    race.Score();
    EXPECT_TRUE(race.BoatIWUsed);
    const TQVRBoat& slow = race.Boats(1);
    EXPECT_EQ(slow.ImpliedWind, 6);
    EXPECT_EQ(slow.QVR_TOD, 0);
    const TQVRCurve& scratch = *race.Boats(0).ScoreCurve();  // the faster curve scratch
    EXPECT_LT(race.Boats(0).QVR_TOD, 9999);
    EXPECT_NEAR(
        slow.CorrectedSeconds,
        20000 - std::round(8 * slow.ScoreCurve()->Values(0)) + std::round(8 * scratch.Values(0)),
        1e-3);
}

const Tables kNoBracket = {{"WL", {500, 900, 800, 700, 600, 550, 520}}};

TEST(Score, BoatWithoutImpliedWindIsMarked) {
    // 7 kn is inside the curve's speeds but not between its speeds at the range ends.
    RaceDoc doc("1", "7");
    doc.Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)), 4000)
        .Boat(Record("Odd", {6, 8, 10, 12, 14, 16, 20}, kNoBracket), 3600);
    TQVRRace race(doc.Root());
    race.Score();
    EXPECT_STREQ(doc.BoatNode(1).attribute("error").value(), "true");
    EXPECT_STREQ(doc.BoatNode(1).attribute("errorMessage").value(),
                 "Exception: Curve is not monotonic");
    EXPECT_STREQ(doc.BoatNode(1).attribute("impliedWind").value(), "0");
    EXPECT_STREQ(doc.BoatNode(0).attribute("error").value(), "");
    EXPECT_STRNE(doc.BoatNode(0).attribute("correctedTime").value(), "");
}

TEST(Score, BoatWithoutImpliedWindEndsAnIndividualWindRun) {
    RaceDoc doc("1", "7", true);
    doc.Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)), 4000)
        .Boat(Record("Odd", {6, 8, 10, 12, 14, 16, 20}, kNoBracket), 3600);
    ExpectFailsUntouched(doc, "EZeroDivide: Floating point division by zero");
}

TEST(Score, WarningForACurveThatIsNotMonotonic) {
    RaceDoc doc("1", "7");
    doc.Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 7)), 4000);  // WL not monotonic
    TQVRRace race(doc.Root());
    race.Score();
    EXPECT_STREQ(doc.BoatNode(0).attribute("warning").value(), "Curve is not monotonic");
    EXPECT_STREQ(doc.BoatNode(0).attribute("error").value(), "");
    EXPECT_GT(race.Boats(0).ImpliedWind, 6);
}

TEST(Score, BoatWithoutFinishTime) {
    RaceDoc doc("1", "7");
    doc.Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)), 4000)
        .Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 1)), -1);
    TQVRRace race(doc.Root());
    race.Score();
    EXPECT_LT(race.Boats(1).Velocity, 0);
    EXPECT_EQ(race.Boats(1).ImpliedWind, 6);
}

TEST(Score, FailuresThatEndTheRun) {
    RaceDoc noBoats("1", "7");
    ExpectFailsUntouched(noBoats, "EQVRException: The race has no boats");

    RaceDoc noTime("1", "7");
    noTime.Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)), 4000)
        .Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 1)), 0);
    ExpectFailsUntouched(noTime, "EZeroDivide: Floating point division by zero");

    RaceDoc zeroCourse("0");
    zeroCourse.Leg(0, 0, 0).Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)), 4000);
    ExpectFailsUntouched(zeroCourse, "EInvalidOp: Invalid floating point operation");

    // A predefined course on a curve the boats do not have: all allowances 0, infinite speeds.
    RaceDoc noCurve("XYZ", "5");
    noCurve.Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)), 4000);
    ExpectFailsUntouched(noCurve,
                         "EInvalidOp: Invalid floating point operation: curve \"XYZ\" has "
                         "the allowance 0 at 6 kn");
}

TEST(RaceDocument, ReadingTheRace) {
    RaceDoc doc("4", "3.5", true);
    doc.Leg(2, 10, 20, 0, 1)
        .Leg(1.5, 0, 0)
        .Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)), 4000);
    TQVRRace race(doc.Root());
    EXPECT_EQ(race.FileCode, "CR");
    EXPECT_TRUE(race.UseBoatIW);
    EXPECT_EQ(race.Distance(), 3.5);
    ASSERT_EQ(race.Legs.size(), 2u);
    EXPECT_EQ(race.Legs[0].PredefinedCurve, pdcWL);
    EXPECT_EQ(race.Count(), 1);
    EXPECT_NEAR(race.Boats(0).FinishTime, kStart + 4000 / 86400.0, 1e-9);
    race.FileCode = "0";
    EXPECT_EQ(race.Distance(), 3.5) << "constructed course: the legs' sum";

    pugi::xml_document bare;
    bare.load_string("<race><legs/></race>");
    TQVRRace empty(bare.document_element());
    EXPECT_EQ(empty.FileCode, "0");
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.Distance(), 0);
}

TEST(RaceDocument, ReadingErrorsSayWhere) {
    pugi::xml_document doc;
    auto readingError = [&](const char* xml) {
        doc.load_string(xml);
        return ErrorOf([&] { TQVRRace race(doc.document_element()); });
    };
    EXPECT_EQ(
        readingError(R"(<race><legs><leg distance="1"/><leg distance="12,5"/></legs></race>)"),
        "EConvertError: '12,5' is not a valid floating point value (attribute \"distance\") "
        "in leg 2");
    EXPECT_EQ(readingError(R"(<race><boats><boat rms="{}"/></boats></race>)"),
              "Exception: Exception: The certificate record is not a JSON object with members "
              "reading {} in boat 1");
    // The second boat's certificate cannot be read: the message says which boat.
    const std::string good = fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0));
    pugi::xml_document race;
    pugi::xml_node boats = race.append_child("race").append_child("boats");
    boats.append_child("boat").append_attribute("rms").set_value(good.c_str());
    boats.append_child("boat").append_attribute("rms").set_value(R"({"Allowances":{}})");
    EXPECT_EQ(
        ErrorOf([&] { TQVRRace r(race.document_element()); }),
        "Exception: Exception: \"windspeeds\" not found reading {\"Allowances\":{}} in boat 2");
}

}  // namespace
}  // namespace qvr
