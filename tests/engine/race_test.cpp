/*
 * These tests score race documents end to end. TQVRRace reads the race, legs and boats from XML
 * built as the editor builds it. Score then computes implied winds, allowances at the race wind
 * and corrected times, and writes them back as boat attributes. Certificates are JSON text made by
 * Record, Flat, CourseBoat and Parabola, or by fleetgen for realistic boats. The hand-worked
 * ScoringCases fix exact numbers for common and individual winds, predefined and constructed
 * courses, and rounding of halves. Other tests cover ties, saturation at the table ends, leg
 * winds, reading errors and failures that must leave the document untouched.
 */
#include "engine/race.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/errors.h"
#include "engine/number_format.h"
#include "tests/support/error_of.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

using testing::ErrorOf;

using Tables = std::vector<std::pair<std::string, std::vector<double>>>;

// A certificate record with just the tables a test needs.
std::string Record(const std::string& name, const std::vector<int>& speeds, const Tables& tables) {
    // Produces {"YachtName":..., "Allowances":{"WindSpeeds":[...], code:[...], ...}}. The name is
    // inserted unescaped, and values go through FloatToStr so the text never depends on the
    // locale.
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
    // The first `speeds` entries of ExtendedWindSpeeds, each with the same OC allowance. speeds =
    // 7 gives a seven-speed boat.
    const std::vector<int> ws(ExtendedWindSpeeds.begin(),
                              ExtendedWindSpeeds.begin() + static_cast<long>(speeds));
    return Record(name, ws, {{"OC", std::vector<double>(speeds, allowance)}});
}

const TDateTime kStart = 45458.5;  // 2024-06-15 12:00

// A race document built the way the editor writes one.
class RaceDoc {
public:
    // Attributes follow the editor's order. A null distance leaves the attribute out, so a
    // constructed course takes its distance from the legs.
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
        // windSpeed is written only when nonzero, so 0 here means the leg has no wind of its own.
        if (windSpeed) leg.append_attribute("windSpeed").set_value(FloatToStr(windSpeed).c_str());
        leg.append_attribute("predefinedCourse").set_value(predefined);
        return *this;
    }
    // elapsedSeconds < 0: no finish attribute.
    RaceDoc& Boat(const std::string& rms, double elapsedSeconds) {
        pugi::xml_node boat = boats_.append_child("boat");
        if (elapsedSeconds >= 0) {
            // Elapsed seconds become a TDateTime offset in days: 4000 s is 4000 / 86400 of a day
            // after kStart.
            boat.append_attribute("finish").set_value(
                FormatIso8601(kStart + elapsedSeconds / 86400).c_str());
        }
        boat.append_attribute("rms").set_value(rms.c_str());
        return *this;
    }
    // The full serialisation, compared before and after a failed run to show the document is
    // unchanged.
    std::string Text() const {
        std::ostringstream out;
        doc_.save(out);
        return out.str();
    }
    pugi::xml_node Root() const { return race_; }
    // i counts boats from 0 in document order, the same index as TQVRRace::Boats(i).
    pugi::xml_node BoatNode(int i) const {
        auto it = boats_.children().begin();
        std::advance(it, i);
        return *it;
    }

private:
    pugi::xml_document doc_;
    // Handles into doc_, valid for as long as this RaceDoc lives.
    pugi::xml_node race_, legs_, boats_;
};

// A failed run raises `error` and leaves the document exactly as it was.
void ExpectFailsUntouched(RaceDoc& doc, const std::string& error) {
    // The race is read before scoring, so any change to the text would come from Score itself.
    const std::string before = doc.Text();
    TQVRRace race(doc.Root());
    EXPECT_EQ(ErrorOf([&] { race.Score(); }), error);
    EXPECT_EQ(doc.Text(), before);
}

// Scoring cases worked out by hand from the scoring rules. Every boat that does not saturate
// finishes in D × (its allowance at a tabulated wind speed w) seconds: it sailed exactly its
// speed at w, so its implied wind is w (to within the search's tolerance) and the curve is read
// only at its tabulated points, where the spline passes through the certificate's values.

const std::vector<int> kSevenSpeeds = {6, 8, 10, 12, 14, 16, 20};

