#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/args.h"
#include "cli/commands.h"
#include "engine/errors.h"
#include "engine/types.h"

namespace qvr::cli {
namespace {

constexpr const char* kUsage =
    "usage: qvr <command> [arguments]\n"
    "  qvr curve FILE --code CODE [--at W]... [--implied V]... [--json]\n"
    "  qvr score RACE.xml [-o OUT.xml] [--json]\n"
    "  qvr export curves FILE\n"
    "  qvr export expedition FILE [--id] [--low-wind LOWWS:ORIGIN]\n"
    "  qvr types [--country ID]\n"
    "  qvr coefs FILE\n"
    "  qvr list FILE [--sort COLUMN] [--json]\n"
    "  qvr check FILE [--curve CODE]\n"
    "  qvr plot FILE [--boat N] (--curve CODE | --polar) [--size WxH] [--velocity V]\n"
    "           [--twa A]... [--mirrored] -o OUT.png\n"
    "  qvr download --country ID --year YEAR --family CODE [-o FILE.json]\n"
    "  qvr login\n"
    "  qvr credentials set [--user NAME]\n"
    "  (the service: QVR_SERVICE_URL or --service URL; --accept-any-certificate for test servers)\n"
    "  qvr --version\n";

}  // namespace

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Exception("Cannot open file \"" + path + "\": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw Exception("Cannot read file \"" + path + "\"");
    return text.str();
}

int Run(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    return Run(argv, std::cin, out, err);
}

int Run(const std::vector<std::string>& argv, std::istream& in, std::ostream& out,
        std::ostream& err) {
    if (argv.empty() || argv[0] == "--help" || argv[0] == "-h") {
        (argv.empty() ? err : out) << kUsage;
        return argv.empty() ? 2 : 0;
    }
    if (argv[0] == "--version") {
        out << "qvr " << QVR_VERSION << " (QVR scoring module " << QVRModuleVersion << ")\n";
        return 0;
    }
    const std::vector<std::string> rest(argv.begin() + 1, argv.end());
    try {
        if (argv[0] == "curve") return CurveCommand(rest, out);
        if (argv[0] == "score") return ScoreCommand(rest, out);
        if (argv[0] == "export") return ExportCommand(rest, out);
        if (argv[0] == "types") return TypesCommand(rest, out);
        if (argv[0] == "coefs") return CoefsCommand(rest, out);
        if (argv[0] == "list") return ListCommand(rest, out);
        if (argv[0] == "check") return CheckCommand(rest, out);
        if (argv[0] == "download") return DownloadCommand(rest, out);
        if (argv[0] == "plot") return PlotCommand(rest, out);
        if (argv[0] == "login") return LoginCommand(rest, out);
        if (argv[0] == "credentials") return CredentialsCommand(rest, in, out);
        throw UsageError("unknown command " + argv[0]);
    } catch (const UsageError& e) {
        err << "qvr: " << e.what() << "\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        err << DescribeError(e) << "\n";
        return 1;
    }
}

}  // namespace qvr::cli
