// What every qvr program does before its command runs.
#include <iostream>
#include <locale>

#include "cli/commands.h"

namespace qvr::cli {

int Main(int argc, char** argv, PictureAndNetworkCommands others) {
    // The curve table is the one export in the user's number format; every other number the
    // tool reads or writes is invariant and does not consult the locale.
    try {
        std::locale::global(std::locale(""));
    } catch (const std::runtime_error&) {
        // An unknown locale in the environment: keep the classic one.
    }
    // The scoring types are built on first use: most commands never look at them.
    return Run(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr,
               others);
}

}  // namespace qvr::cli
