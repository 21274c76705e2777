/*
 * Tests that TQVRBoat2 reads its single-number coefficients and its allowance curves from a
 * certificate, given either as a JSON record or as a fixed-column legacy line. Most tests build a
 * record with Record, create the boat through TQVRBoat::Create, then query GetSN by file code or
 * by index, SetCoefficients, CoefsToString and the curve accessors. A coefficient reads as 0 when
 * it is null, missing or unknown, and reading a second text into the same boat replaces what the
 * first one set.
 */
#include "certificates/extended_boat.h"

#include <gtest/gtest.h>

#include "certificates/scoring_types.h"
#include "engine/errors.h"
#include "engine/number_format.h"
#include "tests/support/files.h"
#include "tests/support/legacy_line.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

// Builds a small JSON record: the certificate type, then any extra members (extra must end in a
// comma to keep the object valid), then two wind speeds with WL, CR, OC, DW150 and DW180 curves.
// There is no DW165, which the R165 check below relies on.
std::string Record(const std::string& cType, const std::string& extra) {
    return R"({"C_Type":")" + cType + "\"," + extra +
           R"("Allowances":{"WindSpeeds":[6,8],"WL":[700,600],"CR":[710,610],"OC":[720,620],)"
           R"("DW150":[800,700],"DW180":[900,800]}})";
}

// Lookup by name ignores case, and 0 stands for absent, null and unknown codes alike. Lookup by
// index counts from 0 in SingleNumberCoefs order; 92 is one past the last of the 92 coefficients
// the scoring-type tests count, so it throws like -1.
TEST(TQVRBoat2, SingleNumbersByFileCode) {
    auto boat = TQVRBoat::Create<TQVRBoat2>(Record("INTL", R"("APHD":612.3,"OSN":null,)"));
    // SCFS has one slot per known coefficient, whether or not the record gives it.
    EXPECT_EQ(boat->SCFS.size(), SingleNumberCoefs().size());
    EXPECT_EQ(boat->GetSN("APHD"), 612.3);
    EXPECT_EQ(boat->GetSN("aphd"), 612.3);
    EXPECT_EQ(boat->GetSN("APHT"), 0);
    EXPECT_EQ(boat->GetSN("OSN"), 0);
    EXPECT_EQ(boat->GetSN("NOTACODE"), 0);
    EXPECT_EQ(boat->GetSN(2), 612.3) << "APHD is the third coefficient";
    EXPECT_THROW(boat->GetSN(92), EQVRException);
    EXPECT_THROW(boat->GetSN(-1), EQVRException);
}

// GPH is null and ILCWA is 0, so neither is listed.
TEST(TQVRBoat2, CoefficientsThatAreSet) {
    auto boat = TQVRBoat::Create<TQVRBoat2>(
        Record("INTL", R"("APHT":1.25,"GPH":null,"ILCWA":0,"APHD":612.3,"SY_TL":0.9,)"));
    std::string listed;
    // The order follows the coefficient list, not the record: APHT comes first in the text, but
    // APHD (index 2) is listed before APHT (index 3).
    for (const TSetCoefficient& c : boat->SetCoefficients()) {
        listed += c.FileCode + "/" + ScoringKindNames[c.Kind] + "/" + FloatToStr(c.Value) + " ";
    }
    EXPECT_EQ(listed, "APHD/ToD/612.3 APHT/ToT/1.25 SY_TL/ToT/0.9 ")
        << "in the order of the coefficient list, null and 0 left out";
    // CoefsToString writes the same entries as file code, kind name and value, tab-separated, one
    // line each. With nothing set it returns an empty string.
    EXPECT_EQ(boat->CoefsToString(), "APHD\tToD\t612.3\nAPHT\tToT\t1.25\nSY_TL\tToT\t0.9\n");
    EXPECT_EQ(TQVRBoat::Create<TQVRBoat2>(Record("INTL", ""))->CoefsToString(), "");
}

TEST(TQVRBoat2, FirstMemberOfANameCounts) {
    // With GPH given twice, the first value, 600, wins.
    auto boat = TQVRBoat::Create<TQVRBoat2>(Record("INTL", R"("GPH":600,"GPH":700,)"));
    EXPECT_EQ(boat->GetSN("GPH"), 600);
}

// Curves are taken from Allowances by name (DW150 into R150, DW180 into R180). A curve that is
// missing reads as one zero per wind speed.
TEST(TQVRBoat2, DownwindCurvesAndFamilies) {
    auto boat = TQVRBoat::Create<TQVRBoat2>(Record("INTL", ""));
    EXPECT_EQ(boat->Certificate().CertType, crtMRV);
    EXPECT_EQ(boat->R150().GetArray(), (TQVRArray{800, 700}));
    EXPECT_EQ(boat->R180().GetArray(), (TQVRArray{900, 800}));
    EXPECT_EQ(boat->R165().GetArray(), (TQVRArray{0, 0})) << "missing: zeros";
    // Compared by address: WindAngles hands back one of two shared lists. MUIN selects the
    // multihull list, while INTL and the unrecognised XXXX both get the monohull list.
    EXPECT_EQ(&boat->WindAngles(), &MonohullWindAngles);

    auto multihull = TQVRBoat::Create<TQVRBoat2>(Record("MUIN", ""));
    EXPECT_EQ(multihull->Certificate().Family, famMu);
    EXPECT_EQ(&multihull->WindAngles(), &MultihullWindAngles);
    EXPECT_EQ(multihull->SC_WL().GetArray(), (TQVRArray{700, 600}));

    auto unknown = TQVRBoat::Create<TQVRBoat2>(Record("XXXX", ""));
    EXPECT_EQ(unknown->Certificate().Family, famUnknown);
    EXPECT_EQ(&unknown->WindAngles(), &MonohullWindAngles);
}

