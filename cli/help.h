// What each qvr command is for and what its options do: the one table behind `qvr --help`,
// `qvr help COMMAND`, `qvr COMMAND --help` and the usage printed after a wrong option.
#pragma once

#include <iosfwd>
#include <string_view>
#include <vector>

namespace qvr::cli {

struct OptionHelp {
    const char* option;  // as typed, with its value's placeholder
    const char* text;
};

struct CommandHelp {
    const char* name;
    std::vector<const char*> synopses;  // one line per form, without the leading "qvr "
    const char* summary;
    std::vector<OptionHelp> options;
};

// Every command, in the order of the overview (what completion and the manual pages list).
const std::vector<CommandHelp>& AllCommandHelp();
// The command of that name, or nullptr.
const CommandHelp* FindCommandHelp(std::string_view name);

// "usage:" with every command's forms, then how to ask for more.
void PrintOverview(std::ostream& out);
// The command's forms, what it does and one line per option.
void PrintCommandHelp(const CommandHelp& command, std::ostream& out);
// The command's forms only, after a wrong option.
void PrintCommandUsage(const CommandHelp& command, std::ostream& out);

}  // namespace qvr::cli
