/*
 * Runs one qvr command line and turns its outcome into an exit status: 0 for success and help, 2
 * for a missing or unknown command or a usage error, a FailureWithStatus's own status, and 1 for
 * any other failure. Run calls RunAndReport, which answers help and --version itself, looks the
 * command up in the help table and dispatches through RunCommand, where commands not handled in
 * this program go to the others function the program passed in. Run then checks that standard
 * output really took everything written to it.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "app/logic/program_version.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/help.h"
#include "engine/errors.h"
#include "engine/input_file.h"
#include "engine/types.h"
#include "engine/utf8.h"

namespace qvr::cli {

std::string ReadTextFile(const std::string& path) {
    return ReadInputFile(path, InputKind::Document);
}

namespace {

bool AsksForHelp(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& a) { return a == "--help" || a == "-h"; });
}

// Only names found by FindCommandHelp reach this point, so a name matching none of these is still
// a listed command and goes to others.
int RunCommand(const std::string& name, const std::vector<std::string>& rest, std::istream& in,
               std::ostream& out, std::ostream& err, PictureAndNetworkCommands others) {
    if (name == "curve") return CurveCommand(rest, out);
    if (name == "score") return ScoreCommand(rest, out);
    if (name == "compare") return CompareCommand(rest, out);
    if (name == "results") return ResultsCommand(rest, out, err);
    if (name == "series") return SeriesCommand(rest, out);
    if (name == "export") return ExportCommand(rest, out);
    if (name == "types") return TypesCommand(rest, out);
    if (name == "coefs") return CoefsCommand(rest, out);
    if (name == "list") return ListCommand(rest, out);
    if (name == "check") return CheckCommand(rest, out);
    if (name == "sweep") return SweepCommand(rest, out);
    if (name == "explain") return ExplainCommand(rest, out);
    if (name == "diff") return DiffCommand(rest, out);
    return others(name, rest, in, out);
}

int RunAndReport(const std::vector<std::string>& argv, std::istream& in, std::ostream& out,
                 std::ostream& err, PictureAndNetworkCommands others) {
    if (argv.empty()) {
        PrintOverview(err);
        return 2;
    }
    const std::string& name = argv[0];
    // A bare "help" prints the overview to out with status 0, while no argument at all prints it
    // to err with status 2.
    if (name == "--help" || name == "-h" || (name == "help" && argv.size() == 1)) {
        PrintOverview(out);
        return 0;
    }
    if (name == "--version") {
        out << "qvr " << ProgramVersion() << " (QVR scoring module " << QVRModuleVersion << ")\n";
        return 0;
    }
    const bool help = name == "help";
    // argv[1] exists here, since "help" with nothing after it returned above.
    const std::string& commandName = help ? argv[1] : name;
    const CommandHelp* command = FindCommandHelp(commandName);
    if (!command) {
        err << "qvr: unknown command " << commandName << "\n";
        PrintOverview(err);
        return 2;
    }
    const std::vector<std::string> rest(argv.begin() + 1, argv.end());
    // A --help or -h anywhere after the command, even where an option's value would stand, prints
    // help instead of running it.
    if (help || AsksForHelp(rest)) {
        PrintCommandHelp(*command, out);
        return 0;
    }
    try {
        return RunCommand(name, rest, in, out, err, others);
    } catch (const UsageError& e) {
        err << "qvr " << name << ": " << e.what() << "\n";
        PrintCommandUsage(*command, err);
        return 2;
    } catch (const FailureWithStatus& e) {
        err << e.what() << "\n";
        return e.Status;
    } catch (const std::exception& e) {
        // Messages made for a message box break their lines with a bare carriage return; on a
        // terminal the second line would be printed over the first. Names and a server's words
        // in a message lose their control characters.
        std::string message = DescribeError(e);
        // A lone carriage return becomes a newline ("a\rb" gives "a\nb"), while a "\r\n" pair is
        // left as it is.
        for (size_t i = 0; i < message.size(); ++i) {
            if (message[i] == '\r' && (i + 1 == message.size() || message[i + 1] != '\n')) {
                message[i] = '\n';
            }
        }
        err << TerminalText(message) << "\n";
        return 1;
    }
}

}  // namespace

int Run(const std::vector<std::string>& argv, std::istream& in, std::ostream& out,
        std::ostream& err, PictureAndNetworkCommands others) {
    const int status = RunAndReport(argv, in, out, err, others);
    // Output that did not arrive (standard output on a full device) is no success.
    errno = 0;
    // errno is cleared first so that a value left by an earlier call is not reported as the
    // reason.
    out.flush();
    if (!out) {
        int reason = errno;
        // The stream failed at an earlier write and keeps no reason; the system's buffer is
        // written once more to learn it.
        if (reason == 0 && &out == &std::cout) std::fflush(stdout);
        // When out is not standard output, or the second flush sets nothing, reason stays 0 and
        // the message carries no reason.
        reason = errno;
        err << "Exception: Cannot write to standard output"
            << (reason ? std::string(": ") + std::strerror(reason) : "") << "\n";
        return 1;
    }
    // The command's own status counts only once all of its output has been delivered.
    return status;
}

}  // namespace qvr::cli
