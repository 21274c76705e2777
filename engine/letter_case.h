// Letter case as race officers expect it of boat names and sail numbers: "Öresund" and "ÖRESUND"
// are one boat. Folds the cased letters of Latin (with Latin-1 and Latin Extended-A), Greek and
// Cyrillic in UTF-8 text; other characters, and bytes that are not UTF-8, compare as they are.
#pragma once

#include <string>
#include <string_view>

namespace qvr {

// The text with every cased letter in its small form.
std::string FoldCase(std::string_view utf8);

// Equal / ordered as their folded forms, without building them.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);
bool LessIgnoringCase(std::string_view a, std::string_view b);

}  // namespace qvr
