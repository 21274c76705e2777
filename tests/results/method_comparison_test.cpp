/*
 * Tests CompareScoringMethods, which scores a race document under each scoring method the
 * certificates offer, side by side with the race as set. Each test builds a race with the
 * fixture's BuildRace and runs the comparison. It then looks methods up by id and checks corrected
 * times, implied winds, ranks, winners, place changes, and the reasons a method could not score.
 * Several results are checked against the module's own scoring (TQVRRace) of a copy or of a
 * differently set race. The CSV export is read back with the RFC 4180 reader to check quoting,
 * empty fields for unranked boats and neutralised formulas.
 */
#include "results/method_comparison.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/number_format.h"
#include "engine/race.h"
#include "engine/race_document.h"
#include "results/csv.h"
#include "tests/results/csv_reader.h"
#include "tests/results/race_fixture.h"

namespace qvr {
namespace {

using testing::Boat;
using testing::BuildRace;
using testing::Entry;
using testing::RaceSetup;
using testing::Without;

// A missing id fails the test but still returns 0, so the caller goes on reading the as-set method
// instead of indexing out of range.
size_t MethodIndex(const MethodComparison& c, const std::string& id) {
    for (size_t m = 0; m < c.Methods.size(); ++m) {
        if (c.Methods[m].Id == id) return m;
    }
    ADD_FAILURE() << "no method " << id;
    return 0;
}

// Reads a coefficient by its file code, so the expected corrected time is recomputed from the
// certificate and not from the comparison.
double Coefficient(const fleetgen::SyntheticBoat& boat, const std::string& fileCode) {
    for (const auto& [code, value] : boat.coefs) {
        if (code == fileCode) return value;
    }
    throw std::out_of_range(fileCode);
}

// One rank per boat in race order for the given method; nullopt where the method ranks no one.
std::vector<std::optional<int>> Ranks(const MethodComparison& c, size_t method) {
    std::vector<std::optional<int>> ranks;
    for (const ComparedBoat& b : c.Boats) ranks.push_back(b.Outcomes[method].Rank);
    return ranks;
}

// Serialising the document lets a test check that the comparison left it unchanged.
std::string Xml(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out);
    return out.str();
}

// North Wave, Silver Spirit and Golden Comet on a beat and a run of 3 NM. On the constructed
// course Silver Spirit saves her time on North Wave by a few seconds; time on time, whose factor
// favours North Wave a little more, puts North Wave first.
std::vector<Entry> Disagreeing() { return {Boat(0, 3500), Boat(1, 3882), Boat(2, 4300)}; }

TEST(MethodComparison, TimeOnTimeChangesTheOrderOfTheConstructedCourse) {
    const std::vector<Entry> boats = Disagreeing();
    pugi::xml_document doc;
    BuildRace(doc, boats);
    // The snapshot is taken before comparing: the comparison must not write its scores into the
    // caller's document.
    const std::string before = Xml(doc);
    const MethodComparison c = CompareScoringMethods(doc.document_element());
    EXPECT_EQ(Xml(doc), before) << "the document is not scored";

    const size_t tot = MethodIndex(c, "TMF_Inshore");
    const size_t tod = MethodIndex(c, "ILCWA");
    // AsSet is index 0, the same position read as Outcomes[0] below; the other methods are found
    // by id.
    EXPECT_EQ(c.Methods[MethodComparison::AsSet].Name, "As set: constructed course, common wind");
    EXPECT_EQ(c.Methods[tot].Name, "ToT - Windward/Leeward (TMF_Inshore)");
    EXPECT_EQ(c.Methods[tot].Kind, skTOT);

    // The race as set is the module's own result: North Wave, the scratch boat, keeps her
    // elapsed time.
    pugi::xml_document copy;
    // Scoring a copy keeps the original document unscored, as the comparison left it.
    copy.reset(doc);
    TQVRRace module(copy.document_element());
    module.Score();
    for (int i = 0; i < module.Count(); ++i) {
        EXPECT_EQ(c.Boats[static_cast<size_t>(i)].Outcomes[0].CorrectedSeconds,
                  module.Boats(i).CorrectedSeconds);
        EXPECT_EQ(c.Boats[static_cast<size_t>(i)].Outcomes[0].ImpliedWind,
                  module.Boats(i).ImpliedWind);
    }
    // North Wave's corrected time is her elapsed 3500 s, 58 min 20 s, shown in the four-field
    // corrected format.
    EXPECT_EQ(FormatCorrectedTime(c.Boats[0].Outcomes[0].CorrectedSeconds), "00:00:58:20");
    // Silver Spirit first, North Wave second, Golden Comet third.
    EXPECT_EQ(Ranks(c, MethodComparison::AsSet), (std::vector<std::optional<int>>{2, 1, 3}));

    // Time on time: elapsed times the boat's factor; time on distance: elapsed minus the
    // coefficient's allowance over the 6 NM, rounded to the second.
    for (size_t i = 0; i < boats.size(); ++i) {
        const Entry& e = boats[i];
        EXPECT_NEAR(c.Boats[i].Outcomes[tot].CorrectedSeconds,
                    *e.elapsedSeconds * Coefficient(e.boat, "TMF_Inshore"), 1e-6);
        // Time on distance subtracts the ILCWA allowance times the 6 NM, rounded to the whole
        // second before the subtraction.
        EXPECT_NEAR(c.Boats[i].Outcomes[tod].CorrectedSeconds,
                    *e.elapsedSeconds - std::round(Coefficient(e.boat, "ILCWA") * 6), 1e-6);
        // Time on time yields no implied wind.
        EXPECT_FALSE(c.Boats[i].Outcomes[tot].ImpliedWind);
    }
    // North Wave's 3500 s times her factor gives 4765.25 s, shown as 1 h 19 min 25 s.
    EXPECT_EQ(FormatCorrectedTime(c.Boats[0].Outcomes[tot].CorrectedSeconds), "00:01:19:25");
    EXPECT_EQ(Ranks(c, tot), (std::vector<std::optional<int>>{1, 2, 3}));

    // Winners holds boat indices: Silver Spirit (1) as set, North Wave (0) under time on time.
    EXPECT_EQ(c.Methods[MethodComparison::AsSet].Winners, std::vector<size_t>{1});
    EXPECT_EQ(c.Methods[tot].Winners, std::vector<size_t>{0});
    EXPECT_EQ(c.Methods[MethodComparison::AsSet].PlaceChanges, 0);
    // PlaceChanges counts the boats whose rank differs from the as-set rank: the first two swap,
    // so 2, and the as-set method is compared with itself, so 0.
    EXPECT_EQ(c.Methods[tot].PlaceChanges, 2);
    EXPECT_TRUE(c.Boats[0].ChangesPlace(tot));
    EXPECT_TRUE(c.Boats[1].ChangesPlace(tot));
    EXPECT_FALSE(c.Boats[2].ChangesPlace(tot));
    // A spread of 1 means North Wave's rank varies by one place over the methods; Golden Comet's
    // never varies.
    EXPECT_EQ(c.Boats[0].RankSpread, 1);
    EXPECT_EQ(c.Boats[2].RankSpread, 0) << "last under every method";
    // OrderByRank lists boat indices from first to last under one method.
    EXPECT_EQ(OrderByRank(c, MethodComparison::AsSet), (std::vector<size_t>{1, 0, 2}));
    EXPECT_EQ(OrderByRank(c, tot), (std::vector<size_t>{0, 1, 2}));
}

TEST(MethodComparison, AMethodThatCannotScoreIsListedWithItsReason) {
    RaceSetup predefinedWithoutDistance;
    predefinedWithoutDistance.type = 1;
    fleetgen::SyntheticBoat noOC = fleetgen::MakeBoat(2, 1);
    std::erase_if(noOC.tables, [](const auto& t) { return t.first == "OC"; });
    // The reason names the boats concerned: with four boats missing APHT it names three and counts
    // the fourth. A finish at the start gives zero elapsed time, and the module's division fails.
    // The as-set method then reports the exception with the boat's name, while time on time still
    // scores.
    const struct {
        const char* why;
        std::vector<Entry> boats;
        RaceSetup setup;
        const char* method;
        const char* reason;
        const char* stillScored;
    } cases[] = {
        {"a boat without the coefficient",
         {Boat(0, 3500), Without(Boat(1, 3882), "APHD"), Boat(2, 4300)},
         {},
         "APHD",
         "no APHD coefficient for NED 1001 Silver Spirit",
         "APHT"},
        {"several boats without it",
         {Without(Boat(0, 3500), "APHT"), Without(Boat(1, 3882), "APHT"),
          Without(Boat(2, 4300), "APHT"), Without(Boat(3, 4100), "APHT")},
         {},
         "APHT",
         "no APHT coefficient for FRA 1000 North Wave, NED 1001 Silver Spirit, ESP 1002 Golden "
         "Comet and 1 more",
         "APHD"},
        {"a boat without the curve",
         {Boat(0, 3500), {noOC, 3882, {}, {}}},
         {},
         "OC",
         "no OC curve for NED 1001 Silver Spirit",
         "WL"},
        {"a finish at the start: the module divides by zero",
         {Boat(0, 3500), Boat(1, 0.0), Boat(2, 4300)},
         {},
         "as-set",
         "EZeroDivide: Floating point division by zero (NED 1001 Silver Spirit)",
         "TMF_Inshore"},
        {"a predefined course without a distance", Disagreeing(), predefinedWithoutDistance, "OC",
         "the race has no distance", "as-set"},
        {"time on distance without a distance", Disagreeing(), predefinedWithoutDistance, "ILCWA",
         "the race has no distance", "TMF_Inshore"},
    };
    // Each case must leave its method unscored with the exact reason, no winners and no ranks,
    // while a second method still scores.
    for (const auto& k : cases) {
        pugi::xml_document doc;
        BuildRace(doc, k.boats, k.setup);
        const MethodComparison c = CompareScoringMethods(doc.document_element());
        const ScoringMethod& m = c.Methods[MethodIndex(c, k.method)];
        EXPECT_FALSE(m.Scored) << k.why;
        EXPECT_EQ(m.Reason, k.reason) << k.why;
        EXPECT_TRUE(m.Winners.empty()) << k.why;
        // A method that did not score counts no place changes.
        EXPECT_FALSE(m.PlaceChanges) << k.why;
        for (const ComparedBoat& b : c.Boats) {
            EXPECT_FALSE(b.Outcomes[MethodIndex(c, k.method)].Rank) << k.why;
        }
        EXPECT_TRUE(c.Methods[MethodIndex(c, k.stillScored)].Scored) << k.why;
    }
}

// The predefined curves over the constructed course's distance score as the module scores the
// same race set as that predefined course.
TEST(MethodComparison, PredefinedCurvesScoreOverTheRaceDistance) {
    // Each predefined curve is paired with the race type that sets the module's predefined course
    // of that curve: 1 for WL, 2 for OC.
    const std::pair<const char*, int> courses[] = {{"WL", 1}, {"OC", 2}};
    for (const auto& [code, type] : courses) {
        pugi::xml_document constructed;
        BuildRace(constructed, Disagreeing());
        const MethodComparison c = CompareScoringMethods(constructed.document_element());
        const size_t m = MethodIndex(c, code);
        // On failure the reason the method did not score is printed.
        ASSERT_TRUE(c.Methods[m].Scored) << code << ": " << c.Methods[m].Reason;

        RaceSetup predefined;
        predefined.type = type;
        predefined.distance = 6;  // the two legs of 3 NM
        pugi::xml_document doc;
        BuildRace(doc, Disagreeing(), predefined);
        // The module scores the same boats on the predefined course over 6 NM; corrected times and
        // implied winds must match exactly, not just nearly.
        TQVRRace module(doc.document_element());
        module.Score();
        for (int i = 0; i < module.Count(); ++i) {
            const MethodOutcome& o = c.Boats[static_cast<size_t>(i)].Outcomes[m];
            EXPECT_EQ(o.CorrectedSeconds, module.Boats(i).CorrectedSeconds) << code << " " << i;
            EXPECT_EQ(o.ImpliedWind, module.Boats(i).ImpliedWind) << code << " " << i;
        }
    }

    // The example race, a constructed course of six legs: Golden Dancer (ESP 1002) on the
    // windward/leeward curve over its distance.
    pugi::xml_document example;
    // The example race must load; otherwise the checks below would read an empty document.
    ASSERT_TRUE(example.load_file(QVR_EXAMPLES "/races/course.xml"));
    const MethodComparison c = CompareScoringMethods(example.document_element());
    const MethodOutcome& esp = c.Boats[2].Outcomes[MethodIndex(c, "WL")];
    ASSERT_EQ(c.Boats[2].SailNo, "ESP 1002");
    // Formatting to whole seconds and five decimals compares only the digits shown.
    EXPECT_EQ(FormatFixed(esp.CorrectedSeconds, 0), "4826");
    ASSERT_TRUE(esp.ImpliedWind);
    EXPECT_EQ(FormatFixed(*esp.ImpliedWind, 5), "9.16166");
}

TEST(MethodComparison, BoatsWithoutAUsableFinishComeAfterTheRanked) {
    pugi::xml_document doc;
    // A missing finish and a finish 600 s before the start both leave a boat unranked, yet the
    // module still scores all four.
    BuildRace(doc, {Boat(0, std::nullopt), Boat(1, 3882), Boat(2, -600), Boat(3, 4100)});
    const MethodComparison c = CompareScoringMethods(doc.document_element());
    ASSERT_TRUE(c.Methods[MethodComparison::AsSet].Scored)
        << "the module scores them all: " << c.Methods[0].Reason;
    EXPECT_EQ(c.Boats[0].Finish, FinishState::NoFinish);
    EXPECT_EQ(c.Boats[2].Finish, FinishState::BeforeStart);
    for (size_t m = 0; m < c.Methods.size(); ++m) {
        if (!c.Methods[m].Scored) continue;
        EXPECT_FALSE(c.Boats[0].Outcomes[m].Rank) << c.Methods[m].Id;
        EXPECT_FALSE(c.Boats[2].Outcomes[m].Rank) << c.Methods[m].Id;
        // Unranked boats follow the ranked ones: boat 0 third, boat 2 fourth.
        EXPECT_EQ(OrderByRank(c, m).size(), 4u);
        EXPECT_EQ(OrderByRank(c, m)[2], 0u) << c.Methods[m].Id;
        EXPECT_EQ(OrderByRank(c, m)[3], 2u) << c.Methods[m].Id;
    }
    // A boat that no method ranks has no rank spread.
    EXPECT_FALSE(c.Boats[0].RankSpread);
    // Boat 3 at 4100 s beats Silver Spirit at 3882 s on corrected time as set.
    EXPECT_EQ(Ranks(c, MethodComparison::AsSet),
              (std::vector<std::optional<int>>{std::nullopt, 2, std::nullopt, 1}));
}

TEST(MethodComparison, SingleNumbersOfTheBoatsCountryTheRatingAuthorityAndAnyCountry) {
    // A German fleet: the rating authority's All Purpose and Windward/Leeward numbers, the
    // German triple numbers, which Germany uses time on time only, and the numbers valid for
    // every country, the triple numbers time on distance among them.
    pugi::xml_document doc;
    // A single German boat: which single numbers are compared follows from her certificate's
    // country, plus those valid everywhere.
    BuildRace(doc, {Boat(3, 4100)});
    const MethodComparison c = CompareScoringMethods(doc.document_element());
    std::vector<std::string> ids;
    for (const ScoringMethod& m : c.Methods) ids.push_back(m.Id);
    EXPECT_EQ(ids, (std::vector<std::string>{"as-set",
                                             "own-wind",
                                             "WL",
                                             "OC",
                                             "APHD",
                                             "APHT",
                                             "ILCWA",
                                             "TMF_Inshore",
                                             "TN_Offshore_Low",
                                             "TN_Offshore_Medium",
                                             "TN_Offshore_High",
                                             "TN_Inshore_Low",
                                             "TN_Inshore_Medium",
                                             "TN_Inshore_High",
                                             "OSN",
                                             "TMF_Offshore",
                                             "TND_Offshore_Low",
                                             "TND_Offshore_Medium",
                                             "TND_Offshore_High",
                                             "TND_Inshore_Low",
                                             "TND_Inshore_Medium",
                                             "TND_Inshore_High",
                                             "Pred_Up_TOD",
                                             "Pred_Down_TOD",
                                             "Pred_Up_TOT",
                                             "Pred_Down_TOT",
                                             "GPH"}));
    // The second method is the other choice of wind: with a common wind as set, it is each boat's
    // own implied wind.
    EXPECT_EQ(c.Methods[1].Name, "Constructed course, each boat's own implied wind");
    EXPECT_EQ(c.Methods[2].Name, "Predefined course WL (Windward/Leeward), common wind");

    // Scored at the boats' own implied winds, the other choice is the common wind.
    RaceSetup ownWinds;
    // With own winds set, the alternative becomes the common wind, under the id common-wind.
    ownWinds.useBoatIW = true;
    pugi::xml_document own;
    BuildRace(own, {Boat(3, 4100)}, ownWinds);
    const MethodComparison o = CompareScoringMethods(own.document_element());
    EXPECT_EQ(o.Methods[0].Name, "As set: constructed course, each boat's own implied wind");
    EXPECT_EQ(o.Methods[1].Id, "common-wind");
    EXPECT_EQ(o.Methods[1].Name, "Constructed course, common wind");
}

// Scoring types of no country in particular are valid for every country: GPH among them.
TEST(MethodComparison, TypesOfAnyCountryAreCompared) {
    // GPH scores only when every boat carries it; when one lacks it, CoefficientMissing marks the
    // method as one that a missing coefficient stopped.
    const struct {
        std::vector<Entry> boats;
        bool scored;
        const char* why;
    } cases[] = {
        {{Boat(0, 3500), Boat(1, 3882)}, true, "two boats that both carry GPH"},
        {{Boat(3, 4100)}, true, "a German boat alone"},
        {{Boat(0, 3500), Without(Boat(1, 3882), "GPH")}, false, "a boat without it"},
    };
    for (const auto& k : cases) {
        pugi::xml_document doc;
        BuildRace(doc, k.boats);
        const MethodComparison c = CompareScoringMethods(doc.document_element());
        const ScoringMethod& gph = c.Methods[MethodIndex(c, "GPH")];
        EXPECT_EQ(gph.Name, "ToD - GPH (GPH)") << k.why;
        EXPECT_EQ(gph.Scored, k.scored) << k.why << ": " << gph.Reason;
        EXPECT_EQ(gph.CoefficientMissing, !k.scored) << k.why;
    }
}

// The methods a missing coefficient keeps from scoring are left out of the table a reader takes
// in at a glance, and counted; everything else stays as it was.
TEST(MethodComparison, MethodsWithoutACoefficientAreCounted) {
    pugi::xml_document doc;
    // Silver Spirit lacks both GPH and APHT, so exactly two methods are kept from scoring by a
    // missing coefficient.
    BuildRace(doc, {Boat(0, 3500), Without(Without(Boat(1, 3882), "GPH"), "APHT"), Boat(2, 4300)});
    const MethodComparison all = CompareScoringMethods(doc.document_element());
    // The filtered copy drops those methods and their outcomes at the same positions, so method
    // and outcome indices stay aligned.
    const MethodComparison shown = WithoutCoefficientMissing(all);
    EXPECT_EQ(CoefficientMissingCount(all), 2u);
    EXPECT_EQ(CoefficientMissingCount(shown), 0u);
    ASSERT_EQ(shown.Methods.size(), all.Methods.size() - 2);
    // m walks the full list and s the filtered one; s advances only for methods that are kept.
    for (size_t m = 0, s = 0; m < all.Methods.size(); ++m) {
        if (all.Methods[m].Id == "GPH" || all.Methods[m].Id == "APHT") {
            EXPECT_TRUE(all.Methods[m].CoefficientMissing) << all.Methods[m].Id;
            continue;
        }
        EXPECT_FALSE(all.Methods[m].CoefficientMissing) << all.Methods[m].Id;
        EXPECT_EQ(shown.Methods[s].Id, all.Methods[m].Id);
        for (size_t i = 0; i < all.Boats.size(); ++i) {
            EXPECT_EQ(shown.Boats[i].Outcomes[s].Rank, all.Boats[i].Outcomes[m].Rank);
            EXPECT_EQ(shown.Boats[i].Outcomes[s].CorrectedSeconds,
                      all.Boats[i].Outcomes[m].CorrectedSeconds);
        }
        ++s;
    }
    // The removed methods ranked no one, so the rank spreads stay the same.
    for (size_t i = 0; i < all.Boats.size(); ++i) {
        EXPECT_EQ(shown.Boats[i].RankSpread, all.Boats[i].RankSpread);
    }
    // The text agrees in number: method for 1, methods otherwise.
    EXPECT_EQ(CoefficientMissingText(18),
              "18 single-number methods cannot score: a coefficient is missing");
    EXPECT_EQ(CoefficientMissingText(1),
              "1 single-number method cannot score: a coefficient is missing");
}

TEST(MethodComparison, CsvReadsBackFieldByField) {
    std::vector<Entry> boats = Disagreeing();
    // Quotes, a comma and CR LF inside names must survive the CSV round trip; the added fourth
    // boat without a finish checks the empty fields.
    boats[1].boat.yachtName = "Silver \"Spirit\", II";
    boats[1].boat.yClass = "Line\r\nbreak";
    boats.push_back(Boat(3, std::nullopt));
    pugi::xml_document doc;
    BuildRace(doc, boats);
    const MethodComparison c = CompareScoringMethods(doc.document_element());
    const auto records = testing::ReadCsv(ComparisonCsv(c));

    // One header, then one record per method and boat.
    ASSERT_EQ(records.size(), 1 + c.Methods.size() * boats.size());
    EXPECT_EQ(records[0],
              (std::vector<std::string>{"method", "method name", "sail number", "yacht", "class",
                                        "elapsed seconds", "corrected", "corrected seconds",
                                        "implied wind", "rank", "rank as set", "note"}));
    // Expected values come from the comparison itself, formatted as the export formats them.
    const MethodOutcome& spirit = c.Boats[1].Outcomes[0];
    EXPECT_EQ(records[1],
              (std::vector<std::string>{"as-set", "As set: constructed course, common wind",
                                        "NED 1001", "Silver \"Spirit\", II", "Line\r\nbreak",
                                        "3882", FormatCorrectedTime(spirit.CorrectedSeconds),
                                        FloatToStr(ExportedSeconds(spirit.CorrectedSeconds)),
                                        FloatToStr(*spirit.ImpliedWind), "1", "1", ""}));
    // Record 4 is the fourth boat under the as-set method: every number is empty and the note
    // gives the reason.
    EXPECT_EQ(records[4], (std::vector<std::string>{
                              "as-set", "As set: constructed course, common wind", "GER 1003",
                              "Golden Comet", "Osprey 45", "", "", "", "", "", "", "no finish"}));
    const size_t tot = MethodIndex(c, "TMF_Inshore");
    // Records are grouped by method, so the first boat under method tot sits at 1 + tot times the
    // boat count.
    const auto& first = records[1 + tot * boats.size()];
    EXPECT_EQ(first[0], "TMF_Inshore");
    EXPECT_EQ(first[3], "North Wave");
    EXPECT_EQ(first[7], "4765.25");
    EXPECT_EQ(first[8], "") << "time on time has no implied wind";
    EXPECT_EQ(first[9], "1");
    // North Wave is first under time on time and second as set.
    EXPECT_EQ(first[10], "2");
}

// A disqualified boat takes no place under any method, even with a finish time, and comes last.
TEST(MethodComparison, ABoatWithACodeTakesNoPlace) {
    pugi::xml_document doc;
    // Silver Spirit gets the DSQ code while keeping her finish time.
    BuildRace(doc, {Boat(0, 3500), testing::Coded(Boat(1, 3882), "DSQ"), Boat(2, 4300)});
    const MethodComparison c = CompareScoringMethods(doc.document_element());
    for (size_t m = 0; m < c.Methods.size(); ++m) {
        if (!c.Methods[m].Scored) continue;
        EXPECT_FALSE(c.Boats[1].Outcomes[m].Rank) << c.Methods[m].Id;
        EXPECT_EQ(OrderByRank(c, m).back(), 1u) << c.Methods[m].Id;
        std::vector<int> ranks;
        // value_or(0) turns a missing rank into 0, which then fails the comparison with {1, 2}.
        for (size_t i : {0u, 2u}) ranks.push_back(c.Boats[i].Outcomes[m].Rank.value_or(0));
        std::sort(ranks.begin(), ranks.end());
        EXPECT_EQ(ranks, (std::vector<int>{1, 2})) << "the others move up: " << c.Methods[m].Id;
    }
    EXPECT_EQ(c.Boats[1].Mark(), "DSQ");
    const auto records = testing::ReadCsv(ComparisonCsv(c));
    EXPECT_EQ(records[3][11], "DSQ") << "the as-set method's last record is the DSQ boat";
}

// Names that begin with + or = would run as formulas in a spreadsheet; the export prefixes them
// with an apostrophe.
TEST(MethodComparison, CsvNamesCannotRunAsFormulas) {
    std::vector<Entry> boats = Disagreeing();
    boats[0].boat.yachtName = "+SUM(1,2)";
    boats[1].boat.sailNo = "=1+1";
    pugi::xml_document doc;
    BuildRace(doc, boats);
    const MethodComparison c = CompareScoringMethods(doc.document_element());
    const auto records = testing::ReadCsv(ComparisonCsv(c));
    ASSERT_EQ(records.size(), 1 + c.Methods.size() * boats.size());
    size_t yachts = 0, sailNumbers = 0;
    for (const auto& record : records) {
        // Each name appears once per method, so each count must equal the number of methods.
        yachts += record[3] == "'+SUM(1,2)";
        sailNumbers += record[2] == "'=1+1";
        for (const std::string& field : record) {
            // Every field is checked, headers and numbers included.
            EXPECT_FALSE(IsFormulaCell(field)) << field;
        }
    }
    EXPECT_EQ(yachts, c.Methods.size());
    EXPECT_EQ(sailNumbers, c.Methods.size());
}

}  // namespace
}  // namespace qvr
