// Scored race documents stay what they were to the last byte: the documents `qvr score` writes for
// synthetic races of every kind, against the size and checksum of the ones it wrote before its
// polars were shared within a scoring and its files read and written without copies.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/files.h"
#include "tests/support/qvr_command_test.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::cli {
namespace {

// FNV-1a, 64 bits: a checksum stable across compilers and libraries.
uint64_t Checksum(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325u;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3u;
    }
    return h;
}

class ScoredDocuments : public QvrCommandTest {};

TEST_F(ScoredDocuments, AreTheSameToTheLastByte) {
    using fleetgen::RaceKind;
    const struct {
        RaceKind kind;
        const char* name;
        size_t bytes;
        uint64_t checksum;
    } races[] = {
        {RaceKind::Course, "course", 896083, 0xd4c4ecef5262c7dbu},
        {RaceKind::LegWinds, "legwinds", 898790, 0xdf9271edfaa9857cu},
        {RaceKind::Predefined, "predefined", 872541, 0xa20a03912e8725e9u},
        {RaceKind::BoatIW, "boatiw", 892533, 0x481277bbbbe06a83u},
    };
    for (const auto& race : races) {
        const std::string input =
            Write(std::string(race.name) + ".xml", fleetgen::RaceDocument(11, 300, race.kind));
        const std::string output = Path(std::string(race.name) + "-scored.xml");
        ASSERT_EQ(Run({"score", input, "-o", output}), 0) << err_;
        const std::string scored = Slurp(output);
        EXPECT_EQ(scored.size(), race.bytes) << race.name;
        EXPECT_EQ(Checksum(scored), race.checksum) << race.name;
    }
}

}  // namespace
}  // namespace qvr::cli
