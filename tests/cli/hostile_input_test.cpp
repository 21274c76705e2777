// Input a careless or hostile user may hand the qvr tool: every case is a small input generated
// here, replayed through the command as a user runs it, and must end in a clear error (status 1)
// or a sound result, never a crash.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/qvr_command_test.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::cli {
namespace {

using HostileInput = QvrCommandTest;

// Arrays nested `depth` deep: far beyond what a recursive parse survives on the stack.
std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

constexpr size_t kDeep = 100000;

// A well-formed record of the fleet generator with one more member, put first.
std::string RecordWith(const std::string& member) {
    const std::string record = fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0));
    return "{" + member + "," + record.substr(1);
}

// A generated race whose first boat's certificate is `rms`.
std::string RaceWithCertificate(const std::string& rms) {
    pugi::xml_document doc;
    const std::string race = fleetgen::RaceDocument(4, 3, fleetgen::RaceKind::Course);
    doc.load_buffer(race.data(), race.size());
    doc.document_element().child("boats").child("boat").attribute("rms").set_value(rms.c_str());
    std::ostringstream text;
    doc.save(text);
    return text.str();
}

// A race file whose legs element holds elements nested `depth` deep.
std::string RaceNestedInXml(size_t depth) {
    std::string race = fleetgen::RaceDocument(4, 3, fleetgen::RaceKind::Course);
    std::string nest;
    for (size_t i = 0; i < depth; ++i) nest += "<x>";
    for (size_t i = 0; i < depth; ++i) nest += "</x>";
    const size_t legs = race.find("<legs>");
    return race.insert(legs + 6, nest);
}

TEST_F(HostileInput, DeepNestingIsAClearError) {
    const std::string deepMember = "\"Deep\":" + Nested(kDeep);
    const struct {
        const char* why;
        const char* fileName;
        std::string content;
        std::vector<std::string> command;  // "FILE" stands for the file
    } cases[] = {
        {"a record with a deep member",
         "record.json",
         RecordWith(deepMember),
         {"curve", "FILE", "--code", "WL"}},
        {"the same record for the coefficients",
         "record.json",
         RecordWith(deepMember),
         {"coefs", "FILE"}},
        {"the same record for the curve table",
         "record.json",
         RecordWith(deepMember),
         {"export", "curves", "FILE"}},
        {"the same record drawn",
         "record.json",
         RecordWith(deepMember),
         {"plot", "FILE", "--curve", "WL", "-o", Path("chart.png")}},
        {"a record that is nothing but nesting",
         "record.json",
         "{\"rms\":" + Nested(kDeep) + "}",
         {"curve", "FILE", "--code", "WL"}},
        {"a JSON collection with a deep record",
         "fleet.json",
         "{\"rms\":[" + RecordWith(deepMember) + "]}",
         {"list", "FILE"}},
        {"a JSON collection with a deep element",
         "fleet.json",
         "{\"rms\":[" + Nested(kDeep) + "]}",
         {"check", "FILE"}},
        {"a JSON collection with a deep member beside the records",
         "fleet.json",
         "{\"other\":" + Nested(kDeep) + ",\"rms\":[]}",
         {"list", "FILE", "--json"}},
        {"a line collection with a deep JSON line",
         "fleet.rms",
         "header\n" + RecordWith(deepMember) + "\n",
         {"list", "FILE"}},
        {"a race whose certificate is deep",
         "race.xml",
         RaceWithCertificate(RecordWith(deepMember)),
         {"score", "FILE", "-o", Path("scored.xml")}},
        {"the same race compared",
         "race.xml",
         RaceWithCertificate(RecordWith(deepMember)),
         {"compare", "FILE"}},
    };
    for (const auto& c : cases) {
        const std::string file = Write(c.fileName, c.content);
        std::vector<std::string> argv;
        for (const std::string& a : c.command) argv.push_back(a == "FILE" ? file : a);
        EXPECT_EQ(Run(argv), 1) << c.why;
        EXPECT_NE(err_.find("nested deeper than 100 levels"), std::string::npos)
            << c.why << ": " << err_.substr(0, 300);
        EXPECT_EQ(out_, "") << c.why;
    }

    // Deep elements in the race file itself are not the scoring module's business: pugixml reads
    // them without recursion and the race is scored.
    const std::string race = Write("nested.xml", RaceNestedInXml(kDeep));
    EXPECT_EQ(Run({"score", race, "-o", Path("nested-scored.xml")}), 0) << err_;
}

}  // namespace
}  // namespace qvr::cli
