// Numbers as the windows show them, by the editor's format patterns ("##0.00", "#0.0°",
// "###,##0.000"): "0" a digit always shown, "#" a digit shown when it counts, "." the decimal
// point, "," anywhere before it groups thousands, other characters as they stand. The window
// passes the user's separators (its locale); files never use this.
#pragma once

#include <string>
#include <string_view>

namespace qvr {

struct NumberSeparators {
    std::string Decimal = ".";
    std::string Thousands = ",";
};

// The value rounded half away from zero to the pattern's decimals, from its first 15 significant
// digits. An empty pattern gives the general format of data files with the user's decimal
// separator. A value that rounds to zero has no minus sign.
std::string FormatFloat(std::string_view format, double value, const NumberSeparators& separators);

}  // namespace qvr
