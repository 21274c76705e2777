// Comma-separated text as RFC 4180 has it, for the results and comparison exports: a field that
// holds a comma, a double quote or a line break is quoted with its quotes doubled, and every
// record ends in CR LF. Numbers are given as text already ("." decimals, see engine/number_format.h).
// A spreadsheet runs a cell that opens with "=", "+", "-", "@", a tab or a carriage return as a
// formula: such a cell (a yacht named "=HYPERLINK(...)") is written with a "'" in front, which
// spreadsheets take as "text follows", unless it is a plain number such as -12.5.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvr {

// Whether a cell would be taken as a formula and gets the "'" in front.
bool IsFormulaCell(std::string_view field);

std::string CsvRecord(const std::vector<std::string>& fields);

}  // namespace qvr
