// Comma-separated text as RFC 4180 has it, for the results and comparison exports: a field that
// holds a comma, a double quote or a line break is quoted with its quotes doubled, and every
// record ends in CR LF. Numbers are given as text already ("." decimals, see engine/numfmt.h).
#pragma once

#include <string>
#include <vector>

namespace qvr {

std::string CsvRecord(const std::vector<std::string>& fields);

}  // namespace qvr
