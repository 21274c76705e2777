/*
 * Checks the certificate catalogue: the sizes of its tables, the one-byte bit sets of scoring
 * kinds and certificate families, and lookups of certificate types, families and scoring options
 * by text code or number. A lookup that misses either falls back to an unknown row or throws, and
 * ErrorOf turns the throw into the "Kind: message" text that is compared. TCustomScoringOption is
 * also used as a value: its allowances are rounded to one decimal for TOD and four for TOT, then
 * written to JSON and XML under the file code of each scoring kind.
 */
#include "certificates/catalogue.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <sstream>

#include "certificates/countries.h"
#include "engine/errors.h"
#include "tests/support/error_of.h"

namespace qvr {
namespace {

using testing::ErrorOf;

TEST(Catalogue, TableSizes) {
    EXPECT_EQ(CertificateTypes().size(), 11u);
    EXPECT_EQ(ScoringOptions().size(), 53u);
    EXPECT_EQ(CountryScoringOptions().size(), 254u);
}

// Each element sets the bit of its ordinal: skTOD and skTOT give 3, so they are ordinals 0 and 1.
// The families famKTR and famNS give 0b100010, so they sit at ordinals 1 and 5.
TEST(Catalogue, SetsAreOneByteWithABitPerOrdinal) {
    static_assert(sizeof(TScoringKinds) == 1);
    EXPECT_EQ((TScoringKinds{skTOD, skTOT}).Bits(), 3);
    EXPECT_EQ(AllKinds.Bits(), 7);
    EXPECT_EQ((TCertFamilies{famKTR, famNS}).Bits(), 0b100010);
}

TEST(Catalogue, CertificateTypeLookups) {
    // Get trims the code and ignores its case, so "  sycr " finds the SYCR row.
    const TKTRCertificate cor = TKTRCertificate::Get("  sycr ");
    EXPECT_EQ(cor.CertType, crtSYCor);
    EXPECT_EQ(cor.Name, "SY Corinthian");
    const TKTRCertificate intl = TKTRCertificate::Get("INTL");
    EXPECT_EQ(intl.CertType, crtMRV) << "found through its RMSCode";
    EXPECT_EQ(intl.RMSFamily(), "KTR");
    EXPECT_TRUE(intl.FullMeasurement());
    const TKTRCertificate none = TKTRCertificate::Get("ZZZ");
    EXPECT_EQ(none.CertType, crtUnknown);
    EXPECT_EQ(none.Family, famUnknown);
    EXPECT_EQ(TKTRCertificate::Get(crtMuClub).Name, "Mu Club");
    // The number overload looks a certificate up by DBCode; 0 finds nothing and gives crtUnknown.
    EXPECT_EQ(TKTRCertificate::Get(uint8_t{9}).CertType, crtDHClub);
    EXPECT_EQ(TKTRCertificate::Get(uint8_t{0}).CertType, crtUnknown);
    // Every row's DBCode equals its CertType, so a lookup by database number and a lookup by enum
    // agree.
    for (const auto& row : CertificateTypes()) EXPECT_EQ(row.DBCode, row.CertType) << row.Code;
}

TEST(Catalogue, Families) {
    // StrToFamily accepts both a digit and a name in any case. "4" gives famMu, while "0", "9", an
    // empty text and an unknown name all give famUnknown.
    const std::pair<const char*, TCertFamily> cases[] = {
        {"4", famMu},    {"9", famUnknown}, {"mu", famMu},     {"", famUnknown},
        {"KTR", famKTR}, {"ns", famNS},     {"0", famUnknown}, {"XX", famUnknown},
    };
    for (const auto& [text, family] : cases) {
        EXPECT_EQ(TKTRCertificate::StrToFamily(text), family) << text;
    }
    EXPECT_EQ(TKTRCertificate::IntToFamily(-1), famUnknown);
    EXPECT_EQ(TKTRCertificate::IntToFamily(2), famSY);
}

TEST(Catalogue, WindSpeedsAnglesAndMeasurement) {
    // The wind-speed list depends on the VPP year passed in: year 0 ends at 24, 2023 ends at 20,
    // and 2024 has eight speeds.
    EXPECT_EQ(TKTRCertificate::WindSpeeds(0).back(), 24);
    EXPECT_EQ(TKTRCertificate::WindSpeeds(2024).size(), 8u);
    EXPECT_EQ(TKTRCertificate::WindSpeeds(2023).back(), 20);
    // WindAngles returns one of two shared tables, so the test compares addresses rather than
    // contents.
    EXPECT_EQ(&TKTRCertificate::Get("MUIN").WindAngles(0), &MultihullWindAngles);
    EXPECT_EQ(&TKTRCertificate::Get("INTL").WindAngles(2023), &MonohullWindAngles);
    EXPECT_FALSE(TKTRCertificate::Get("CLUB").FullMeasurement());
    // A known certificate without a measurement kind, and a default-constructed one, both throw
    // instead of answering.
    for (const TKTRCertificate& unknown : {TKTRCertificate::Get("SYCR"), TKTRCertificate{}}) {
        EXPECT_EQ(ErrorOf([&] { unknown.FullMeasurement(); }),
                  "Exception: Measurement kind not known!");
    }
}

TEST(Catalogue, ScoringOptionRows) {
    const TCustomScoringOption wl = TCustomScoringOption::Get("wl");
    EXPECT_EQ(wl.Name, "Windward/Leeward");
    EXPECT_EQ(wl.FileCodes, (std::array<std::string, 3>{"ILCWA", "TMF_Inshore", "WL"}));
    // 0b111110 sets every family bit from 1 to 5, leaving only ordinal 0 out.
    EXPECT_EQ(wl.Families.Bits(), 0b111110);
    const TCustomScoringOption bra = TCustomScoringOption::Get("BRA_3070");
    EXPECT_EQ(bra.Name, "30% up, 70% down \"Ilhabela-inverso\"");
    EXPECT_EQ(bra.ScoringKinds, (TScoringKinds{skTOT}));
    // FileCodes is indexed by scoring kind, and a kind the option does not offer has an empty
    // code.
    EXPECT_EQ(bra.FileCodes[skTOD], "");
    EXPECT_EQ(TCustomScoringOption::Get("US_WL6040_H").VPPYearValid, 2023);
    EXPECT_EQ(TCustomScoringOption::Get("MHR").Families, (TCertFamilies{famMu}));
    int qvr = 0;
    for (const auto& o : ScoringOptions()) qvr += o.ScoringKinds.Contains(skQVR);
    EXPECT_EQ(qvr, 3) << "only WL, CR and OC are performance-curve options";
    EXPECT_EQ(ErrorOf([] { TCustomScoringOption::Get("NOPE"); }),
              "Exception: Unknown scoring option code \"NOPE\"");
}

TEST(Catalogue, CountryRows) {
    const auto& rows = CountryScoringOptions();
    EXPECT_EQ(rows.front().CountryId, "KTR");
    EXPECT_EQ(rows.front().Code, "CRSN");
    EXPECT_EQ(rows.back().CountryId, "USA");
    EXPECT_EQ(rows.back().Code, "US_WL6040_H");
    std::vector<const TCountryScoringOption*> fin;
    for (const auto& r : rows) {
        if (r.CountryId == "FIN" && r.Code == "OC") fin.push_back(&r);
        // Every country row names a code that TCustomScoringOption::Get resolves, so no country
        // row points at a missing option.
        EXPECT_NO_THROW(TCustomScoringOption::Get(r.Code)) << r.Code;
    }
    ASSERT_EQ(fin.size(), 2u);
    EXPECT_EQ(fin[0]->Kinds, (TScoringKinds{skQVR}));
    EXPECT_EQ(fin[1]->Kinds, (TScoringKinds{skTOD, skTOT}));
    EXPECT_EQ(fin[1]->Name, "FinRating (Coastal/Long Distance)");
    int withExceptions = 0;
    for (const auto& r : rows) {
        // A row counts as carrying an exception when it restricts the kinds, gives its own name,
        // or stops at a VPP year.
        withExceptions += !r.Kinds.Empty() || !r.Name.empty() || r.UntilVPPYear != 0;
        if (r.CountryId == "NOR" && r.Code == "TNIL") {
            EXPECT_EQ(r.Name, "Tretall Pølsebane Lite vind");
        }
        if (r.Code == "US_VICMAUI") {
            EXPECT_EQ(r.UntilVPPYear, 2022) << r.CountryId;
        }
    }
    // CAN/USA 8, ESP 7, FIN 2, GER 7, SLO 6, SUI 6, KOR 9, NED 9, NOR 10, POR 1.
    EXPECT_EQ(withExceptions, 65);
}

TEST(Catalogue, CountriesOfTheCountryTable) {
    const auto& countries = Countries();
    std::string codes;
    for (const TCountry& c : countries) {
        codes += c.CountryId + " ";
        // A country whose name equals its code would show that the name was never filled in.
        EXPECT_NE(c.Name, c.CountryId) << "every country has a name";
    }
    EXPECT_EQ(codes,
              "AUS AUT BRA BUL CAN CYP DEN ESP EST FIN FRA GER GRE HUN ISR JPN KOR LTU NED NOR "
              "POR RSA RUS SLO SUI SWE UKR USA ")
        << "in the table's order, once each, without the rating authority's own rows";
    EXPECT_EQ(countries[11].Name, "Germany");
}

TEST(ScoringOption, SingleNumbers) {
    TCustomScoringOption o = TCustomScoringOption::Get("OC");
    // After Nullify, TOD reads 0 while TOT keeps 1.09.
    o.SetSN(550, 1.09);
    o.Nullify();
    EXPECT_EQ(o.TOD(), 0);
    EXPECT_EQ(o.TOT(), 1.09);
    o.SetTOD(600.04);
    EXPECT_EQ(o.TOD(), 600);
    EXPECT_EQ(o.TOT(), 0.9999);
    o.SetSN(612.35, 1.23455);
    // TOD keeps one decimal and TOT four: 612.35 becomes 612.4 and 1.23455 becomes 1.2346, both
    // rounded half away from zero, as the negative case at -612.35 confirms.
    EXPECT_EQ(o.TOD(), 612.4) << "half away from zero";
    EXPECT_EQ(o.TOT(), 1.2346);
    o.SetSN(-612.35, 0);
    EXPECT_EQ(o.TOD(), -612.4);
    // Index 20 is refused with EQVRException.
    EXPECT_THROW(o.SetAllTODS(20, 1), EQVRException);
}

TEST(ScoringOption, Handicaps) {
    TCustomScoringOption o = TCustomScoringOption::Get("WL");
    o.SetAllTODS(1, 500.04);
    o.SetAllTODS(3, 612.35);
    o.SetAllTODS(4, -5);
    // Only the entries set at 1 and 3 appear, rounded and in index order; the negative one at 4
    // and the untouched ones are left out.
    EXPECT_EQ(o.Handicaps(), (TQVRArray{500.0, 612.4}));
}

std::string Json(const rapidjson::Value& v) {
    // A plain Writer prints without spaces or line breaks, so whole documents can be compared as
    // literal text.
    rapidjson::StringBuffer b;
    rapidjson::Writer<rapidjson::StringBuffer> w(b);
    v.Accept(w);
    return b.GetString();
}

TEST(ScoringOption, SaveToJSON) {
    rapidjson::Document doc;
    doc.SetObject();
    TCustomScoringOption wl = TCustomScoringOption::Get("WL");
    wl.SetAllTODS(0, 612.35);
    // With the kinds {skQVR} and three wind speeds, only the WL array is written, one value per
    // speed, with 0.0 where nothing was set.
    wl.SaveToJSON({6, 8, 10}, doc, doc.GetAllocator(), {skQVR});
    EXPECT_EQ(Json(doc), R"({"WL":[612.4,0.0,0.0]})");

    rapidjson::Document all;
    all.SetObject();
    wl.SetSN(612.35, 0.98);
    // An empty set of kinds writes every kind the option has, each under its file code, and the
    // QVR array has as many values as there are wind speeds.
    wl.SaveToJSON({6}, all, all.GetAllocator(), {});
    EXPECT_EQ(Json(all), R"({"ILCWA":612.4,"TMF_Inshore":0.98,"WL":[612.4]})");

    rapidjson::Document gph;
    gph.SetObject();
    TCustomScoringOption::Get("GPH").SaveToJSON({6}, gph, gph.GetAllocator(), {skTOT});
    // GPH writes nothing at all when asked for TOT.
    EXPECT_EQ(Json(gph), "{}");
}

std::string Xml(const pugi::xml_node& node) {
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

TEST(ScoringOption, SaveToXML) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("options");
    // An empty local name makes the name attribute repeat the code, and with nothing to write the
    // element has no children.
    TCustomScoringOption::Get("GPH").SaveToXML(root, {6, 8}, {skTOT}, "");
    EXPECT_EQ(Xml(root.first_child()), "<option code=\"GPH\" name=\"GPH\"/>");

    TCustomScoringOption wl = TCustomScoringOption::Get("WL");
    wl.SetSN(612.35, 0.98);
    wl.SetAllTODS(0, 700.04);
    wl.SaveToXML(root, {6, 8}, {}, "Local name");
    // A wind speed with no value gives an empty H element, while TOD, TOT and QVR each carry their
    // file code.
    EXPECT_EQ(Xml(root.last_child()),
              "<option code=\"WL\" name=\"Local name\">"
              "<TOD filecode=\"ILCWA\">612.4</TOD><TOT filecode=\"TMF_Inshore\">0.98</TOT>"
              "<QVR filecode=\"WL\"><H windspeed=\"6\">700</H><H windspeed=\"8\"/></QVR>"
              "</option>");
}

}  // namespace
}  // namespace qvr
