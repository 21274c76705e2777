// What every qvr program does before its command runs.
#include <iostream>
#include <locale>

#include "certificates/extended_boat.h"
#include "cli/commands.h"

namespace qvr::cli {

int Main(int argc, char** argv, PictureAndNetworkCommands others) {
    // The curve table is the one export in the user's number format; every other number the
    // tool reads or writes is invariant and does not consult the locale.
    std::locale::global(UserNumberLocale());
    // The scoring types are built on first use: most commands never look at them.
    return Run(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr,
               others);
}

}  // namespace qvr::cli
