#include <iostream>
#include <locale>

#include "certificates/scoring_types.h"
#include "cli/commands.h"

int main(int argc, char** argv) {
    // The curve table is the one export in the user's number format; every other number the
    // tool reads or writes is invariant and does not consult the locale.
    try {
        std::locale::global(std::locale(""));
    } catch (const std::runtime_error&) {
        // An unknown locale in the environment: keep the classic one.
    }
    qvr::BuildScoringTypes();
    return qvr::cli::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
