// Certificate names reach the terminal through the tool's tables: escape sequences hidden in a
// name (a window title, a cleared screen, colours) must arrive as harmless characters, while
// the JSON output keeps the name exactly, escaped as JSON escapes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/utf8.h"
#include "tests/support/qvr_command_test.h"

namespace qvr::cli {
namespace {

// ESC ] 0 ; … BEL sets the window title, ESC [ 2 J clears the screen, U+009B is the one-character
// form of ESC [, DEL and a carriage return overwrite what was shown.
const char* kName = R"(Evil\u001b]0;owned\u0007\u001b[2J \u009b31m\u007f\rX)";
const char* kShown = "Evil\uFFFD]0;owned\uFFFD\uFFFD[2J \uFFFD31m\uFFFD\uFFFDX";
const char* kJson = R"(Evil\u001B]0;owned\u0007\u001B[2J \u009B31m\u007F\rX)";

std::string Record(const std::string& sail, const std::string& name, const std::string& wl) {
    return R"({"SailNo":")" + sail + R"(","YachtName":")" + name +
           R"(","Allowances":{"WindSpeeds":[6,8,10,12,14,16,20,24],"WL":[)" + wl + "]}}";
}

// The second boat's curve is not monotonic, so that `check` lists it by name.
const std::string kFirst = Record("GBR 1", "First", "800,660,580,536,508,490,472,462");
const std::string kEvil = Record("GBR 2", kName, "840,690,720,560,530,512,494,484");

std::string Race() {
    return R"(<?xml version="1.0"?>
<race start="2024-06-15T12:00:00.000Z" distance="6" type="1" name="Evening" useboatiw="0">
  <legs/>
  <boats>
    <boat finish="2024-06-15T13:00:36.000Z" rms=')" +
           kEvil + R"('/>
    <boat finish="2024-06-15T12:49:00.000Z" rms=')" +
           kFirst + R"('/>
  </boats>
</race>
)";
}

using TerminalTables = QvrCommandTest;

// Every byte a terminal could act on: C0 but the line feed, DEL, the C1 controls.
bool HasControls(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            return true;
        }
    }
    return false;
}

TEST_F(TerminalTables, NamesLoseTheirControlCharactersOnlyOnTheTerminal) {
    const std::string fleet = Write("fleet.json", R"({"rms":[)" + kFirst + "," + kEvil + "]}");
    const std::string record = Write("evil.json", kEvil);
    const std::string race = Write("race.xml", Race());
    const std::string scored = Path("scored.xml");
    const struct {
        std::vector<std::string> args;
        int status;
        bool json;
    } cases[] = {
        {{"list", fleet}, 0, false},
        {{"curve", record, "--code", "WL"}, 0, false},
        {{"check", fleet, "--curve", "WL"}, 1, false},
        {{"score", race, "-o", scored}, 0, false},
        {{"compare", race}, 0, false},
        {{"list", fleet, "--json"}, 0, true},
        {{"score", race, "-o", scored, "--json"}, 0, true},
        {{"compare", race, "--json"}, 0, true},
    };
    for (const auto& c : cases) {
        const std::string command = c.args[0] + (c.json ? " --json" : "");
        EXPECT_EQ(Run(c.args), c.status) << command << ": " << err_;
        EXPECT_FALSE(HasControls(out_)) << command << ":\n" << out_;
        EXPECT_NE(out_.find(c.json ? kJson : kShown), std::string::npos) << command << ":\n"
                                                                         << out_;
    }
}

TEST(TerminalTextOf, ControlsBecomeOneReplacementEach) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain Grün", "plain Grün"},
        {"two\nlines", "two\nlines"},
        {"tab\there", "tab\uFFFDhere"},
        {"\x1b[31mred\x1b[0m", "\uFFFD[31mred\uFFFD[0m"},
        {"bell\x07", "bell\uFFFD"},
        {"del\x7f", "del\uFFFD"},
        {"c1 \xc2\x80 \xc2\x9f", "c1 \uFFFD \uFFFD"},
        {"latin \xc2\xa0 nbsp", "latin \xc2\xa0 nbsp"},
        {"raw \x9b byte", "raw \uFFFD byte"},
    };
    for (const auto& c : cases) EXPECT_EQ(qvr::TerminalText(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace qvr::cli
