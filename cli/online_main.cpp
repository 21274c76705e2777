// qvr-online, the helper program `qvr` hands download, login and credentials over to: the one that
// loads libcurl and its TLS stack. It handles the service password from its start, so it never
// writes a core dump.
#include "cli/commands.h"
#include "sources/secret_memory.h"

int main(int argc, char** argv) {
    qvr::ForbidCoreDumps();
    return qvr::cli::Main(argc, argv, qvr::cli::RunOnlineCommand);
}