// A boat for the constructed course: beat, reach and run allowances (s/NM) over 6, 8, 10, 12, 14,
// 16, 20 and 24 kn; every reach angle alike, beat angle 42°, gybe angle 150°.
std::string CourseBoat(const std::string& name, const TQVRArray& beat, const TQVRArray& reach,
                       const TQVRArray& run) {
    // Each reach code gets the same table, so a leg at any reach angle reads the same allowances.
    // Beat and run angles are constant across wind speeds.
    Tables tables = {{"BeatAngle", TQVRArray(8, 42)},
                     {"GybeAngle", TQVRArray(8, 150)},
                     {"Beat", beat},
                     {"Run", run}};
    for (const char* code : {"R52", "R60", "R75", "R90", "R110", "R120", "R135", "R150"}) {
        tables.push_back({code, reach});
    }
    return Record(name, ExtendedWindSpeeds, tables);
}

// Speeds k·w·(10024 - w) at every tabulated wind speed w, 3.6 kn at 6 kn: with the far node at
// 10000 kn carrying the 24 kn speed, this parabola is itself the velocity spline (a parabola
// meets the parabolic end conditions), so the curve is known between its tabulated points too.
std::string Parabola(const std::string& name) {
    TQVRArray allowances;
    // Allowance is 3600 / speed in s/NM. At 6 kn, 6 · 10018 = 60108, so the speed is 3.6 kn and
    // the allowance is 3600 · 60108 / 3.6 / 60108 = 1000 s/NM.
    for (int w : ExtendedWindSpeeds) allowances.push_back(3600 * 60108 / 3.6 / (w * (10024.0 - w)));
    return Record(name, ExtendedWindSpeeds, {{"OC", allowances}});
}

// Expected results for one boat, listed in the order the boats are added to the race.
struct Finish {
    std::string rms;
    double elapsedSeconds;
    double impliedWind;
    double allowanceAtRaceWind;  // QVR_TOD; 0 with individual implied winds
    double correctedSeconds;
    const char* correctedTime;
    const char* courseCurve = nullptr;      // "constructedCourseVector", when the case states it
    const char* impliedWindText = nullptr;  // "impliedWind", when the case states it
};

// A race type and distance, whether implied winds are individual, and the boats with their
// expected results.
struct ScoringCase {
    const char* why;
    const char* type;
    const char* distance;  // nullptr: none, the legs make the distance
    bool useBoatIW;
    std::vector<Finish> boats;
};