// The same generated boat is written in both forms. The JSON record carries every coefficient
// exactly. The legacy line carries only codes with RMSCol > 0, read within 5e-5 of the value, and
// every other code reads as 0.
TEST(TQVRBoat2, SyntheticCertificateInBothForms) {
    const fleetgen::SyntheticBoat s = fleetgen::MakeBoat(6, 3, 2024);
    auto fromJson = TQVRBoat::Create<TQVRBoat2>(fleetgen::ToJsonRecord(s));
    auto fromLine = TQVRBoat::Create<TQVRBoat2>(fleetgen::ToLegacyLine(s));
    for (const auto& [code, value] : s.coefs) {
        EXPECT_EQ(fromJson->GetSN(code), value) << code;
        const bool hasColumn = TLegacyScoringType::Get(code).RMSCol > 0;
        EXPECT_NEAR(fromLine->GetSN(code), hasColumn ? value : 0, 5e-5) << code;
    }
    // In the generated boat, coefs[4] is APHD. R165 is read from the record's DW165 table.
    EXPECT_EQ(fromJson->GetSN("APHD"), s.coefs[4].second);
    EXPECT_EQ(fromLine->GetSN("APHD"), 0) << "no legacy column";
    EXPECT_EQ(fromJson->R165().GetArray(), s.Table("DW165"));
}

TEST(TQVRBoat2, LegacyCoefficientColumnsPlacedByHand) {
    // Numbers that fill their six characters, so a column read one character off reads another.
    const std::pair<const char*, double> expected[] = {
        {"GPH", 536.75},
        {"TMF_Inshore", 1.3125},
        {"ILCWA", 530.25},
        {"TN_Offshore_Low", 1.0625},
        {"TMF_Offshore", 1.4375},
        {"OSN", 495.75},
        {"TND_Inshore_High", 501},
        {"Pred_Down_TOT", 1.1875},
        {"TN_Offshore_Medium", 0},
        {"Pred_Up_TOD", 0},
        {"APHD", 0},
    };
    testing::HandLine line;
    // Each Left call puts its text at a starting column. GPH takes columns 340 to 345, and
    // TMF_Inshore starts at 347. Codes that get no text here (TN_Offshore_Medium, Pred_Up_TOD)
    // read 0, as does APHD, which has no column.
    line.TablesNumberedByPosition()
        .Left(273, "01.01.2024 00:00:00")
        .Left(340, "536.75")    // GPH, 340-345
        .Left(347, "1.3125")    // TMF_Inshore
        .Left(354, "530.25")    // ILCWA
        .Left(1194, "1.0625")   // TN_Offshore_Low
        .Left(1268, "1.4375")   // TMF_Offshore
        .Left(1288, "495.75")   // OSN
        .Left(1397, "  501 ")   // TND_Inshore_High, blanks around the number
        .Left(1453, "1.1875");  // Pred_Down_TOT
    // The padded "  501 " still reads as 501.
    auto boat = TQVRBoat::Create<TQVRBoat2>(line.Text());
    for (const auto& [code, value] : expected) EXPECT_EQ(boat->GetSN(code), value) << code;
}

TEST(TQVRBoat2, ExampleCertificates) {
    auto line = TQVRBoat::Create<TQVRBoat2>(testing::Example("certificates/line-2023.rms"));
    EXPECT_EQ(line->GetSN("GPH"), 536.8);
    EXPECT_EQ(line->GetSN("TMF_Inshore"), 1.1314);
    EXPECT_EQ(line->GetSN("ILCWA"), 530.3);
    EXPECT_EQ(line->GetSN("OSN"), 495.5);

    auto record = TQVRBoat::Create<TQVRBoat2>(testing::Example("certificates/record-2024.json"));
    EXPECT_EQ(record->GetSN("APHD"), 422);
    EXPECT_EQ(record->GetSN("APHT"), 1.4218);
    EXPECT_EQ(record->GetSN("Pred_Down_TOT"), 1.2909);
    // In the example record, the CLUB certificate type maps to the KTR family.
    EXPECT_EQ(record->Certificate().Family, famKTR) << "CLUB";
    EXPECT_EQ(record->R150().GetArray(),
              (TQVRArray{837.8, 678.2, 554, 468.6, 409.5, 369.8, 322.2, 293.1}));
}

// LoadFromString on an existing boat clears earlier values. GPH is 600 after the first read and 0
// after a record that lacks it, rather than keeping the old value.
TEST(TQVRBoat2, ReadingAgainOverwritesTheCoefficients) {
    auto boat = TQVRBoat::Create<TQVRBoat2>(Record("INTL", R"("GPH":600,)"));
    boat->LoadFromString(Record("INTL", ""));
    EXPECT_EQ(boat->GetSN("GPH"), 0);
}

}  // namespace
}  // namespace qvr
