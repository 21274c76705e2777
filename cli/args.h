// A small command-line reader for the qvr subcommands: positional arguments, flags and options
// with values (an option may repeat). Unknown options are errors.
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvr::cli {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Args {
public:
    // `valued` names the options that take a value, `flags` those that do not.
    Args(const std::vector<std::string>& argv, const std::set<std::string>& valued,
         const std::set<std::string>& flags);

    const std::vector<std::string>& Positional() const { return positional_; }
    bool Flag(const std::string& name) const { return flags_.count(name) > 0; }
    // All values of an option in command-line order.
    std::vector<std::string> Values(const std::string& name) const;
    // The last value of an option, or `fallback` when it is not given.
    std::string Value(const std::string& name, const std::string& fallback = "") const;
    bool Has(const std::string& name) const { return values_.count(name) > 0; }

private:
    std::vector<std::string> positional_;
    std::set<std::string> flags_;
    std::map<std::string, std::vector<std::string>> values_;
};

// The number an option gives, or a usage error naming the option.
double NumberArg(const std::string& option, const std::string& text);

}  // namespace qvr::cli
