// qvr-online, the helper program `qvr` hands download, login and credentials over to: the one that
// loads libcurl and its TLS stack.
#include "cli/commands.h"

int main(int argc, char** argv) { return qvr::cli::Main(argc, argv, qvr::cli::RunOnlineCommand); }
