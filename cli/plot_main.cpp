// qvr-plot, the helper program `qvr` hands `plot` over to: the one that loads Qt and libpng.
#include "cli/commands.h"

int main(int argc, char** argv) { return qvr::cli::Main(argc, argv, qvr::cli::RunPlotCommand); }
