// A legacy fixed-width certificate line put together by hand: every field is placed at the
// character positions (counted from 1) that the certificate layout gives, written out here
// rather than taken from the reader or from the fleet generator, so that a column the reader
// takes from the wrong place shows.
#pragma once

#include <string>
#include <vector>

namespace qvr::testing {

// A table of the line: seven columns from `first` on, `width` characters each, and the 24 kn
// value of an eight-speed certificate in the six characters from `eighth` on.
struct LegacyTable {
    const char* code;
    int first, width, eighth;
};

inline const std::vector<LegacyTable>& LegacyTables() {
    static const std::vector<LegacyTable> tables = {
        {"WL", 374, 7, 1460},        {"CR", 472, 7, 1467},        {"OC", 570, 7, 1474},
        {"BeatAngle", 619, 6, 1481}, {"GybeAngle", 661, 6, 1488}, {"Beat", 703, 7, 1495},
        {"R52", 752, 7, 1502},       {"R60", 801, 7, 1509},       {"R75", 850, 7, 1516},
        {"R90", 899, 7, 1523},       {"R110", 948, 7, 1530},      {"R120", 997, 7, 1537},
        {"R135", 1046, 7, 1544},     {"R150", 1095, 7, 1551},     {"Run", 1144, 7, 1558},
    };
    return tables;
}

class HandLine {
public:
    // A line of blanks up to the last column of the 24 kn block.
    HandLine() : text_(1563, ' ') {}

    // A text field from its first position on.
    HandLine& Left(int position, const std::string& text) {
        text_.replace(static_cast<size_t>(position - 1), text.size(), text);
        return *this;
    }
    // A number right-aligned in the `width` characters from `position` on.
    HandLine& Right(int position, int width, const std::string& text) {
        text_.replace(static_cast<size_t>(position - 1 + width) - text.size(), text.size(), text);
        return *this;
    }
    // Every column of every table, the 24 kn block included, holds its own first position as
    // its number: WL reads 374, 381, ..., 416 and 1460 at 24 kn.
    HandLine& TablesNumberedByPosition() {
        for (const LegacyTable& t : LegacyTables()) {
            for (int i = 0; i < 7; ++i) {
                const int position = t.first + i * t.width;
                Right(position, t.width, std::to_string(position));
            }
            Right(t.eighth, 6, std::to_string(t.eighth));
        }
        return *this;
    }

    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// What TablesNumberedByPosition puts into a table: the positions of its seven columns, then the
// position of its 24 kn value when the certificate has eight wind speeds.
inline std::vector<double> NumberedByPosition(const LegacyTable& t, size_t speeds) {
    std::vector<double> values;
    for (int i = 0; i < 7; ++i) values.push_back(t.first + i * t.width);
    if (speeds == 8) values.push_back(t.eighth);
    return values;
}

}  // namespace qvr::testing