// The course: 3 NM beat (true wind angle 0°), 2 NM reach (90°), 3 NM run (180°), so each boat's
// course curve is (3 beat + 2 reach + 3 run) / 8:
//               6 kn     8       10      12      14      16      20      24
//   Arrow    1017.5   827.5   710     642.5   604.25  579.5   555     543.75
//   Bramble  1058.75  861.75  740.75  671.25  631.25  605.75  581     572
//   Curlew   1037.5   843.75  724.25  655.5   616.75  592     568.25  557.75
//   Dunlin   1107.5   900     772.5   699.5   657.75  631.5   605     593.75
std::vector<ScoringCase> ScoringCases() {
    // Arrow at 6 kn: (3 × 1100 + 2 × 620 + 3 × 1200) / 8 = 8140 / 8 = 1017.5, the first entry of
    // its row in the table above.
    const std::string arrow = CourseBoat("Arrow", {1100, 900, 780, 720, 690, 672, 656, 650},
                                         {620, 520, 470, 440, 422, 410, 396, 390},
                                         {1200, 960, 800, 700, 640, 600, 560, 540});
    const std::string bramble = CourseBoat("Bramble", {1150, 940, 816, 754, 722, 704, 688, 682},
                                           {650, 546, 494, 462, 443, 431, 416, 410},
                                           {1240, 994, 830, 728, 666, 624, 584, 570});
    const std::string curlew = CourseBoat("Curlew", {1080, 890, 776, 720, 692, 676, 662, 658},
                                          {640, 540, 488, 456, 436, 424, 410, 404},
                                          {1260, 1000, 830, 724, 662, 620, 580, 560});
    const std::string dunlin = CourseBoat("Dunlin", {1200, 980, 850, 786, 752, 734, 716, 710},
                                          {680, 570, 516, 482, 462, 450, 434, 428},
                                          {1300, 1040, 866, 758, 694, 650, 608, 588});

    // Corrected times are written as text and checked exactly. For example, Curlew's 5694 s is 1 h
    // 34 min 54 s, "00:01:34:54".
    return {
        {"Common wind on the constructed course, 8 NM. Bramble's 14 kn is the highest implied wind "
         "(neither the first nor the last boat's); at 14 kn Arrow's 604.25 s/NM is the lowest "
         "allowance: Arrow is scratch and each boat gets E - 8 × own + 8 × 604.25 (4834 s).",
         "0",
         nullptr,
         false,
         {
             {curlew, 5794, 10, 616.75, 5794 - 4934 + 4834, "00:01:34:54",
              "1037.5,843.75,724.25,655.5,616.75,592,568.25,557.75"},
             {bramble, 5050, 14, 631.25, 5050 - 5050 + 4834, "00:01:20:34",
              "1058.75,861.75,740.75,671.25,631.25,605.75,581,572"},
             {arrow, 5140, 12, 604.25, 5140, "00:01:25:40",
              "1017.5,827.5,710,642.5,604.25,579.5,555,543.75"},
             {dunlin, 7200, 8, 657.75, 7200 - 5262 + 4834, "00:01:52:52",
              "1107.5,900,772.5,699.5,657.75,631.5,605,593.75"},
         }},
        {"Individual implied winds on the same course. Bramble sails faster than its 24 kn speed "
         "and "
         "Dunlin slower than its 6 kn speed; Bramble's 24 kn makes Arrow (543.75 s/NM) scratch. A "
         "boat "
         "between the ends gets Arrow's time at its implied wind (Curlew: 8 × 710); one at an end "
         "gets "
         "E - 8 × own + 8 × Arrow's allowance there (Bramble: 4456 - 8 × 572 + 8 × 543.75; Dunlin: "
         "9160 - 8 × 1107.5 + 8 × 1017.5).",
         "0",
         nullptr,
         true,
         {
             {curlew, 5794, 10, 0, 5680, "00:01:34:40"},
             {bramble, 4456, 24, 0, 4230, "00:01:10:30"},
             {arrow, 5140, 12, 0, 5140, "00:01:25:40"},
             {dunlin, 9160, 6, 0, 8440, "00:02:20:40"},
         }},
        {"Windward/leeward course of 6 NM with a seven-speed boat. Race wind 16 kn (First); "
         "Seven's "
         "488 s/NM is the lowest there: E - 6 × own + 6 × 488.",
         "1",
         "6",
         false,
         {
             {Record("Second", ExtendedWindSpeeds,
                     {{"WL", {840, 690, 606, 560, 530, 512, 494, 484}}}),
              3636, 10, 512, 3636 - 3072 + 2928, "00:00:58:12"},
             {Record("First", ExtendedWindSpeeds,
                     {{"WL", {800, 660, 580, 536, 508, 490, 472, 462}}}),
              2940, 16, 490, 2940 - 2940 + 2928, "00:00:48:48"},
             {Record("Seven", kSevenSpeeds, {{"WL", {780, 650, 574, 532, 506, 488, 470}}}), 3192,
              12, 488, 3192, "00:00:53:12"},
         }},
        {"Coastal course of 7.5 NM. Race wind 20 kn (Offing, the middle boat); Inshore's 434 s/NM "
         "is "
         "the lowest there, the seven-speed boat's top allowance 444: E - 7.5 × own + 7.5 × 434.",
         "2",
         "7.5",
         false,
         {
             {Record("Inshore", ExtendedWindSpeeds,
                     {{"OC", {700, 580, 520, 484, 462, 448, 434, 428}}}),
              4350, 8, 434, 4350, "00:01:12:30"},
             {Record("Offing", ExtendedWindSpeeds,
                     {{"OC", {760, 620, 550, 510, 484, 468, 452, 444}}}),
              3390, 20, 452, 3390 - 3390 + 3255, "00:00:54:15"},
             {Record("Seven", kSevenSpeeds, {{"OC", {730, 600, 536, 498, 474, 458, 444}}}), 3555,
              14, 444, 3555 - 3330 + 3255, "00:00:58:00"},
         }},
        {"Halves round away from zero: individual winds, both boats below their 6 kn speed over "
         "2.5 NM. Tie's own allowance time 2.5 × 901 = 2252.5 rounds to 2253 (to even it would be "
         "2252): 2600 - 2253 + 2.5 × 860.",
         "2",
         "2.5",
         true,
         {
             {Record("Tie", ExtendedWindSpeeds, {{"OC", {901, 800, 700, 640, 600, 570, 540, 520}}}),
              2600, 6, 0, 2497, "00:00:41:37"},
             {Record("Scratch", ExtendedWindSpeeds,
                     {{"OC", {860, 760, 670, 610, 575, 550, 525, 505}}}),
              2500, 6, 0, 2500, "00:00:41:40"},
         }},
        {"Halves round away from zero: common wind on constant curves over 2.5 NM. The scratch "
         "boat's allowance time 2.5 × 857 = 2142.5 rounds to 2143 (to even it would be 2142): "
         "2600 - 2.5 × 900 + 2143.",
         "2",
         "2.5",
         false,
         {
             {Flat("Constant", 900), 2600, 0, 900, 2493, "00:00:41:33"},
             {Flat("Scratch", 857), 2500, 0, 857, 2500, "00:00:41:40"},
         }},
        {"Implied wind between tabulated speeds, rounded to 5 decimals. Over 10 NM in 4008.287 s "
         "the boat sails 8.98139 kn, its speed at 14.982421875 kn = 15 - 18 / 2^10, where the "
         "search from 6 to 24 kn stops after ten halvings: 14.98242 kn. Alone, it keeps its time.",
         "2",
         "10",
         false,
         {
             {Parabola("Parabola"), 4008.287, 14.98242, 400.8287, 4008.287, "00:01:06:48", nullptr,
              "14.98242"},
         }},
    };
}

