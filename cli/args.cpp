/*
 * Splits the argument list in one pass into positional arguments, flags and option values,
 * throwing a UsageError for an option outside both sets or for a valued option with nothing after
 * it; the lookups below then only read the stored containers.
 */
#include "cli/args.h"

#include "engine/number_format.h"

namespace qvr::cli {

Args::Args(const std::vector<std::string>& argv, const std::set<std::string>& valued,
           const std::set<std::string>& flags) {
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        // A dash followed by a digit or a point, as in "-3" or "-.5", is a number and stays
        // positional, as does a lone "-".
        if (a.size() > 1 && a[0] == '-' && !(a.size() > 1 && (std::isdigit(a[1]) || a[1] == '.'))) {
            if (valued.count(a)) {
                if (i + 1 >= argv.size()) throw UsageError(a + " needs a value");
                // The pre-increment consumes the next argument as the value, so it is never read
                // as an option itself.
                values_[a].push_back(argv[++i]);
            } else if (flags.count(a)) {
                flags_.insert(a);
            } else {
                throw UsageError("unknown option " + a);
            }
        } else {
            positional_.push_back(a);
        }
    }
}

std::vector<std::string> Args::Values(const std::string& name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? std::vector<std::string>{} : it->second;
}

std::string Args::Value(const std::string& name, const std::string& fallback) const {
    const auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second.back();
}

double NumberArg(const std::string& option, const std::string& text) {
    double value = 0;
    if (!TryStrToFloat(text, value)) throw UsageError(option + ": '" + text + "' is not a number");
    return value;
}

}  // namespace qvr::cli
