/*
 * Builds one CSV record from text fields. A field that would open as a formula gets an apostrophe
 * first. A field containing a comma, a double quote, CR or LF is then quoted, with its double
 * quotes doubled. Every record ends in CR LF.
 */
#include "results/csv.h"

namespace qvr {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as the exports write them: a sign, digits with a "." and an exponent.
bool IsPlainNumber(std::string_view text) {
    // Examples: "-12.5", ".5", "5." and "1e-3" pass, while "-", "1e" and "12 " fail. At least one
    // digit is needed around the point, and an exponent needs digits.
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i) ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        size_t exponent = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i) ++exponent;
        if (exponent == 0) return false;
    }
    return i == text.size();
}

}  // namespace

bool IsFormulaCell(std::string_view field) {
    // The number test comes first, so "-12.5" stays as it is while "-abc" becomes "'-abc".
    if (field.empty() || IsPlainNumber(field)) return false;
    const char c = field.front();
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

std::string CsvRecord(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        // The apostrophe is added before the quoting test, so it ends up inside the quotes: =A,B
        // is written as "'=A,B".
        const std::string f = IsFormulaCell(fields[i]) ? "'" + fields[i] : fields[i];
        if (f.find_first_of(",\"\r\n") == std::string::npos) {
            line += f;
            continue;
        }
        line += '"';
        for (char c : f) {
            // Each double quote is written twice: a"b becomes "a""b".
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    return line + "\r\n";
}

}  // namespace qvr
