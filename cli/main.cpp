// qvr: every command that needs neither pictures nor the network runs here; plot and the online
// commands are handed over to the helper programs beside it.
#include "cli/commands.h"

int main(int argc, char** argv) { return qvr::cli::Main(argc, argv, qvr::cli::HandOver); }
