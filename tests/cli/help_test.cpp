// Every command answers --help, -h and `qvr help COMMAND` with its usage and options on standard
// output; a wrong option prints that command's usage, not the whole list, on standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_qvr.h"

namespace {

const std::vector<std::vector<std::string>> kCommands = {
    {"curve", "--code CODE"},
    {"score", "-o OUT.xml"},
    {"compare", "--csv"},
    {"results", "--format csv|html"},
    {"series", "--discards K:D,..."},
    {"export", "--low-wind LOWWS:ORIGIN"},
    {"types", "--country ID"},
    {"coefs", "FILE"},
    {"list", "--sort COLUMN"},
    {"check", "--curve CODE"},
    {"plot", "--size WxH"},
    {"download", "--family CODE"},
    {"login", "--service URL"},
    {"credentials", "--user NAME"},
};

TEST(Help, EveryCommandAnswersHelpThreeWays) {
    for (const auto& c : kCommands) {
        const std::string& name = c[0];
        const QvrResult asked = RunQvr({name, "--help"});
        EXPECT_EQ(asked.status, 0) << name;
        EXPECT_EQ(asked.err, "") << name;
        EXPECT_EQ(asked.out.rfind("usage:\n  qvr " + name, 0), 0u) << asked.out;
        EXPECT_NE(asked.out.find("  " + c[1] + " "), std::string::npos)
            << name << ": an option and its description\n"
            << asked.out;
        EXPECT_NE(asked.out.find("-h, --help"), std::string::npos) << name;
        EXPECT_EQ(RunQvr({name, "-h"}).out, asked.out) << name;
        EXPECT_EQ(RunQvr({"help", name}).out, asked.out) << name;
        // --help wins over anything else on the line, even arguments that would fail.
        EXPECT_EQ(RunQvr({name, "--bogus", "--help"}).status, 0) << name;
    }
}

TEST(Help, OverviewAndMistakes) {
    const struct {
        std::vector<std::string> argv;
        int status;
        const char* out;  // start of standard output, or "" for none
        const char* err;  // start of standard error, or "" for none
    } cases[] = {
        {{"--help"}, 0, "usage: qvr <command>", ""},
        {{"-h"}, 0, "usage: qvr <command>", ""},
        {{"help"}, 0, "usage: qvr <command>", ""},
        {{}, 2, "", "usage: qvr <command>"},
        {{"frobnicate"}, 2, "", "qvr: unknown command frobnicate\nusage: qvr <command>"},
        {{"help", "frobnicate"}, 2, "", "qvr: unknown command frobnicate\n"},
        {{"download", "--colour", "red"},
         2,
         "",
         "qvr download: unknown option --colour\nusage:\n  qvr download --country"},
        {{"list"}, 2, "", "qvr list: list needs exactly one FILE\nusage:\n  qvr list FILE"},
    };
    for (const auto& c : cases) {
        const QvrResult r = RunQvr(c.argv);
        const std::string line = c.argv.empty() ? "(none)" : c.argv[0];
        EXPECT_EQ(r.status, c.status) << line;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << line << "\n" << r.out;
        if (*c.out == '\0') {
            EXPECT_EQ(r.out, "") << line;
        }
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << line << "\n" << r.err;
        if (*c.err == '\0') {
            EXPECT_EQ(r.err, "") << line;
        }
    }
    // A wrong option shows the command's usage only, not every command.
    EXPECT_EQ(RunQvr({"download", "--colour", "red"}).err.find("qvr plot"), std::string::npos);
}

}  // namespace
