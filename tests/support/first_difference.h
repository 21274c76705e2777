// Where two texts part, for failure messages that say what changed instead of only that a count
// or a checksum did.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace qvr::testing {

// "line N: expected <...>, got <...>" for the first line that differs (a missing line shows as
// nothing), each cut to `width` characters around where they part; empty when the texts are equal.
inline std::string FirstDifference(std::string_view expected, std::string_view actual,
                                   size_t width = 240) {
    size_t line = 1, start = 0;
    for (size_t i = 0;; ++i) {
        const bool endE = i >= expected.size(), endA = i >= actual.size();
        if (endE && endA) return "";
        if (!endE && !endA && expected[i] == actual[i]) {
            if (expected[i] == '\n') {
                ++line;
                start = i + 1;
            }
            continue;
        }
        auto lineOf = [&](std::string_view text) {
            if (start >= text.size()) return std::string("(nothing)");
            const size_t end = std::min(text.find('\n', start), text.size());
            // Long lines are shown from a little before the first differing character.
            const size_t from = std::min(i - start > width / 2 ? i - width / 2 : start, end);
            std::string shown(text.substr(from, std::min(end - from, width)));
            if (from > start) shown.insert(0, "...");
            if (from + width < end) shown += "...";
            return "<" + shown + ">";
        };
        return "line " + std::to_string(line) + ": expected " + lineOf(expected) + ", got " +
               lineOf(actual);
    }
}

}  // namespace qvr::testing
