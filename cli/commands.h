// The qvr subcommands. Each takes its arguments (after the subcommand name) and writes its report
// to `out`; failures are raised and turned into "<kind>: <message>" and exit status 1 by Run.
#pragma once

#include <iosfwd>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include <stdexcept>

#include "engine/errors.h"
#include "engine/input_file.h"

namespace qvr {
class DataTable;
}

namespace qvr::cli {

// Every command in this process (the tests, the helper programs' commands).
int Run(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
// The same, reading answers to prompts (qvr credentials) from `in`.
int Run(const std::vector<std::string>& argv, std::istream& in, std::ostream& out,
        std::ostream& err);

// The commands that draw pictures (plot) or use the network (download, login, credentials) link
// Qt, libpng and libcurl, whose loading would slow the start of every other command. `qvr` hands
// them over to helper programs beside it (HandOver); the helpers and the tests run them here.
using PictureAndNetworkCommands = int (*)(const std::string& name,
                                          const std::vector<std::string>& args, std::istream& in,
                                          std::ostream& out);
int Run(const std::vector<std::string>& argv, std::istream& in, std::ostream& out,
        std::ostream& err, PictureAndNetworkCommands others);
// A program's main: the user's locale for the curve table, the scoring types, then Run.
int Main(int argc, char** argv, PictureAndNetworkCommands others);
// Replaces this process with the helper program of the command ("qvr-plot", "qvr-online") in the
// folder of the running program, with the same arguments; raises when it cannot be started.
int HandOver(const std::string& name, const std::vector<std::string>& args, std::istream& in,
             std::ostream& out);
// Runs plot / the online commands in this process.
int RunPlotCommand(const std::string& name, const std::vector<std::string>& args, std::istream& in,
                   std::ostream& out);
int RunOnlineCommand(const std::string& name, const std::vector<std::string>& args,
                     std::istream& in, std::ostream& out);

int SweepCommand(const std::vector<std::string>& args, std::ostream& out);
int ExplainCommand(const std::vector<std::string>& args, std::ostream& out);
// Exit status 0 when the files are the same, 1 when they differ, 2 when one cannot be read.
int DiffCommand(const std::vector<std::string>& args, std::ostream& out);

// A failure that ends a command with another status than 1 (diff's trouble is 2, as diff's is);
// the text is the failure's "<kind>: <message>".
class FailureWithStatus : public std::runtime_error {
public:
    FailureWithStatus(const std::exception& e, int status)
        : std::runtime_error(DescribeError(e)), Status(status) {}
    int Status;
};

int CurveCommand(const std::vector<std::string>& args, std::ostream& out);
int ScoreCommand(const std::vector<std::string>& args, std::ostream& out);
int CompareCommand(const std::vector<std::string>& args, std::ostream& out);
// Warnings (a start that cannot be used, a boat without a valid result) go to `err`, so that
// the published text stays as it is.
int ResultsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int SeriesCommand(const std::vector<std::string>& args, std::ostream& out);
int ExportCommand(const std::vector<std::string>& args, std::ostream& out);
int TypesCommand(const std::vector<std::string>& args, std::ostream& out);
int CoefsCommand(const std::vector<std::string>& args, std::ostream& out);
int DownloadCommand(const std::vector<std::string>& args, std::ostream& out);
int LoginCommand(const std::vector<std::string>& args, std::ostream& out);
int CredentialsCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out);
int PlotCommand(const std::vector<std::string>& args, std::ostream& out);
int ListCommand(const std::vector<std::string>& args, std::ostream& out);
// Exit status 1 when any boat fails the check.
int CheckCommand(const std::vector<std::string>& args, std::ostream& out);
// Its curve pass over a loaded table: every boat's curve `code` checked as TCollectionCheck
// does, one line per boat that fails; the number that fail.
size_t CheckCurves(const DataTable& boats, const std::string& code, std::ostream& out);

// The whole content of a file; raises the general error naming the file when it cannot be read.
std::string ReadTextFile(const std::string& path);
// The text of a certificate file, decoded as collections are (".json" as UTF-8, others by
// byte-order mark, else as UTF-8 when they are valid UTF-8, else Windows-1252), without the line
// breaks that end the file. A file of one record is at most MaxRecordBytes.
std::string RecordText(const std::string& path, InputKind kind = InputKind::Record);
// The record text of the Nth boat (from 1) of a collection, or of a file holding one record
// (then N must be 1); a usage error names a number outside the collection.
std::string BoatRecord(const std::string& path, int n);
class Args;
// --boat N (default 1), a usage error for anything but a number from 1.
int BoatNumberArg(const Args& args);

}  // namespace qvr::cli

namespace qvr::cli {
// The same read straight from the file, without copies of its text; `bytes` gets its size.
pugi::xml_document ReadXmlFile(const std::string& path, size_t* bytes = nullptr);
}  // namespace qvr::cli