TEST(Score, CasesWorkedOutByHand) {
    for (const ScoringCase& c : ScoringCases()) {
        SCOPED_TRACE(c.why);
        RaceDoc doc(c.type, c.distance, c.useBoatIW);
        // The legs give a true wind angle of 0° (course 0, wind 0), 90° (course 90, wind 180) and
        // 180° (course 180, wind 0): 8 NM in all. Cases with a distance use that instead.
        doc.Leg(3, 0, 0).Leg(2, 90, 180).Leg(3, 180, 0);  // read only for a constructed course
        for (const Finish& f : c.boats) doc.Boat(f.rms, f.elapsedSeconds);
        TQVRRace race(doc.Root());
        race.Score();
        EXPECT_EQ(race.BoatIWUsed, c.useBoatIW);
        for (int i = 0; i < race.Count(); ++i) {
            const Finish& f = c.boats[static_cast<size_t>(i)];
            const TQVRBoat& b = race.Boats(i);
            const pugi::xml_node node = doc.BoatNode(i);
            // The search stops within 0.00001 kn of the boat's speed: a thousandth of a knot of
            // wind where the curve is flattest.
            EXPECT_NEAR(b.ImpliedWind, f.impliedWind, 1e-3) << b.YachtName;
            // QVR_TOD is the boat's allowance at the race wind; it is 0 when each boat has its own
            // implied wind.
            EXPECT_NEAR(b.QVR_TOD, f.allowanceAtRaceWind, 0.01) << b.YachtName;
            EXPECT_NEAR(b.CorrectedSeconds, f.correctedSeconds, 1e-5) << b.YachtName;
            EXPECT_STREQ(node.attribute("correctedTime").value(), f.correctedTime) << b.YachtName;
            if (f.impliedWindText) {
                EXPECT_STREQ(node.attribute("impliedWind").value(), f.impliedWindText)
                    << b.YachtName;
            }
            if (f.courseCurve) {
                EXPECT_STREQ(node.attribute("constructedCourseVector").value(), f.courseCurve)
                    << b.YachtName;
            }
            // No hand-worked case may raise a warning or a boat error.
            EXPECT_STREQ(node.attribute("warning").value(), "") << b.YachtName;
            EXPECT_STREQ(node.attribute("error").value(), "") << b.YachtName;
        }
    }
}

