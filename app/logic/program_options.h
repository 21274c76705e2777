// The command line of the TestQVR program: the files to open, or a question it answers on
// standard output without opening a window (--help, --version). The toolkit's own options
// ("-platform", "-style", ...) are taken away before the rest is read.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace qvr {

struct ProgramOptions {
    enum class Kind { Run, Help, Version, Wrong };
    Kind kind = Kind::Run;
    std::vector<std::string> files;  // in the order given; ".xml" race files, else collections
    std::string wrong;               // the option not understood
};

// "--help"/"-h" or "--version" anywhere before "--" answers that question, whatever else is
// given; any other word that starts with "-" before "--" is wrong. Everything else is a file.
ProgramOptions ReadProgramOptions(const std::vector<std::string>& args);

// What TestQVR says, with status 1, when the windows have nowhere to show.
inline constexpr const char* NoDisplayMessage = "no display: set DISPLAY, or use the `qvr` tool";

// Whether the toolkit would find no display to show the windows on, so that the program can say
// so before the toolkit gives up with an abort. The platform is the "-platform NAME" option of
// `args`, else `qpaPlatform` (QT_QPA_PLATFORM), possibly a ";" list of names tried in turn, each
// with ":" options; none means the desktop's default. "xcb" needs `display` (DISPLAY),
// "wayland..." needs `waylandDisplay` (WAYLAND_DISPLAY), the default either; other platforms
// (offscreen, vnc, ...) need neither.
bool DisplayMissing(const std::vector<std::string>& args, const std::string& qpaPlatform,
                    const std::string& display, const std::string& waylandDisplay);

void PrintProgramHelp(std::ostream& out);
void PrintProgramUsage(std::ostream& out);
// "TestQVR <version> (QVR scoring module <module version>)".
void PrintProgramVersion(std::ostream& out);

}  // namespace qvr
