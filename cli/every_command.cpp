// Every command in this process: the helper programs' dispatch and the whole tool for the tests.
#include <iostream>

#include "cli/commands.h"

namespace qvr::cli {
namespace {

int RunEveryCommand(const std::string& name, const std::vector<std::string>& args, std::istream& in,
                    std::ostream& out) {
    if (name == "plot") return PlotCommand(args, out);
    return RunOnlineCommand(name, args, in, out);
}

}  // namespace

int Run(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    return Run(argv, std::cin, out, err);
}

int Run(const std::vector<std::string>& argv, std::istream& in, std::ostream& out,
        std::ostream& err) {
    return Run(argv, in, out, err, RunEveryCommand);
}

}  // namespace qvr::cli
