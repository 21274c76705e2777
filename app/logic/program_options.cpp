/*
 * Reads TestQVR's command line into a ProgramOptions, judges before the toolkit starts whether any
 * display can be reached, and prints the usage, help and version texts.
 */
#include "app/logic/program_options.h"

#include <algorithm>
#include <ostream>

#include "app/logic/program_version.h"
#include "engine/types.h"

namespace qvr {

ProgramOptions ReadProgramOptions(const std::vector<std::string>& args) {
    ProgramOptions options;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        // An empty word and a lone "-" are files, as is every word after "--".
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            // Help and version return at once, dropping the files and any wrong option seen so
            // far.
            return {ProgramOptions::Kind::Help, {}, {}};
        } else if (arg == "--version") {
            return {ProgramOptions::Kind::Version, {}, {}};
        } else if (options.wrong.empty()) {
            // Only the first word not understood is kept.
            options.wrong = arg;
        }
    }
    // Wrong is set only after the whole scan, so a later "--help" or "--version" still wins.
    if (!options.wrong.empty()) options.kind = ProgramOptions::Kind::Wrong;
    return options;
}

bool DisplayMissing(const std::vector<std::string>& args, const std::string& qpaPlatform,
                    const std::string& display, const std::string& waylandDisplay) {
    std::string platform = qpaPlatform;
    // The last "-platform" before "--" wins; one with no value after it is ignored.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") break;
        if ((args[i] == "-platform" || args[i] == "--platform") && i + 1 < args.size()) {
            platform = args[i + 1];
        }
    }
    // No platform means the desktop's default, shown when either display variable is set.
    if (platform.empty()) return display.empty() && waylandDisplay.empty();
    size_t start = 0;
    // Each ";" entry is tried in turn by its name before ":"; the first that can show ends with
    // false. Example: "wayland;xcb" with only DISPLAY set fails wayland, passes xcb, gives false;
    // an empty entry never shows.
    for (;;) {
        const size_t end = std::min(platform.find(';', start), platform.size());
        const std::string entry = platform.substr(start, end - start);
        const std::string name = entry.substr(0, entry.find(':'));
        const bool shown = name == "xcb"                    ? !display.empty()
                           : name.rfind("wayland", 0) == 0 ? !waylandDisplay.empty()
                                                            : !name.empty();
        if (shown) return false;
        if (end == platform.size()) return true;
        start = end + 1;
    }
}

void PrintProgramUsage(std::ostream& out) {
    out << "usage: TestQVR [FILE]...\n"
           "       TestQVR --help | --version\n";
}

void PrintProgramHelp(std::ostream& out) {
    PrintProgramUsage(out);
    out << "\n"
           "QVR Tester: browse certificate collections, edit and score races with the QVR\n"
           "scoring module, in one window. Each FILE opens as it starts: a race file (.xml) in\n"
           "a race editor, a certificate collection (.json, .rms) in a certificate browser.\n"
           "Files dropped on the window open the same way.\n"
           "\n"
           "  -h, --help   show this help\n"
           "  --version    show the program's and the scoring module's versions\n"
           "\n"
           "The toolkit's own options (for instance -platform offscreen) are understood too.\n";
}

void PrintProgramVersion(std::ostream& out) {
    out << "TestQVR " << ProgramVersion() << " (QVR scoring module " << QVRModuleVersion << ")\n";
}

}  // namespace qvr