TEST(Score, CommonWindByHand) {
    // Two constant curves on a predefined course of 10 NM: 500 and 600 s/NM.
    RaceDoc doc("OC", "10");
    // Slow's corrected time is 6500 - 10 × 600 + 10 × 500 = 5500 s, which is 1 h 31 min 40 s.
    doc.Boat(Flat("Fast", 500), 5000).Boat(Flat("Slow", 600), 6500);
    TQVRRace race(doc.Root());
    EXPECT_TRUE(race.Predefined());
    EXPECT_EQ(race.Distance(), 10);
    race.Score();
    EXPECT_NEAR(race.Boats(0).CorrectedSeconds, 5000, 1e-6) << "the scratch boat keeps its time";
    EXPECT_NEAR(race.Boats(1).CorrectedSeconds, 6500 - 6000 + 5000, 1e-6);
    // A constant curve has no wind dependence, so its implied wind reads 0.
    EXPECT_EQ(race.Boats(1).ImpliedWind, 0) << "a named constant curve stands for no wind";
    EXPECT_NEAR(race.Boats(1).QVR_TOD, 600, 1e-9);
    EXPECT_FALSE(race.BoatIWUsed);

    const pugi::xml_node slow = doc.BoatNode(1);
    EXPECT_STREQ(slow.attribute("correctedTime").value(), "00:01:31:40");
    EXPECT_STREQ(slow.attribute("impliedWind").value(), "0");
    EXPECT_EQ(StrToFloat(slow.attribute("velocity").value()), race.Boats(1).Velocity);
    // The constant curve is written as its allowance at each of the eight speeds.
    EXPECT_STREQ(slow.attribute("constructedCourseVector").value(),
                 "600,600,600,600,600,600,600,600");
    EXPECT_STREQ(doc.Root().attribute("QVRModuleVersion").value(), "1.4.0.10");
    EXPECT_STREQ(doc.Root().attribute("boatiwused").value(), "false");

    // The full attribute list in order: the two read attributes first, then every result
    // attribute, warning and error included even when empty.
    std::vector<std::string> names;
    for (pugi::xml_attribute a : slow.attributes()) names.push_back(a.name());
    EXPECT_EQ(names, (std::vector<std::string>{"finish", "rms", "warning", "error", "errorMessage",
                                               "impliedWind", "velocity", "correctedTime",
                                               "correctedSeconds", "constructedCourseVector"}));
}

TEST(Score, ABoatWritesItsOwnResults) {
    RaceDoc doc("OC", "10");
    doc.Boat(Flat("Fast", 500), 5000);
    // WriteResult writes whatever the boat's fields hold, without scoring. 90061 s is 1 day 1 h 1
    // min 1 s.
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

    // A default-constructed boat has no document node to write to.
    TQVRBoat detached;
    EXPECT_NO_THROW(detached.WriteResult()) << "a boat read from text alone writes nothing";
}

TEST(Score, ScoringAgainReplacesTheResults) {
    RaceDoc doc("OC", "10");
    doc.Boat(Flat("Fast", 500), 5000).Boat(Flat("Slow", 600), 6500);
    // Two races in turn on one document, each scored twice: results on the node are replaced,
    // never appended.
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
    // Alone, the boat is scratch and keeps its elapsed time. Its implied wind lies strictly inside
    // the 6–24 kn range and is already rounded to five decimals.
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
    // The two tied boats come first; the scratch is the earlier one.
    EXPECT_EQ(ErrorOf([&] { race.Score(); }), "EQVRException: Invalid index (Fast)")
        << "the seven-speed boat is scratch; the index is the fast boat's";
    RaceDoc eightFirst("2", "10", true);
    eightFirst.Boat(eight, 5000).Boat(seven, 5000).Boat(fast, 100);
    TQVRRace other(eightFirst.Root());
    EXPECT_NO_THROW(other.Score());
    // Fast covers 10 NM in 100 s, beyond its 24 kn speed, so its implied wind saturates at 24.
    EXPECT_EQ(other.Boats(2).ImpliedWind, 24);
}

