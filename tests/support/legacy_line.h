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

    // A field from its first position on.
    HandLine& Left(int position, const std::string& text) {
        text_.replace(static_cast<size_t>(position - 1), text.size(), text);
        return *this;
    }
    // Every column of every table, the 24 kn block included, holds its own first position as
    // the whole number, with a fraction that fills the column to its last character (WL reads
    // 374.125, 381.125, ... and 1460.5 at 24 kn): a column read one character off reads another
    // number.
    HandLine& TablesNumberedByPosition() {
        for (const LegacyTable& t : LegacyTables()) {
            for (int i = 0; i < 7; ++i) {
                const int position = t.first + i * t.width;
                Left(position, PositionNumber(position, t.width));
            }
            Left(t.eighth, PositionNumber(t.eighth, 6));
        }
        return *this;
    }

    // A position as a number of exactly `width` characters: 374 in seven is 374.125, 1460 in
    // six 1460.5.
    static std::string PositionNumber(int position, int width) {
        const std::string whole = std::to_string(position) + ".";
        return whole + FractionDigits(width - static_cast<int>(whole.size()));
    }
    static double PositionValue(int position, int width) {
        const int digits = width - 1 - static_cast<int>(std::to_string(position).size());
        return position + 1.0 / (1 << digits);
    }

    const std::string& Text() const { return text_; }

private:
    // .5, .25, .125: exact in binary, and no last digit is 0.
    static std::string FractionDigits(int count) { return std::string("125").substr(3 - count); }

    std::string text_;
};

// What TablesNumberedByPosition puts into a table: the numbers of its seven columns, then the
// number of its 24 kn value when the certificate has eight wind speeds.
inline std::vector<double> NumberedByPosition(const LegacyTable& t, size_t speeds) {
    std::vector<double> values;
    for (int i = 0; i < 7; ++i) {
        const int position = t.first + i * t.width;
        values.push_back(HandLine::PositionValue(position, t.width));
    }
    if (speeds == 8) values.push_back(HandLine::PositionValue(t.eighth, 6));
    return values;
}

}  // namespace qvr::testing
