// Number text in data: certificate texts, race files and comma lists are written and read with "."
// as the decimal separator and no grouping, whatever the user's locale. Nothing here consults the
// C or C++ locale.
#pragma once

#include <string>
#include <string_view>

namespace qvr {

// General format: the shortest text of at most 15 significant digits; fixed notation when the
// magnitude is at least 0.00001 and has at most 15 integer digits, otherwise mantissa, "E" and an
// exponent signed only when negative (1E-7, 1E20). Zero is "0".
std::string FloatToStr(double value);

// Fixed notation with the given number of decimals, right-aligned in at least `width` characters,
// as printf's "%*.*f" does in the C locale.
std::string FormatFixed(double value, int decimals, int width = 0);

// Leading and trailing blanks and control characters removed.
std::string_view Trim(std::string_view text);

// A decimal number with "." as the separator and an optional exponent; surrounding blanks are
// allowed. Anything else raises EConvertError naming the text.
double StrToFloat(std::string_view text);
bool TryStrToFloat(std::string_view text, double& value);

// A decimal 32-bit integer with an optional sign; surrounding blanks are allowed.
int StrToInt(std::string_view text);
bool TryStrToInt(std::string_view text, int& value);

}  // namespace qvr
