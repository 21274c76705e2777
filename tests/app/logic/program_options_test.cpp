#include "app/logic/program_options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/logic/program_version.h"

namespace qvr {
namespace {

using Kind = ProgramOptions::Kind;
using Words = std::vector<std::string>;

TEST(ProgramOptions, FilesQuestionsAndWrongOptions) {
    const struct {
        Words args;
        Kind kind;
        Words files;
        std::string wrong;
        const char* why;
    } cases[] = {
        {{}, Kind::Run, {}, "", "no files: the empty window"},
        {{"race.xml", "fleet.json"}, Kind::Run, {"race.xml", "fleet.json"}, "", "files in order"},
        {{"--help"}, Kind::Help, {}, "", ""},
        {{"a.xml", "-h"}, Kind::Help, {}, "", "the question wins over files"},
        {{"--bogus", "--version"}, Kind::Version, {}, "", "and over a wrong option"},
        {{"--", "--help", "-x.xml"}, Kind::Run, {"--help", "-x.xml"}, "", "after -- all files"},
        {{"-", "a.rms"}, Kind::Run, {"-", "a.rms"}, "", "a lone dash is a name"},
        {{"a.xml", "--fast", "-q"}, Kind::Wrong, {"a.xml"}, "--fast", "the first wrong one"},
    };
    for (const auto& c : cases) {
        const ProgramOptions options = ReadProgramOptions(c.args);
        EXPECT_EQ(options.kind, c.kind) << c.why;
        EXPECT_EQ(options.files, c.files) << c.why;
        EXPECT_EQ(options.wrong, c.wrong) << c.why;
    }
}

TEST(ProgramOptions, HelpAndVersionTexts) {
    std::ostringstream help, usage, version;
    PrintProgramHelp(help);
    PrintProgramUsage(usage);
    PrintProgramVersion(version);
    EXPECT_EQ(help.str().rfind(usage.str(), 0), 0u) << "help opens with the usage";
    for (const char* option : {"-h, --help", "--version", ".xml", ".json", ".rms"})
        EXPECT_NE(help.str().find(option), std::string::npos) << option;
    EXPECT_EQ(version.str(),
              std::string("TestQVR ") + QVR_EXPECTED_VERSION + " (QVR scoring module 1.4.0.10)\n");
    EXPECT_STREQ(ProgramVersion(), QVR_EXPECTED_VERSION);
}

}  // namespace
}  // namespace qvr
