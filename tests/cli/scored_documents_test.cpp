// Scored race documents stay what they were to the last byte: the documents `qvr score` writes for
// synthetic races of every kind, against the size and checksum of the ones it wrote before its
// polars were shared within a scoring and its files read and written without copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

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

// The checksum of each line of the documents written before, by race: "<race> <line> <checksum>".
std::map<std::string, std::vector<uint64_t>> KnownLines() {
    std::map<std::string, std::vector<uint64_t>> known;
    std::istringstream in(Slurp(QVR_TEST_DATA "/cli/scored_documents.txt"));
    std::string race;
    size_t line = 0;
    std::string checksum;
    while (in >> race >> line >> checksum) {
        known[race].push_back(std::stoull(checksum, nullptr, 16));
        EXPECT_EQ(known[race].size(), line) << race;
    }
    return known;
}

// The first line that differs from the document written before, shown with its certificate
// texts left out (they are the input, and long): what changed, not only that something did.
std::string FirstChangedLine(const std::string& scored, const std::vector<uint64_t>& known) {
    std::istringstream lines(scored);
    std::string line;
    for (size_t n = 0; std::getline(lines, line); ++n) {
        if (n < known.size() && Checksum(line) == known[n]) continue;
        const std::regex certificate(R"(rms="[^"]*")");
        return "line " + std::to_string(n + 1) + (n < known.size() ? " differs: " : " is new: ") +
               std::regex_replace(line, certificate, "rms=\"...\"");
    }
    return "the document ends after " + std::to_string(known.size()) + " lines";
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
    const auto known = KnownLines();
    for (const auto& race : races) {
        const std::string input =
            Write(std::string(race.name) + ".xml", fleetgen::RaceDocument(11, 300, race.kind));
        const std::string output = Path(std::string(race.name) + "-scored.xml");
        ASSERT_EQ(Run({"score", input, "-o", output}), 0) << err_;
        const std::string scored = Slurp(output);
        const bool same = scored.size() == race.bytes && Checksum(scored) == race.checksum;
        const auto lines = known.find(race.name);
        const std::string where =
            same || lines == known.end() ? "" : FirstChangedLine(scored, lines->second);
        EXPECT_EQ(scored.size(), race.bytes) << race.name << ": " << where;
        EXPECT_EQ(Checksum(scored), race.checksum) << race.name << ": " << where;
    }
}

}  // namespace
}  // namespace qvr::cli