TEST(Score, PredefinedCourseWithoutDistance) {
    // The type is predefined with no distance. The distance is 0, so every velocity is 0, the
    // implied wind settles at the lowest speed, 6 kn, and each boat keeps its elapsed time.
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
        // Leg winds of 10 kn over 3 NM and 14 kn over 1 NM give a distance-weighted wind of 0.75 ×
        // 10 + 0.25 × 14 = 11 kn, with a fixed curve for each boat.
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
                // E - round(4 × own) + round(4 × lowest): the boat's own allowance time is swapped
                // for the scratch boat's.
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
    // 8 NM in 20000 s is 1.44 kn. The second boat's implied wind stops at 6 kn.
    doc.Boat(a, 3600).Boat(b, 20000);  // the second boat is slower than its 6 kn speed
    TQVRRace race(doc.Root());
    race.Score();
    EXPECT_TRUE(race.BoatIWUsed);
    const TQVRBoat& slow = race.Boats(1);
    EXPECT_EQ(slow.ImpliedWind, 6);
    // With individual winds, QVR_TOD is 0 for every boat.
    EXPECT_EQ(slow.QVR_TOD, 0);
    const TQVRCurve& scratch = *race.Boats(0).ScoreCurve();  // the faster curve scratch
    EXPECT_LT(race.Boats(0).QVR_TOD, 9999);
    // At saturation, both allowances are read at the lowest speed, index 0.
    EXPECT_NEAR(
        slow.CorrectedSeconds,
        20000 - std::round(8 * slow.ScoreCurve()->Values(0)) + std::round(8 * scratch.Values(0)),
        1e-3);
}

// The allowance 500 at 6 kn gives 7.2 kn, faster than the 4 kn at 8 kn, so the speed falls and
// then rises across the table.
const Tables kNoBracket = {{"WL", {500, 900, 800, 700, 600, 550, 520}}};

TEST(Score, BoatWithoutImpliedWindIsMarked) {
    // 7 kn is inside the curve's speeds but not between its speeds at the range ends.
    RaceDoc doc("1", "7");
    doc.Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)), 4000)
        .Boat(Record("Odd", {6, 8, 10, 12, 14, 16, 20}, kNoBracket), 3600);
    TQVRRace race(doc.Root());
    race.Score();
    // The boat is marked with error "true" and its message, and its implied wind is written as 0.
    // The other boat is still scored and gets a corrected time.
    EXPECT_STREQ(doc.BoatNode(1).attribute("error").value(), "true");
    EXPECT_STREQ(doc.BoatNode(1).attribute("errorMessage").value(),
                 "Exception: Curve is not monotonic");
    EXPECT_STREQ(doc.BoatNode(1).attribute("impliedWind").value(), "0");
    EXPECT_STREQ(doc.BoatNode(0).attribute("error").value(), "");
    EXPECT_STRNE(doc.BoatNode(0).attribute("correctedTime").value(), "");
}

TEST(Score, BoatWithoutImpliedWindEndsAnIndividualWindRun) {
    // The same boat with individual winds ends the whole run instead of being marked.
    RaceDoc doc("1", "7", true);
    doc.Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)), 4000)
        .Boat(Record("Odd", {6, 8, 10, 12, 14, 16, 20}, kNoBracket), 3600);
    // The boat whose implied wind was not found needs the scratch boat's speed at 0 kn.
    ExpectFailsUntouched(doc, "EZeroDivide: Floating point division by zero (Odd)");
}

TEST(Score, WarningForACurveThatIsNotMonotonic) {
    RaceDoc doc("1", "7");
    doc.Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 7)), 4000);  // WL not monotonic
    TQVRRace race(doc.Root());
    race.Score();
    EXPECT_STREQ(doc.BoatNode(0).attribute("warning").value(), "Curve is not monotonic");
    EXPECT_STREQ(doc.BoatNode(0).attribute("error").value(), "");
    // A warning does not stop scoring: an implied wind above 6 kn is still found.
    EXPECT_GT(race.Boats(0).ImpliedWind, 6);
}

TEST(Score, BoatWithoutFinishTime) {
    RaceDoc doc("1", "7");
    doc.Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)), 4000)
        .Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 1)), -1);
    TQVRRace race(doc.Root());
    race.Score();
    // Without a finish the velocity comes out negative, and the implied wind settles at 6 kn.
    EXPECT_LT(race.Boats(1).Velocity, 0);
    EXPECT_EQ(race.Boats(1).ImpliedWind, 6);
}

