/*
 * Tests CompareRaces, which reports how two race documents for the same race differ. It returns
 * the fields whose values differ, the boats found in only one document, and the legs found in only
 * one. Each case builds the reference race `a` and a second race `b` with the fixture, edits `b`,
 * and checks the RaceDifference. Same() must hold exactly when nothing is reported. Values written
 * differently but naming the same number or instant must not count as differences. A certificate
 * that cannot be read makes the comparison throw.
 */
#include "results/race_diff.h"

#include <gtest/gtest.h>

#include "engine/errors.h"
#include "tests/results/race_fixture.h"

namespace qvr {
namespace {

using testing::Boat;
using testing::BuildRace;

// The same race entered twice: the second scorer's file differs as each case says.
TEST(RaceDifference, FindsWhatTheSecondEntryChanged) {
    // Reference fleet shared by race `a` and most cases.
    const std::vector<testing::Entry> boats = {Boat(0, 3500), Boat(1, 3882), Boat(2, 4300)};
    pugi::xml_document a;
    BuildRace(a, boats);
    // Each case gives b's boats, an edit applied to b's root, the expected field differences as
    // (where, field, A, B), the counts of boats only in a and only in b, and optionally the
    // seconds of the first difference.
    const struct {
        const char* why;
        std::vector<testing::Entry> boats;
        void (*edit)(pugi::xml_node race);
        std::vector<std::tuple<std::string, std::string, std::string, std::string>> fields;
        size_t onlyInA, onlyInB;
        std::optional<double> seconds;
    } cases[] = {
        {"the same race", boats, [](pugi::xml_node) {}, {}, 0, 0, std::nullopt},
        {"numbers written otherwise",
         boats,
         [](pugi::xml_node r) {
             // "3.000" is the same distance as 3. The start at 15:05 with +02:00 is 13:05 UTC, the
             // fixture's start, so neither edit may be reported.
             r.child("legs").first_child().attribute("distance").set_value("3.000");
             r.attribute("start").set_value("2024-06-15T15:05:00+02:00");
         },
         {},
         0,
         0,
         std::nullopt},
        {"a finish 7 s later",
         {Boat(0, 3500), Boat(1, 3889), Boat(2, 4300)},
         [](pugi::xml_node) {},
         {{"NED 1001 Silver Spirit", "finish", "2024-06-15T14:09:42.000Z",
           "2024-06-15T14:09:49.000Z"}},
         0,
         0,
         7.0},
        {"a finish not given",
         {Boat(0, 3500), Boat(1, std::nullopt), Boat(2, 4300)},
         [](pugi::xml_node) {},
         {{"NED 1001 Silver Spirit", "finish", "2024-06-15T14:09:42.000Z", ""}},
         0,
         0,
         std::nullopt},
        {"one boat swapped for another",
         {Boat(0, 3500), Boat(3, 3882), Boat(2, 4300)},
         [](pugi::xml_node) {},
         {},
         1,
         1,
         std::nullopt},
        {"race and leg fields",
         boats,
         [](pugi::xml_node r) {
             // The last of the fixture's two legs is reported as "leg 2", counting from 1. The
             // expected values are compared as the file's text, such as "0" and "1".
             r.attribute("name").set_value("Harbour Cup 2");
             r.attribute("useboatiw").set_value("1");
             r.child("legs").last_child().attribute("course").set_value("170");
         },
         {{"race", "name", "Harbour Cup", "Harbour Cup 2"},
          {"race", "useboatiw", "0", "1"},
          {"leg 2", "course", "180", "170"}},
         0,
         0,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        pugi::xml_document b;
        BuildRace(b, c.boats);
        c.edit(b.document_element());
        const RaceDifference d = CompareRaces(a.document_element(), b.document_element());
        // Asserting the count first keeps the indexing of d.Fields in range.
        ASSERT_EQ(d.Fields.size(), c.fields.size());
        for (size_t i = 0; i < c.fields.size(); ++i) {
            const auto& [where, field, va, vb] = c.fields[i];
            EXPECT_EQ(d.Fields[i].Where, where);
            EXPECT_EQ(d.Fields[i].Field, field);
            EXPECT_EQ(d.Fields[i].A, va);
            EXPECT_EQ(d.Fields[i].B, vb);
        }
        // For the later finish, 3889 − 3882 = 7 s. A boat swapped for another gives no field
        // difference, only one boat in each of OnlyInA and OnlyInB.
        if (c.seconds) {
            ASSERT_TRUE(d.Fields[0].Seconds);
            EXPECT_EQ(*d.Fields[0].Seconds, *c.seconds);
            // BoatA is the changed boat's position in `a`, here boat 1.
            EXPECT_EQ(d.Fields[0].BoatA, 1u);
        }
        EXPECT_EQ(d.OnlyInA.size(), c.onlyInA);
        EXPECT_EQ(d.OnlyInB.size(), c.onlyInB);
        EXPECT_EQ(d.Same(), c.fields.empty() && c.onlyInA == 0 && c.onlyInB == 0);
    }
}

// b gains a third leg. LegsOnlyInB reports it as 2, so this list counts from zero, unlike "leg 2"
// in Where.
TEST(RaceDifference, LegsOnlyInOneFileAndUnreadableCertificates) {
    pugi::xml_document a, b;
    BuildRace(a, {Boat(0, 3500)});
    BuildRace(b, {Boat(0, 3500)});
    b.document_element().child("legs").append_child("leg").append_attribute("distance") = "2";
    const RaceDifference d = CompareRaces(a.document_element(), b.document_element());
    EXPECT_EQ(d.LegsOnlyInB, std::vector<size_t>{2});
    EXPECT_FALSE(d.Same());

    // An rms certificate that is not readable JSON makes CompareRaces throw instead of reporting a
    // difference.
    b.document_element().child("boats").first_child().attribute("rms").set_value("{broken");
    EXPECT_THROW(CompareRaces(a.document_element(), b.document_element()), Exception);
}

}  // namespace
}  // namespace qvr
