/*
 * Tests the scoring-type catalogue: the legacy, preset and full type lists, the single-number
 * coefficients, and the lookups over them. Listing prints all four lists in one text form, so the
 * first test compares everything against a stored file at once and FirstDifference names the first
 * line that differs. The other tests cover display names, Locate by country and file code with its
 * error text, legacy lookups by number and by code, and reading one coefficient from a JSON
 * document or from a fixed column of a legacy line.
 */
#include "certificates/scoring_types.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <sstream>

#include "engine/errors.h"
#include "tests/support/error_of.h"
#include "tests/support/files.h"
#include "tests/support/first_difference.h"

namespace qvr {
namespace {

using testing::ErrorOf;

// The run-time lists, one line per entry, as the catalogue tables make them.
std::string Listing() {
    std::ostringstream out;
    // Origin and family bits are printed as integers, so a change in an enum's value also shows up
    // in the listing.
    auto type = [&](const TScoringType& t) {
        out << t.CountryId << '|' << t.Name << '|' << ScoringKindNames[t.Kind] << '|' << t.FileCode
            << '|' << static_cast<int>(t.Origin) << '|' << static_cast<int>(t.Families.Bits())
            << '\n';
    };
    // Each list gets a heading line, so a difference in the listing can be traced to the list it
    // falls in.
    out << "# legacy scoring types\n";
    for (const TLegacyScoringType& t : LegacyScoringTypes()) {
        out << t.CountryId << '|' << t.Name << '|' << ScoringKindNames[t.Kind] << '|' << t.Code
            << '|' << t.FileCode << '|' << t.RMSCol << '\n';
    }
    out << "# preset scoring types\n";
    for (const TScoringType& t : PresetScoringTypes()) type(t);
    out << "# scoring types\n";
    for (const TScoringType& t : ScoringTypes()) type(t);
    out << "# single-number coefficients\n";
    for (const TSingleNumberCoef& c : SingleNumberCoefs()) {
        out << c.FileCode << '|' << ScoringKindNames[c.ScoringKind] << '\n';
    }
    return out.str();
}

TEST(ScoringTypes, ListsBuiltFromTheCatalogue) {
    // Where a count changes, the first entry that differs from the known lists says which.
    const std::string known = Slurp(QVR_TEST_DATA "/certificates/scoring_types.txt");
    // The comparison runs before the counts so that any count mismatch below can print the first
    // differing entry beside it.
    const std::string difference = testing::FirstDifference(known, Listing());
    EXPECT_EQ(difference, "");
    EXPECT_EQ(LegacyScoringTypes().size(), 28u) << difference;
    EXPECT_EQ(PresetScoringTypes().size(), 27u) << difference;
    const auto& types = ScoringTypes();
    // This is ASSERT rather than EXPECT because the indexes 440 and back() are read below.
    ASSERT_EQ(types.size(), 467u) << difference;
    struct Expected {
        const char* country;
        const char* name;
        TScoringKind kind;
        const char* fileCode;
    };
    const Expected first[] = {{"KTR", "All Purpose", skTOD, "APHD"},
                              {"KTR", "All Purpose", skTOT, "APHT"},
                              {"KTR", "All Purpose", skQVR, "CR"},
                              {"KTR", "Windward/Leeward", skTOD, "ILCWA"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(types[i].CountryId, first[i].country) << i;
        EXPECT_EQ(types[i].Name, first[i].name) << i;
        EXPECT_EQ(types[i].Kind, first[i].kind) << i;
        EXPECT_EQ(types[i].FileCode, first[i].fileCode) << i;
        // All four leading entries come from certificates.
        EXPECT_EQ(types[i].Origin, coCertificate) << i;
    }
    // The 27 presets fill the last places of the 467 entries, indexes 440 to 466, so entry 440 is
    // the first preset and back() the last.
    EXPECT_EQ(types[440].FileCode, "0") << "the presets follow the country entries";
    EXPECT_EQ(types.back().FileCode, "OC");

    const auto& coefs = SingleNumberCoefs();
    // This is ASSERT so the six-entry head check stays in range. The first six coefficients
    // alternate between ToD and ToT.
    ASSERT_EQ(coefs.size(), 92u) << difference;
    const std::pair<const char*, TScoringKind> head[] = {{"ILCWA", skTOD}, {"TMF_Inshore", skTOT},
                                                         {"APHD", skTOD},  {"APHT", skTOT},
                                                         {"MHRD", skTOD},  {"MHRT", skTOT}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(coefs[i].FileCode, head[i].first);
        EXPECT_EQ(coefs[i].ScoringKind, head[i].second);
    }
}

TEST(ScoringTypes, DisplayNames) {
    const TScoringType preset = PresetScoringTypes()[7];
    // A display name is the kind name, " - ", then the type's name.
    EXPECT_EQ(preset.DisplayName(), "ToD - Coastal/Long Distance");
    // Lookup by display name ignores case. Of the entries sharing a name, it returns the last one:
    // here the preset, with an empty country and the OSN file code.
    const TScoringType found =
        TScoringType::DisplayNameToScoringType("tod - coastal/long distance");
    EXPECT_EQ(found.CountryId, "") << "the last of the entries sharing the name";
    EXPECT_EQ(found.FileCode, "OSN");
    EXPECT_TRUE(found.CanPursuit());
    EXPECT_FALSE(TScoringType::DisplayNameToScoringType("QVR - Windward/Leeward").CanPursuit());
    // An unknown display name gives an empty type rather than throwing.
    EXPECT_EQ(TScoringType::DisplayNameToScoringType("nothing").Name, "");
}

TEST(ScoringTypes, Locate) {
    TScoringType st;
    // The three-argument Locate returns false when the country does not offer that code, whether
    // the code ended or the country never offered it. The country is matched without case ("nor").
    EXPECT_FALSE(TScoringType::Locate("USA", "us_vicmaui_tot", st)) << "ended before 2024";
    ASSERT_TRUE(TScoringType::Locate("nor", "TN_Inshore_Low", st));
    EXPECT_EQ(st.Name, "Tretall Pølsebane Lite vind");
    EXPECT_FALSE(TScoringType::Locate("ESP", "TND_Inshore_Low", st)) << "ESP triples ended 2023";
    EXPECT_TRUE(TScoringType::Locate("ESP", "OSN", st));
    EXPECT_FALSE(TScoringType::Locate("ESP", "TMF_Offshore", st)) << "ESP offers ToD and QVR";
    // The two-argument Locate returns the type itself and throws for an unknown code, the empty
    // code included, quoting the code in the message.
    EXPECT_EQ(TScoringType::Locate("KTR", "WRT").Origin, coWeatherRouting);
    for (const char* code : {"", "NOPE"}) {
        EXPECT_EQ(ErrorOf([&] { TScoringType::Locate("GER", code); }),
                  "Exception: Scoring code \"" + std::string(code) + "\" is unknown");
    }
}

TEST(LegacyScoringTypes, Lookups) {
    // Get accepts a number, negatives included (-2 gives CTOT), or a code in any case. An unknown
    // number or a code with no legacy column gives RMSCol 0.
    EXPECT_EQ(TLegacyScoringType::Get(23).FileCode, "GPH");
    EXPECT_EQ(TLegacyScoringType::Get("gph").RMSCol, 340);
    EXPECT_EQ(TLegacyScoringType::Get(-2).FileCode, "CTOT");
    EXPECT_EQ(TLegacyScoringType::Get(999).RMSCol, 0);
    EXPECT_EQ(TLegacyScoringType::Get("APHD").RMSCol, 0);
}

TEST(SingleNumberCoef, FromJsonAndLegacyColumns) {
    rapidjson::Document doc;
    doc.Parse(R"({"GPH":612.3,"OSN":null,"ILCWA":"600"})");
    // GetFromJSON returns the member only when it is a number. A null, a string holding digits, or
    // a missing member all give 0.
    EXPECT_EQ((TSingleNumberCoef{"GPH", skTOD}).GetFromJSON(doc), 612.3);
    EXPECT_EQ((TSingleNumberCoef{"OSN", skTOD}).GetFromJSON(doc), 0);
    EXPECT_EQ((TSingleNumberCoef{"ILCWA", skTOD}).GetFromJSON(doc), 0) << "text is not a number";
    EXPECT_EQ((TSingleNumberCoef{"APHD", skTOD}).GetFromJSON(doc), 0);

    // The 339 blanks put " 612.5" at indexes 339 to 344, which are columns 340 to 345 counted from
    // 1, where GPH's RMSCol of 340 says it starts.
    std::string line(339, ' ');
    line += " 612.5";
    const TSingleNumberCoef gph{"GPH", skTOD};
    EXPECT_EQ(gph.GetFromRMS(line), 612.5);
    // A line that ends before the column, text that is not a number, and a code with no column
    // each read as 0.
    EXPECT_EQ(gph.GetFromRMS(line.substr(0, 339)), 0) << "shorter than the column";
    EXPECT_EQ(gph.GetFromRMS(std::string(339, ' ') + " n/a  "), 0);
    EXPECT_EQ((TSingleNumberCoef{"APHD", skTOD}).GetFromRMS(line), 0) << "no column";
}

}  // namespace
}  // namespace qvr