// A failure that ends the run and belongs to one boat keeps its kind and message and names the
// boat: sail number and name as the certificate gives them.
TEST(Score, FailuresThatEndTheRun) {
    RaceDoc noBoats("1", "7");
    // A race with no boats is refused before any boat is read.
    ExpectFailsUntouched(noBoats, "EQVRException: The race has no boats");

    RaceDoc noTime("1", "7");
    noTime.Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)), 4000)
        .Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 1)), 0);
    // An elapsed time of 0 divides by zero. The boat is named by sail number and yacht name.
    ExpectFailsUntouched(noTime, "EZeroDivide: Floating point division by zero (" +
                                     fleetgen::MakeBoat(2, 1).sailNo + " " +
                                     fleetgen::MakeBoat(2, 1).yachtName + ")");

    RaceDoc zeroCourse("0");
    // A constructed course of 0 NM makes the boat's course curve invalid.
    zeroCourse.Leg(0, 0, 0).Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)), 4000);
    const std::string first =
        fleetgen::MakeBoat(2, 0).sailNo + " " + fleetgen::MakeBoat(2, 0).yachtName;
    ExpectFailsUntouched(zeroCourse,
                         "EInvalidOp: Invalid floating point operation (" + first + ")");

    // A predefined course on a curve the boats do not have: all allowances 0, infinite speeds.
    RaceDoc noCurve("XYZ", "5");
    noCurve.Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)), 4000);
    ExpectFailsUntouched(noCurve,
                         "EInvalidOp: Invalid floating point operation: curve \"XYZ\" has "
                         "the allowance 0 at 6 kn (" +
                             first + ")");

    // A boat without a certificate has neither: its place in the race stands for it.
    RaceDoc noCertificate("1", "7");
    noCertificate.Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)), 4000).Boat("", 3600);
    // The number counts boats from 1, in document order.
    ExpectFailsUntouched(noCertificate, "EQVRException: The boat has no wind speeds (boat 2)");
}

TEST(RaceDocument, ReadingTheRace) {
    RaceDoc doc("4", "3.5", true);
    // predefinedCourse 1 reads as pdcWL, and type "4" as the file code CR.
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
    // Both legs sum to 2 + 1.5 = 3.5 NM, the same as the distance attribute here.
    EXPECT_EQ(race.Distance(), 3.5) << "constructed course: the legs' sum";

    pugi::xml_document bare;
    // With no type, no boats and no distance, the file code is "0", the count is 0 and the
    // distance is 0.
    bare.load_string("<race><legs/></race>");
    TQVRRace empty(bare.document_element());
    EXPECT_EQ(empty.FileCode, "0");
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.Distance(), 0);
}

TEST(RaceDocument, ReadingErrorsSayWhere) {
    pugi::xml_document doc;
    auto readingError = [&](const char* xml) {
        // Each call reloads the shared document and reads a fresh race from it.
        doc.load_string(xml);
        return ErrorOf([&] { TQVRRace race(doc.document_element()); });
    };
    // The location is added after the attribute, and legs are counted from 1.
    EXPECT_EQ(
        readingError(R"(<race><legs><leg distance="1"/><leg distance="12,5"/></legs></race>)"),
        "EConvertError: '12,5' is not a valid floating point value (attribute \"distance\") "
        "in leg 2");
    // The certificate failure is wrapped once more when it is tied to its boat, hence the doubled
    // prefix.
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

// A distance that cannot be sailed is a reading error naming the leg or the race; NaN and empty
// text are "not given" (0) as before.
TEST(RaceDocument, DistancesThatCannotBeSailed) {
    // Negative distances are refused with the location, and -0 is accepted as 0. An overflowing
    // value is a conversion error, and NaN or empty text reads as not given.
    const struct {
        const char* xml;
        const char* error;  // "" when the race reads
    } cases[] = {
        {R"(<race><legs><leg distance="1"/><leg distance="-5"/></legs></race>)",
         "Exception: a distance of -5 NM cannot be sailed (attribute \"distance\") in leg 2"},
        {R"(<race><legs><leg distance="-0.001"/></legs></race>)",
         "Exception: a distance of -0.001 NM cannot be sailed (attribute \"distance\") in leg 1"},
        {R"(<race distance="-1e20"><legs/></race>)",
         "Exception: a distance of -1e20 NM cannot be sailed (attribute \"distance\") in race"},
        {R"(<race distance="1e999"><legs/></race>)",
         "EConvertError: '1e999' is not a valid floating point value (attribute \"distance\") "
         "in race"},
        {R"(<race distance="NaN"><legs><leg distance=""/></legs></race>)", ""},
        {R"(<race distance="0"><legs><leg distance="0"/><leg distance="-0"/></legs></race>)", ""},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(c.xml));
        EXPECT_EQ(ErrorOf([&] { TQVRRace race(doc.document_element()); }),
                  *c.error ? c.error : "no error")
            << c.xml;
    }
}

