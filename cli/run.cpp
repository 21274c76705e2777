#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/help.h"
#include "engine/errors.h"
#include "engine/types.h"

namespace qvr::cli {

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Exception("Cannot open file \"" + path + "\": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw Exception("Cannot read file \"" + path + "\"");
    return text.str();
}

namespace {

bool AsksForHelp(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& a) { return a == "--help" || a == "-h"; });
}

int RunCommand(const std::string& name, const std::vector<std::string>& rest, std::istream& in,
               std::ostream& out, PictureAndNetworkCommands others) {
    if (name == "curve") return CurveCommand(rest, out);
    if (name == "score") return ScoreCommand(rest, out);
    if (name == "compare") return CompareCommand(rest, out);
    if (name == "results") return ResultsCommand(rest, out);
    if (name == "export") return ExportCommand(rest, out);
    if (name == "types") return TypesCommand(rest, out);
    if (name == "coefs") return CoefsCommand(rest, out);
    if (name == "list") return ListCommand(rest, out);
    if (name == "check") return CheckCommand(rest, out);
    return others(name, rest, in, out);
}

}  // namespace

int Run(const std::vector<std::string>& argv, std::istream& in, std::ostream& out,
        std::ostream& err, PictureAndNetworkCommands others) {
    if (argv.empty()) {
        PrintOverview(err);
        return 2;
    }
    const std::string& name = argv[0];
    if (name == "--help" || name == "-h" || (name == "help" && argv.size() == 1)) {
        PrintOverview(out);
        return 0;
    }
    if (name == "--version") {
        out << "qvr " << QVR_VERSION << " (QVR scoring module " << QVRModuleVersion << ")\n";
        return 0;
    }
    const bool help = name == "help";
    const std::string& commandName = help ? argv[1] : name;
    const CommandHelp* command = FindCommandHelp(commandName);
    if (!command) {
        err << "qvr: unknown command " << commandName << "\n";
        PrintOverview(err);
        return 2;
    }
    const std::vector<std::string> rest(argv.begin() + 1, argv.end());
    if (help || AsksForHelp(rest)) {
        PrintCommandHelp(*command, out);
        return 0;
    }
    try {
        return RunCommand(name, rest, in, out, others);
    } catch (const UsageError& e) {
        err << "qvr " << name << ": " << e.what() << "\n";
        PrintCommandUsage(*command, err);
        return 2;
    } catch (const std::exception& e) {
        err << DescribeError(e) << "\n";
        return 1;
    }
}

}  // namespace qvr::cli
