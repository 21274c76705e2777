#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/qvr_command_test.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::cli {
namespace {

class CollectionCommands : public QvrCommandTest {
protected:
    void SetUp() override {
        QvrCommandTest::SetUp();
        json_ = Write("fleet.json", fleetgen::JsonCollection(4, 30));
        lines_ = Write("fleet.rms", fleetgen::LineCollection(3, 30));
    }
    std::string json_, lines_;
};

TEST_F(CollectionCommands, ListAsJsonSorted) {
    ASSERT_EQ(Run({"list", json_, "--sort", "YachtName", "--json"}), 0) << err_;
    rapidjson::Document doc;
    doc.Parse(out_.c_str());
    ASSERT_TRUE(doc.IsArray()) << out_;
    ASSERT_EQ(doc.Size(), 30u);
    for (rapidjson::SizeType i = 1; i < doc.Size(); ++i) {
        EXPECT_LE(std::string(doc[i - 1]["YachtName"].GetString()),
                  std::string(doc[i]["YachtName"].GetString()));
    }
    for (const char* key :
         {"SailNo", "YachtName", "YClass", "CertType", "IssueDate", "RefNo", "BIN"}) {
        EXPECT_TRUE(doc[0].HasMember(key)) << key;
    }
    EXPECT_FALSE(doc[0].HasMember("RMS"));
}

TEST_F(CollectionCommands, ListAsTable) {
    ASSERT_EQ(Run({"list", lines_}), 0) << err_;
    EXPECT_EQ(out_.rfind("SailNo      Yacht Name         Class", 0), 0u) << out_;
    EXPECT_NE(out_.find("30 boats\n"), std::string::npos);
    EXPECT_EQ(Run({"list", lines_, "--sort", "Nope"}), 1);
    EXPECT_EQ(err_, "Exception: The table has no column \"Nope\"\n");
}

TEST_F(CollectionCommands, CheckListsTheBoatsThatFail) {
    // Boats 7 and 19 of every 25 are the awkward ones: 7 is not monotonic, 19 is flat (passes).
    EXPECT_EQ(Run({"check", json_}), 1);
    EXPECT_NE(out_.find("row 8 "), std::string::npos) << out_;
    EXPECT_NE(out_.find(": Exception: Curve is not monotonic\n"), std::string::npos);
    EXPECT_NE(out_.find("1 of 30 boats fail the check of curve WL\n"), std::string::npos) << out_;

    // The beat curves level off at the top: some splines dip there, and the check says where.
    const int status = Run({"check", lines_, "--curve", "beat"});
    const size_t summary = out_.find(" of 30 boats fail the check of curve beat\n");
    ASSERT_NE(summary, std::string::npos) << out_;
    const int failures = std::stoi(out_.substr(out_.rfind('\n', summary) + 1));
    EXPECT_EQ(status, failures > 0 ? 1 : 0);
    if (failures > 0) {
        EXPECT_NE(out_.find("Curve spline is not monotonic at W="), std::string::npos) << out_;
    }

    EXPECT_EQ(Run({"check", json_, "--curve", "XYZ"}), 1);
    EXPECT_NE(out_.find("Exception: The boat has no curve \"XYZ\""), std::string::npos);
}

// --curve takes each boat's curve of that file code; --position the curve at that place of each
// boat's own list, as the browser's Check next does, where a legacy line lists its reaches before
// its run. A collection of a JSON record and legacy lines whose run falls off at the top.
TEST_F(CollectionCommands, CheckByFileCodeOrByPositionInTheCurveList) {
    auto sagging = [](fleetgen::SyntheticBoat b) {
        for (auto& [code, values] : b.tables) {
            if (code == "Run") values.back() = values[values.size() - 2] + 40;  // slower at the top
        }
        return b;
    };
    const std::string mixed = Write(
        "mixed.rms", "header\n" + fleetgen::ToJsonRecord(fleetgen::MakeBoat(3, 1, 2023)) + "\n" +
                         fleetgen::ToLegacyLine(sagging(fleetgen::MakeBoat(3, 2, 2023))) + "\n" +
                         fleetgen::ToLegacyLine(fleetgen::MakeBoat(3, 3, 2023)) + "\n");
    const struct {
        std::vector<std::string> options;
        int status;
        std::string out;  // the end of what is printed
    } cases[] = {
        {{"--curve", "Run"},
         1,
         ": Exception: Curve is not monotonic\n1 of 3 boats fail the check of curve Run\n"},
        // The fifth curve: the run of the JSON record, the first reach of the legacy lines.
        {{"--position", "5"}, 0, "0 of 3 boats fail the check of the curve at position 5\n"},
        {{"--position", "99"},
         1,
         ": Exception: The boat has no curve at position 99\n3 of 3 boats fail the check of the "
         "curve at position 99\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {"check", mixed};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(Run(argv), c.status) << c.options[1] << ": " << out_ << err_;
        EXPECT_TRUE(out_.ends_with(c.out)) << c.options[1] << ": " << out_;
    }
    const struct {
        std::vector<std::string> argv;
        std::string err;
    } mistakes[] = {
        {{"check", mixed, "--position", "0"}, "--position needs a whole number from 1, not \"0\""},
        {{"check", mixed, "--position", "x"}, "--position needs a whole number from 1, not \"x\""},
        {{"check", mixed, "--position", "5", "--curve", "Run"},
         "check takes --curve or --position, not both"},
    };
    for (const auto& m : mistakes) {
        EXPECT_EQ(Run(m.argv), 2) << m.err;
        EXPECT_EQ(err_.rfind("qvr check: " + m.err + "\n", 0), 0u) << err_;
    }
}

// The same JSON text with blanks and line breaks between its tokens, as editors write it.
std::string PrettyPrinted(const std::string& json) {
    std::string out;
    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        out += c;
        if (inString) {
            if (c == '\\') {
                out += json[++i];
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == ',' || c == '{' || c == '[') {
            out += "\n    ";
        } else if (c == ':') {
            out += ' ';
        }
    }
    return out;
}

// A record with its first match of `pattern` replaced.
std::string Edited(const std::string& record, const std::string& pattern, const std::string& by) {
    const std::string edited = std::regex_replace(record, std::regex(pattern), by,
                                                  std::regex_constants::format_first_only);
    EXPECT_NE(edited, record) << pattern;
    return edited;
}

// A collection gives the same rows and the same check whatever its file's layout: records
// written compactly, pretty-printed, or one per line after a header. Their numbers are read
// exactly, and a text member holding a number reads as the number as written.
TEST_F(CollectionCommands, EveryLayoutGivesTheSameRowsAndChecks) {
    auto record = [](int index) { return fleetgen::ToJsonRecord(fleetgen::MakeBoat(4, index)); };
    const std::vector<std::string> records = {
        record(0),
        // Equal allowances at 20 and 24 kn, one spelt with 18 digits.
        Edited(record(1),
               R"(("WL":\[[0-9.]+,[0-9.]+,[0-9.]+,[0-9.]+,[0-9.]+,[0-9.]+),[0-9.]+,[0-9.]+\])",
               "$1,352.399999999999977,352.4]"),
        Edited(record(2), R"("SailNo":"[^"]*")", R"("SailNo":123456789012345678901234567890)"),
        Edited(record(3), R"("SailNo":"[^"]*")", R"("SailNo":1.23456789012345678901234567890e29)"),
        Edited(record(4), R"("SailNo":"[^"]*")", R"("SailNo":1e1)"),
        Edited(record(5), R"("SailNo":"[^"]*")", R"("SailNo":-0)"),
        Edited(Edited(record(6), R"("SailNo":"[^"]*")", R"("SailNo":10.50)"), R"("LOA":[0-9.]+)",
               R"("LOA":"1e-400")"),
        Edited(record(7), R"("YachtName":"[^"]*")", R"("YachtName":-12.5E+3)"),
    };
    std::string compact = "{\"rms\":[", lines = "header\n";
    for (size_t i = 0; i < records.size(); ++i) {
        compact += (i ? "," : "") + records[i];
        lines += records[i] + "\n";
    }
    compact += "]}";
    const std::string files[] = {Write("compact.json", compact),
                                 Write("pretty.json", PrettyPrinted(compact)),
                                 Write("lines.rms", lines)};

    ASSERT_EQ(Run({"list", files[0]}), 0) << err_;
    const std::string rows = out_;
    for (const char* sailNo :
         {"123456789012345678901234567890 ", "1.23456789012345678901234567890e29 ", "\n1e1 ",
          "\n-0 ", "\n10.50 "}) {
        EXPECT_NE(rows.find(sailNo), std::string::npos) << sailNo << " as written:\n" << rows;
    }
    EXPECT_NE(rows.find(" -12.5E+3 "), std::string::npos) << rows;
    ASSERT_EQ(Run({"check", files[0], "--curve", "WL"}), 1);
    const std::string checks = out_;
    // Equal neighbours are monotonic: the second boat fails no plain monotony check.
    const size_t second = checks.find("row 2 ");
    const std::string line = second == std::string::npos
                                 ? ""
                                 : checks.substr(second, checks.find('\n', second) - second);
    EXPECT_FALSE(line.ends_with("Exception: Curve is not monotonic")) << checks;
    for (const std::string& file : {files[1], files[2]}) {
        EXPECT_EQ(Run({"list", file}), 0) << err_;
        EXPECT_EQ(out_, rows) << file;
        EXPECT_EQ(Run({"check", file, "--curve", "WL"}), 1) << file;
        EXPECT_EQ(out_, checks) << file;
    }
}

}  // namespace
}  // namespace qvr::cli
