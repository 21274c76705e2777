/*
 * Tests the comparison of two certificates and the rescoring of a race with a replacement
 * certificate. Synthetic boats from the fleet generator are copied, and their allowance tables and
 * coefficients are edited. Both versions are turned into JSON records for CompareCertificates, and
 * the tests look up the resulting curves by code to check their rows, units and one-sided
 * presence. The rescoring test builds a race from fixture entries and swaps one boat's certificate
 * for a faster one. It checks her changed rank, then checks that a first certificate matching no
 * boat throws.
 */
#include "results/certificate_diff.h"

#include <gtest/gtest.h>

#include "engine/errors.h"
#include "tests/results/race_fixture.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

using testing::Boat;
using testing::BuildRace;

// Returns a reference into the boat's table list so the caller can edit the values in place; an
// unknown code throws std::out_of_range, which fails the test instead of editing another table.
std::vector<double>& Table(fleetgen::SyntheticBoat& boat, const std::string& code) {
    for (auto& [c, values] : boat.tables) {
        if (c == code) return values;
    }
    throw std::out_of_range(code);
}

// Throwing on a missing code makes the test fail at the lookup instead of reading some other
// curve.
const CurveDifference& Curve(const CertificateDifference& d, const std::string& code) {
    for (const CurveDifference& c : d.Curves) {
        if (c.Code == code) return c;
    }
    throw std::out_of_range(code);
}

TEST(CertificateDifference, ListsEveryAllowanceAndCoefficientThatChanged) {
    const fleetgen::SyntheticBoat a = fleetgen::MakeBoat(2, 4);
    fleetgen::SyntheticBoat b = a;
    Table(b, "WL")[2] += 6;  // 10 kn
    // With OC removed from b only, the difference keeps the curve, present in A and absent in B,
    // with rows that have no difference.
    std::erase_if(b.tables, [](const auto& t) { return t.first == "OC"; });
    for (auto& [code, value] : b.coefs) {
        if (code == "APHD") value += 1.5;
    }
    const CertificateDifference d =
        CompareCertificates(fleetgen::ToJsonRecord(a), fleetgen::ToJsonRecord(b));
    EXPECT_FALSE(d.Same());

    const CurveDifference& wl = Curve(d, "WL");
    EXPECT_TRUE(wl.Differs());
    EXPECT_EQ(wl.Unit, "s/NM");
    // Row 2 is the 10 kn row edited above; row 1 was left alone and must not differ.
    ASSERT_EQ(wl.Rows.size(), 8u);
    const ValueRow& ten = wl.Rows[2];
    EXPECT_EQ(ten.WindKnots, 10);
    EXPECT_NEAR(*ten.Difference(), 6, 1e-9);
    // The percentage is relative to side A: the 6 s difference over A's value, times 100.
    EXPECT_NEAR(*ten.Percent(), 6 / *ten.A * 100, 1e-9);
    EXPECT_FALSE(wl.Rows[1].Differs());

    const CurveDifference& oc = Curve(d, "OC");
    EXPECT_TRUE(oc.InA);
    EXPECT_FALSE(oc.InB);
    EXPECT_FALSE(oc.Rows[0].Difference());

    EXPECT_FALSE(Curve(d, "Beat").Differs());
    EXPECT_FALSE(Curve(d, "BeatAngle").Differs());
    // Only APHD was changed, so the list of coefficients holds that single entry.
    ASSERT_EQ(d.Coefficients.size(), 1u);
    EXPECT_EQ(d.Coefficients[0].FileCode, "APHD");
    EXPECT_NEAR(d.Coefficients[0].B - d.Coefficients[0].A, 1.5, 1e-9);

    // A certificate compared with itself has no difference at all.
    EXPECT_TRUE(CompareCertificates(fleetgen::ToJsonRecord(a), fleetgen::ToJsonRecord(a)).Same());
}

// Last year's certificate (seven wind speeds) against this year's (eight): the rows of the wind
// speed only one has show one side.
TEST(CertificateDifference, WindSpeedsOfOneCertificateOnly) {
    const CertificateDifference d =
        CompareCertificates(fleetgen::ToJsonRecord(fleetgen::MakeBoat(1, 4)),
                            fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 4)));
    const CurveDifference& wl = Curve(d, "WL");
    ASSERT_EQ(wl.Rows.size(), 8u);
    EXPECT_EQ(wl.Rows.back().WindKnots, 24);
    // The 24 kn row exists only in the eight-speed certificate, so A is empty and B is set, and
    // the row counts as differing.
    EXPECT_FALSE(wl.Rows.back().A);
    EXPECT_TRUE(wl.Rows.back().B);
    EXPECT_TRUE(wl.Rows.back().Differs());
}

TEST(CertificateDifference, RescoresTheRaceWithTheNewCertificate) {
    const std::vector<testing::Entry> boats = {Boat(0, 3500), Boat(1, 3882), Boat(2, 4300)};
    pugi::xml_document doc;
    BuildRace(doc, boats);
    // Silver Spirit, second-fastest on the water and first on corrected time, gets a much faster
    // certificate (smaller allowances): she loses her place to North Wave.
    fleetgen::SyntheticBoat faster = boats[1].boat;
    for (auto& [code, values] : faster.tables) {
        // The angle tables are left out; every other allowance shrinks by a tenth.
        if (code == "BeatAngle" || code == "GybeAngle") continue;
        for (double& v : values) v *= 0.9;
    }
    const RaceWithCertificate r =
        RescoreWithCertificate(doc.document_element(), fleetgen::ToJsonRecord(boats[1].boat),
                               fleetgen::ToJsonRecord(faster));
    // One boat of the race carries the first certificate, so one is replaced.
    EXPECT_EQ(r.Replaced, 1u);
    ASSERT_FALSE(r.Changed.empty());
    bool silverSpirit = false;
    for (const RescoredBoat& b : r.Changed) {
        if (b.Index != 1) continue;
        silverSpirit = true;
        EXPECT_EQ(b.Label, "NED 1001 Silver Spirit");
        EXPECT_EQ(b.RankA, 1);
        EXPECT_GT(*b.RankB, 1);
        // A larger corrected time under the faster certificate is what drops her below first.
        EXPECT_GT(b.CorrectedB, b.CorrectedA);
    }
    EXPECT_TRUE(silverSpirit);

    // A first certificate that belongs to no boat of the race must throw the module's Exception;
    // reaching ADD_FAILURE means nothing was thrown.
    try {
        RescoreWithCertificate(doc.document_element(),
                               fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 9)),
                               fleetgen::ToJsonRecord(faster));
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_TRUE(std::string(e.Message())
                        .starts_with("no boat of the race has the first "
                                     "certificate"))
            << e.Message();
    }
}

}  // namespace
}  // namespace qvr
