// qvr_docs_writer, run by the build: the bash completion of qvr and the manual pages qvr(1) and
// TestQVR(1), made from the programs' own help (the command table of qvr, the help text of
// TestQVR), so that a new command or option shows up in them by itself.
//
//     qvr_docs_writer completion|qvr.1|TestQVR.1 OUT
#include <cctype>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/logic/program_options.h"
#include "app/logic/program_version.h"
#include "cli/help.h"
#include "engine/atomic_file.h"

namespace qvr::cli {
namespace {

// Splits on any run of whitespace: "--code CODE" gives {"--code", "CODE"}. Blank text gives an
// empty vector, and no word is ever empty.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// A std::set iterates sorted and without duplicates, so every completion word list comes out
// alphabetical.
std::string Joined(const std::set<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// What a placeholder stands for: a choice ("csv|html"), a file of one type ("OUT.png"), any
// file ("FILE", "OUT"), or a value the shell cannot offer ("N", "CODE").
struct Placeholder {
    std::string choices;  // words
    bool file = false;
    std::string suffix;  // of the file, without the dot; empty: any
};

// A '|' is checked first: "csv|html" gives the choices "csv html". Otherwise the text after the
// last dot is the file suffix: "OUT.png" gives png and "RACE.xml" gives xml. Without a dot, only
// "FILE" and "OUT" mean any file, while "N" or "CODE" give neither choices nor a file.
Placeholder ReadPlaceholder(const std::string& word) {
    Placeholder p;
    if (word.find('|') != std::string::npos) {
        std::string choices = word;
        for (char& c : choices) c = c == '|' ? ' ' : c;
        p.choices = choices;
        return p;
    }
    const size_t dot = word.rfind('.');
    // When there is no dot, substr up to npos returns the whole word as the stem.
    const std::string stem = word.substr(0, dot);
    if (dot != std::string::npos) {
        p.file = true;
        p.suffix = word.substr(dot + 1);
    } else {
        p.file = stem == "FILE" || stem == "OUT";
    }
    return p;
}

// The shell code that offers what a placeholder stands for.
std::string Offer(const Placeholder& p) {
    // Choices go to compgen -W. A file placeholder calls _qvr_files with its suffix, or with '' so
    // that the function's -n test fails and any file is offered. ":" is a shell no-op that leaves
    // COMPREPLY empty, so nothing is offered.
    if (!p.choices.empty()) return "COMPREPLY=($(compgen -W \"" + p.choices + "\" -- \"$cur\"))";
    if (p.file) return "_qvr_files " + (p.suffix.empty() ? std::string("''") : p.suffix);
    return ":";
}

// The first word completes to the command names plus help, --help and --version. After "help", the
// second word completes to the names only. Every other command gets one case arm, built from its
// option rows and synopses.
std::string Completion() {
    std::string names;
    for (const CommandHelp& c : AllCommandHelp()) names += std::string(c.name) + " ";
    std::ostringstream out;
    out << "# bash completion for qvr, made from its help table by the build.\n"
           "\n"
           "# Files with that suffix (any file without one) and folders to walk into.\n"
           "_qvr_files() {\n"
           "    compopt -o filenames 2>/dev/null\n"
           "    if [[ -n $1 ]]; then\n"
           "        COMPREPLY=($(compgen -f -X \"!*.$1\" -- \"$cur\") $(compgen -d -- \"$cur\"))\n"
           "    else\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "\n"
           "_qvr() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    COMPREPLY=()\n"
           "    if ((COMP_CWORD == 1)); then\n"
           "        COMPREPLY=($(compgen -W \""
        << names
        << "help --help --version\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    case ${COMP_WORDS[1]} in\n"
           "    help)\n"
           "        ((COMP_CWORD == 2)) && COMPREPLY=($(compgen -W \""
        << names
        << "\" -- \"$cur\"))\n"
           "        ;;\n";
    for (const CommandHelp& command : AllCommandHelp()) {
        // --help is offered for every command, matching the row that PrintCommandHelp adds to
        // every help.
        std::set<std::string> options = {"--help"};
        std::map<std::string, Placeholder> valued;  // option -> its value
        Placeholder positional;
        for (const OptionHelp& option : command.options) {
            const std::vector<std::string> words = Words(option.option);
            if (words.empty()) continue;
            // A row whose first word has no leading '-' names a positional argument, and a later
            // such row replaces an earlier one. For plot that is "FILE", so any file is offered.
            // For diff it is "CERT_A", so nothing is offered.
            if (words[0][0] != '-') {
                positional = ReadPlaceholder(words[0]);
                continue;
            }
            options.insert(words[0]);
            // Only the option's first value word is read: "--format csv|html" gives choices, and
            // "-o OUT.png" gives PNG files.
            if (words.size() > 1) valued[words[0]] = ReadPlaceholder(words[1]);
        }
        // Literal words of the forms, such as "export curves" or "credentials set".
        std::set<std::string> subcommands;
        for (const char* synopsis : command.synopses) {
            const std::vector<std::string> words = Words(synopsis);
            // "export curves FILE" yields "curves". Words starting with an uppercase letter, such
            // as "SERIES.qvrseries", are placeholders, not subcommands. Plot's indented
            // continuation line does not start with the command name, so it adds nothing.
            if (words.size() > 1 && words[0] == command.name && std::islower(words[1][0])) {
                subcommands.insert(words[1]);
            }
        }
        out << "    " << command.name << ")\n";
        // Right after a valued option, only that option's value is offered and the function
        // returns, before the option and positional cases below.
        if (!valued.empty()) {
            out << "        case $prev in\n";
            for (const auto& [option, value] : valued) {
                out << "        " << option << ") " << Offer(value) << "; return ;;\n";
            }
            out << "        esac\n";
        }
        // The order matters: a word starting with '-' completes to options; otherwise the second
        // word completes to a subcommand, if there are any; otherwise the positional placeholder
        // decides.
        out << "        if [[ $cur == -* ]]; then\n"
               "            COMPREPLY=($(compgen -W \""
            << Joined(options) << "\" -- \"$cur\"))\n";
        if (!subcommands.empty()) {
            out << "        elif ((COMP_CWORD == 2)); then\n"
                   "            COMPREPLY=($(compgen -W \""
                << Joined(subcommands) << "\" -- \"$cur\"))\n";
        }
        out << "        else\n"
               "            "
            << Offer(positional)
            << "\n"
               "        fi\n"
               "        ;;\n";
    }
    out << "    esac\n"
           "}\n"
           "\n"
           "complete -F _qvr qvr\n";
    return out.str();
}

// Text for roff: backslashes escaped, hyphens as minus signs (so that options can be searched
// and pasted), a line never starting with a control character.
std::string Roff(const std::string& text) {
    // roff reads a backslash as an escape, so a backslash is written as \e. A hyphen is written as
    // \- so that it prints as a real minus sign.
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    // A line starting with '.' or '\'' would be read as a roff request. The zero-width \& in front
    // keeps it as text.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

std::string Heading(const std::string& name) {
    // The date field of .TH is left empty; the version goes in the footer text.
    return ".TH " + name + " 1 \"\" \"QVR Tester " + ProgramVersion() + "\" \"User Commands\"\n";
}

std::string QvrManual() {
    std::ostringstream out;
    out << Heading("QVR") << ".SH NAME\n"
        << "qvr \\- QVR Tester on the command line: certificates, races and results of the QVR "
           "scoring module\n"
           ".SH SYNOPSIS\n"
           ".B qvr\n"
           ".I command\n"
           "[\\fIarguments\\fR]\n"
           ".br\n"
           ".B qvr help\n"
           ".I command\n"
           ".br\n"
           ".B qvr \\-\\-version\n"
           ".SH DESCRIPTION\n"
           "Each command reads certificate records, collections or race files and prints "
           "what the QVR scoring module makes of them. Failures go to standard error as "
           "\\fIkind\\fR: \\fImessage\\fR with exit status 1; a wrong option prints the "
           "command's usage with status 2. Files are written atomically: a failed run leaves "
           "them as they were.\n"
           ".SH COMMANDS\n";
    for (const CommandHelp& command : AllCommandHelp()) {
        out << ".SS " << command.name << "\n.nf\n";
        for (const char* synopsis : command.synopses) {
            const std::string line = synopsis;
            // Synopses starting with a space continue the line above and are kept as they are.
            // Every other synopsis is prefixed with "qvr ", as in the help output.
            out << Roff(line[0] == ' ' ? line : "qvr " + line) << "\n";
        }
        out << ".fi\n.PP\n" << Roff(command.summary) << "\n";
        for (const OptionHelp& option : command.options) {
            out << ".TP\n.B " << Roff(option.option) << "\n" << Roff(option.text) << "\n";
        }
    }
    out << ".SH OPTIONS\n"
           ".TP\n.B \\-h, \\-\\-help\n"
           "Every command's forms, what it does and its options.\n"
           ".TP\n.B \\-\\-version\n"
           "The program's and the scoring module's versions.\n"
           ".SH SEE ALSO\n"
           ".BR TestQVR (1)\n";
    return out.str();
}

std::string TestQvrManual() {
    std::ostringstream usage, help;
    PrintProgramUsage(usage);
    PrintProgramHelp(help);
    std::ostringstream out;
    out << Heading("TESTQVR") << ".SH NAME\n"
        << "TestQVR \\- QVR Tester, the desktop program: certificate collections, races and "
           "their scoring\n"
           ".SH SYNOPSIS\n"
           ".nf\n";
    std::istringstream usageLines(usage.str());
    for (std::string line; std::getline(usageLines, line);) {
        // Drops whatever comes before "TestQVR" on a usage line, such as a "usage: " prefix. A
        // line without the name is kept whole.
        const size_t name = line.find("TestQVR");
        out << Roff(line.substr(name == std::string::npos ? 0 : name)) << "\n";
    }
    out << ".fi\n.SH DESCRIPTION\n";
    // The help text after its usage lines: paragraphs, and option lines "  -x   text".
    std::istringstream helpLines(help.str().substr(usage.str().size()));
    bool options = false;
    for (std::string line; std::getline(helpLines, line);) {
        if (line.empty()) {
            out << ".PP\n";
        } else if (line.rfind("  -", 0) == 0) {
            if (!options) out << ".SH OPTIONS\n";
            options = true;
            // The option ends at the first double space after column 2, and its text starts at the
            // next non-space character. Example: "  -h, --help   show this help" gives ".B -h,
            // --help" followed by "show this help". A line with no text after the gap gets an
            // empty text line.
            const size_t gap = line.find("  ", 2);
            const size_t text = line.find_first_not_of(' ', gap);
            out << ".TP\n.B " << Roff(line.substr(2, gap - 2)) << "\n"
                << Roff(text == std::string::npos ? "" : line.substr(text)) << "\n";
        } else {
            out << Roff(line) << "\n";
        }
    }
    out << ".SH FILES\n"
           ".TP\n.I info.txt\n"
           "The about text, in the program's data folder.\n"
           ".SH SEE ALSO\n"
           ".BR qvr (1)\n";
    return out.str();
}

}  // namespace
}  // namespace qvr::cli

// Exit status is 2 for a wrong argument count or an unknown document name, 1 when the output file
// cannot be written, and 0 otherwise. Every document is built in full before it is written.
int main(int argc, char** argv) {
    using namespace qvr::cli;
    // Checking for exactly three arguments here also guarantees that argv[2] exists when the file
    // is written below.
    const std::string what = argc == 3 ? argv[1] : "";
    std::string text;
    if (what == "completion") {
        text = Completion();
    } else if (what == "qvr.1") {
        text = QvrManual();
    } else if (what == "TestQVR.1") {
        text = TestQvrManual();
    } else {
        std::cerr << "usage: qvr_docs_writer completion|qvr.1|TestQVR.1 OUT\n";
        return 2;
    }
    try {
        qvr::WriteFileAtomically(argv[2], text);
    } catch (const std::exception& e) {
        std::cerr << "qvr_docs_writer: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
