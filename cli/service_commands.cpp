// qvr download, qvr login, qvr credentials: the rating authority's web service.
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <iterator>

#include "cli/args.h"
#include "cli/commands.h"
#include "engine/atomic_file.h"
#include "engine/errors.h"
#include "engine/utf8.h"
#include "sources/collection_loader.h"
#include "sources/service_connection.h"

namespace qvr::cli {
namespace {

// Starts from the current settings, and the command-line options override the address and the
// certificate check.
ServiceSettings SettingsFrom(const Args& args) {
    ServiceSettings settings = ServiceSettings::Current();
    if (args.Has("--service")) settings.SetBaseAddress(args.Value("--service"));
    if (args.Flag("--accept-any-certificate")) settings.AcceptAnyCertificate = true;
    return settings;
}

// The terminal's settings while a password is read without echo. A signal that ends the
// program there (Ctrl-C, a closed terminal, kill) gives the terminal its echo back first: the
// user's shell would otherwise go on without echo.
termios gEchoingTerminal{};
// These are the signals whose handlers are replaced while echo is off, so that each of them
// restores the terminal before the process ends.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Restores the saved terminal, puts back the default action and raises the signal again, so the
// process ends the way the signal would have ended it.
void RestoreEchoAndEnd(int signal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &gEchoingTerminal);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

// Echo off for as long as it lives, and back on however the read ends.
class EchoOff {
public:
    EchoOff() {
        // If stdin's settings cannot be read, echo is left as it is, no handlers are installed and
        // the destructor does nothing.
        active_ = tcgetattr(STDIN_FILENO, &gEchoingTerminal) == 0;
        if (!active_) return;
        struct sigaction restore {};
        restore.sa_handler = RestoreEchoAndEnd;
        sigemptyset(&restore.sa_mask);
        for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
            // The handlers go in before echo is turned off, so a signal arriving at any moment
            // while echo is off finds one. The old handlers are saved by index.
            sigaction(kEndingSignals[i], &restore, &previous_[i]);
        }
        termios quiet = gEchoingTerminal;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    ~EchoOff() {
        if (!active_) return;
        // Echo is restored before the old handlers come back.
        tcsetattr(STDIN_FILENO, TCSANOW, &gEchoingTerminal);
        for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
            sigaction(kEndingSignals[i], &previous_[i], nullptr);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    bool active_ = false;
    struct sigaction previous_[std::size(kEndingSignals)]{};
};

// Reads one line; on a terminal without echo, for passwords.
std::string ReadLine(std::istream& in, bool secret) {
    // Only the process's own stdin, when it is a terminal, gets the silent read. Other streams are
    // read as usual.
    const bool terminal = &in == &std::cin && isatty(STDIN_FILENO);
    if (secret && terminal) {
        std::string line;
        {
            const EchoOff quiet;
            std::getline(in, line);
        }
        // The scope has already ended EchoOff. Enter was not echoed, so a newline is written to
        // end the prompt line.
        std::cerr << "\n";
        return line;
    }
    std::string line;
    std::getline(in, line);
    // Strips the carriage return of CRLF input. The secret path does not do this.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

int DownloadCommand(const std::vector<std::string>& argv, std::ostream& out) {
    const Args args(argv, {"--country", "--year", "--family", "-o", "--service"},
                    {"--accept-any-certificate"});
    if (!args.Positional().empty()) throw UsageError("download takes no FILE; use -o FILE.json");
    for (const char* needed : {"--country", "--year", "--family"}) {
        if (!args.Has(needed)) throw UsageError(std::string("download needs ") + needed);
    }
    TRMSCountry country;
    country.CountryId = args.Value("--country");
    country.VPPYear = static_cast<int32_t>(NumberArg("--year", args.Value("--year")));
    country.Family = TKTRCertificate::StrToFamily(args.Value("--family"));
    // StrToFamily gives famUnknown for a name it does not know, but an empty --family is let
    // through as famUnknown.
    if (country.Family == famUnknown && !args.Value("--family").empty()) {
        throw UsageError("--family: unknown family " + args.Value("--family"));
    }

    const bool terminal = isatty(STDERR_FILENO);
    // Progress is drawn only on a terminal. "\r" redraws the same line, and the total appears only
    // when the length is known.
    ReceiveDataEvent progress = [terminal](int64_t length, int64_t received, bool&) {
        if (!terminal) return;
        std::cerr << "\rDownloaded " << received
                  << (length > 0 ? " of " + std::to_string(length) : "") << " bytes" << std::flush;
    };
    DataTable table(TDMRMS::BoatColumns());
    table.SetReadOnly(false);
    const ServiceSettings settings = SettingsFrom(args);
    const std::string body = DownloadCollection(country, progress, settings);
    // Ends the progress line before any further output.
    if (terminal) std::cerr << "\n";
    TDMRMS::LoadData(body, TextEncoding::UTF8, table);  // the body is saved only when it loads
    if (args.Has("-o")) {
        WriteFileAtomically(args.Value("-o"), body);
        out << table.RowCount() << " certificates saved to " << args.Value("-o") << "\n";
        return 0;
    }
    const int sail = table.ColumnIndex("SailNo"), name = table.ColumnIndex("YachtName");
    // Without -o, one tab-separated sail number and name line is printed per certificate, passed
    // through TerminalText.
    for (size_t r = 0; r < table.RowCount(); ++r) {
        out << TerminalText(table.Text(r, sail)) << "\t" << TerminalText(table.Text(r, name))
            << "\n";
    }
    out << table.RowCount() << " certificates\n";
    return 0;
}

int LoginCommand(const std::vector<std::string>& argv, std::ostream& out) {
    const Args args(argv, {"--service"}, {"--accept-any-certificate"});
    // The connection is created from the stored settings; an empty user name means no credentials
    // have been stored.
    TNyxConnection connection("", SettingsFrom(args));
    if (connection.Username.empty())
        throw Exception("No credentials are stored: use qvr credentials set");
    connection.Login();
    out << MembershipText(connection.Username, connection.isKTR) << "\n";
    return 0;
}

int CredentialsCommand(const std::vector<std::string>& argv, std::istream& in, std::ostream& out) {
    const Args args(argv, {"--user"}, {});
    if (args.Positional().size() != 1 || args.Positional()[0] != "set") {
        throw UsageError("credentials needs set");
    }
    // Storing credentials needs no address: one that is not valid must not stand in the way.
    TNyxConnection connection("", ServiceSettings());
    if (args.Has("--user")) {
        // --user skips the prompt, but the password is always read from `in`.
        connection.Username = args.Value("--user");
    } else {
        std::cerr << "User name: " << std::flush;
        connection.Username = ReadLine(in, false);
    }
    std::cerr << "Password: " << std::flush;
    connection.Password = ReadLine(in, true);
    // The module writes nothing, silently, where the settings cannot be kept; the user must know.
    if (std::string reason; !connection.SaveToRegistry(&reason)) {
        throw Exception("The credentials cannot be stored: " + reason);
    }
    out << "Credentials stored for user " << connection.Username << ".\n";
    return 0;
}

int RunOnlineCommand(const std::string& name, const std::vector<std::string>& args,
                     std::istream& in, std::ostream& out) {
    if (name == "download") return DownloadCommand(args, out);
    if (name == "login") return LoginCommand(args, out);
    if (name == "credentials") return CredentialsCommand(args, in, out);
    // Names other than these three go to HandOver.
    return HandOver(name, args, in, out);
}

}  // namespace qvr::cli
