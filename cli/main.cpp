#include <iostream>
#include <locale>

#include "certificates/extended_boat.h"
#include "certificates/scoring_types.h"
#include "cli/commands.h"

int main(int argc, char** argv) {
    // The curve table is the one export in the user's number format; every other number the
    // tool reads or writes is invariant and does not consult the locale.
    std::locale::global(qvr::UserNumberLocale());
    qvr::BuildScoringTypes();
    return qvr::cli::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
