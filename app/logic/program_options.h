// The command line of the TestQVR program: the files to open, or a question it answers on
// standard output without opening a window (--help, --version). The toolkit's own options
// ("-platform", "-style", ...) are taken away before the rest is read.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace qvr {

struct ProgramOptions {
    enum class Kind { Run, Help, Version, Wrong };
    Kind kind = Kind::Run;
    std::vector<std::string> files;  // in the order given; ".xml" race files, else collections
    std::string wrong;               // the option not understood
};

// "--help"/"-h" or "--version" anywhere before "--" answers that question, whatever else is
// given; any other word that starts with "-" before "--" is wrong. Everything else is a file.
ProgramOptions ReadProgramOptions(const std::vector<std::string>& args);

void PrintProgramHelp(std::ostream& out);
void PrintProgramUsage(std::ostream& out);
// "TestQVR <version> (QVR scoring module <module version>)".
void PrintProgramVersion(std::ostream& out);

}  // namespace qvr
