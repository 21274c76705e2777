/*
 * Checks how command-line arguments become a request to run with a list of files, a help or
 * version question, or a report of the first unknown option. Also checks that the help text starts
 * with the usage text and names the options and file kinds, and that the version line is built
 * from the expected version. DisplayMissing is checked against the platform setting, DISPLAY and
 * WAYLAND_DISPLAY, together with any -platform argument.
 */
#include "app/logic/program_options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/logic/program_version.h"

namespace qvr {
namespace {

using Kind = ProgramOptions::Kind;
using Words = std::vector<std::string>;

// The rows fix precedence. A help or version question beats both files and a wrong option, and
// `--` ends option reading. With several wrong options only the first is reported, while the files
// before it are still collected.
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
    // rfind at position 0 can only match at the very start, so this checks that the help begins
    // with the whole usage text rather than merely containing it.
    EXPECT_EQ(help.str().rfind(usage.str(), 0), 0u) << "help opens with the usage";
    for (const char* option : {"-h, --help", "--version", ".xml", ".json", ".rms"})
        EXPECT_NE(help.str().find(option), std::string::npos) << option;
    EXPECT_EQ(version.str(),
              std::string("TestQVR ") + QVR_EXPECTED_VERSION + " (QVR scoring module 1.4.0.10)\n");
    EXPECT_STREQ(ProgramVersion(), QVR_EXPECTED_VERSION);
}

// Without a display the program says so before the toolkit aborts; a platform that needs no
// display (offscreen for tests) runs.
TEST(ProgramOptions, DisplayMissing) {
    // A platform with no name accepts either display variable, while xcb needs DISPLAY and wayland
    // or wayland-egl needs WAYLAND_DISPLAY. Options after a colon still need their display, and a
    // semicolon list passes if any entry has its display. A -platform or --platform argument
    // overrides QT_QPA_PLATFORM, unless it comes after `--`.
    const struct {
        std::vector<std::string> args;
        const char *platform, *display, *wayland;
        bool missing;
    } cases[] = {
        {{}, "", "", "", true},
        {{}, "xcb", "", "", true},
        {{}, "xcb", "", "wayland-0", true},
        {{}, "wayland", ":0", "", true},
        {{}, "", ":0", "", false},
        {{}, "", "", "wayland-0", false},
        {{}, "xcb", ":0", "", false},
        {{}, "wayland-egl", "", "wayland-0", false},
        {{}, "wayland;xcb", ":0", "", false},
        {{}, "xcb:nograb", "", "", true},
        {{}, "offscreen", "", "", false},
        {{"-platform", "offscreen"}, "", "", "", false},
        {{"--platform", "xcb"}, "offscreen", "", "", true},
        {{"race.xml", "--", "-platform", "offscreen"}, "", "", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayMissing(c.args, c.platform, c.display, c.wayland), c.missing)
            << "QT_QPA_PLATFORM=" << c.platform << " DISPLAY=" << c.display
            << " WAYLAND_DISPLAY=" << c.wayland << " args " << c.args.size();
    }
}

}  // namespace
}  // namespace qvr