// A corrected time beyond ten years (a race distance of 1E300 NM, a finish in another century)
// ends the run naming the boat, and no result is written; no day count is ever made of a number
// beyond the range of whole numbers.
TEST(Score, CorrectedTimesBeyondTenYearsEndTheRun) {
    // "sail number yacht name", as failure messages name a boat.
    auto label = [](int i) {
        return fleetgen::MakeBoat(2, i).sailNo + " " + fleetgen::MakeBoat(2, i).yachtName;
    };
    const struct {
        const char* why;
        const char* distance;
        double elapsedSeconds;
        int failing;  // the boat named
    } cases[] = {
        // The scratch boat keeps her elapsed time; the other's allowance time is beyond reason.
        {"a race of 1E300 NM", "1e300", 4000, 1},
        {"a finish 11 years after the start", "7", 11 * 365.25 * 86400, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Type "1" with the given distance; boat 0 is the scratch in the first case.
        RaceDoc doc("1", c.distance);
        doc.Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)), c.elapsedSeconds)
            .Boat(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 1)), 4100);
        const std::string before = doc.Text();
        TQVRRace race(doc.Root());
        const std::string error = ErrorOf([&] { race.Score(); });
        // The number in the message is not fixed, so only its start and its end are checked.
        EXPECT_EQ(error.rfind("Exception: the corrected time ", 0), 0u) << error;
        const std::string end = " s is beyond ten years: the race's distance or the boat's times "
                                "cannot be right (" + label(c.failing) + ")";
        // This takes the end of the message only when the message is long enough. Otherwise the
        // whole text is compared and the check fails plainly.
        EXPECT_EQ(error.size() > end.size() ? error.substr(error.size() - end.size()) : error, end);
        EXPECT_EQ(doc.Text(), before);
    }
    // A huge value, a negative value beyond the range, NaN and infinity are all refused rather
    // than turned into a day count.
    for (double seconds : {1e300, -1e20, std::nan(""), HUGE_VAL}) {
        EXPECT_EQ(ErrorOf([&] { FormatCorrectedTime(seconds); }).rfind("EInvalidOp: ", 0), 0u)
            << seconds;
    }
    // 3.9e9 s is 45138 days and 76800 s, which is 21 h 20 min, so a large negative time within
    // range still formats.
    EXPECT_EQ(FormatCorrectedTime(-3.9e9), "-45138:21:20:00") << "a boat without a finish";
}

// The stored-result rule that results sheets and the editor share.
TEST(RaceDocument, SaneStoredResults) {
    // The finish is 0.1 day after the start. A start of 0 in the cases stands for no start.
    const TDateTime start = kStart, finish = kStart + 0.1;
    const struct {
        double corrected, wind;
        TDateTime start;
        bool sane;
    } cases[] = {
        {4831, 13.2, start, true},
        {1, 0, start, true},
        {SaneCorrectedSeconds, 100, start, true},
        {-5, 10, start, false},
        {0, 10, start, false},
        {1e308, 10, start, false},
        {std::nan(""), 10, start, false},
        {SaneCorrectedSeconds + 1, 10, start, false},
        {4831, -0.1, start, false},
        {4831, 100.5, start, false},
        {4831, std::nan(""), start, false},
        // Without a start the elapsed times count from 1899: ranked by them all the same.
        {3.9e9, 10, 0, true},
        {1e300, 10, 0, false},
    };
    // A stored result is sane when its corrected time is finite and in (0, SaneCorrectedSeconds]
    // and its wind is in [0, 100]. Without a start, elapsed times counted from 1899 such as 3.9e9
    // s also pass.
    for (const auto& c : cases) {
        EXPECT_EQ(IsSaneStoredResult(c.corrected, c.wind, c.start, finish), c.sane)
            << c.corrected << " " << c.wind << " start " << c.start;
    }
}

}  // namespace
}  // namespace qvr
