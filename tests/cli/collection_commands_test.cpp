#include <gtest/gtest.h>
#include <rapidjson/document.h>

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

}  // namespace
}  // namespace qvr::cli
