/*
 * Checks two text exports of a TQVRBoat2 built from a JSON allowance record. CurvesToString gives
 * a table of allowances by true wind angle and wind speed, with tab-separated cells, rows split by
 * carriage returns and numbers in the locale passed in. ToExpedition gives one line per wind speed
 * of angle and speed pairs, optionally led by a name line and a low-wind row. Boats come either
 * from fleetgen's synthetic records or from small hand-written records chosen so that each rule
 * shows in one cell.
 */
#include <gtest/gtest.h>

#include <locale>
#include <sstream>

#include "certificates/extended_boat.h"
#include "engine/number_format.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

// getline yields no empty part after a trailing separator, so "a\nb\n" splits into two lines,
// which the line counts below rely on.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// The locale built with it takes ownership of the facet, which is why a bare new is passed to it.
class CommaDecimal : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
};

TEST(CurvesToString, Layout) {
    const fleetgen::SyntheticBoat s = fleetgen::MakeBoat(2, 0, 2024);
    auto boat = TQVRBoat::Create<TQVRBoat2>(fleetgen::ToJsonRecord(s));
    const std::string text = boat->CurvesToString(std::locale::classic());
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(text.back(), '\r') << "no final line break";
    const auto rows = Split(text, '\r');
    // The table has a header row plus twelve labelled rows, and each row holds a label and eight
    // wind-speed cells.
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[0], "TWA/WS\t6\t8\t10\t12\t14\t16\t20\t24");
    const std::vector<std::string> labels = {"beatangles", "beatvmg", "52",     "60",
                                             "75",         "90",      "110",    "120",
                                             "135",        "150",     "runvmg", "gybeangles"};
    for (size_t i = 0; i < labels.size(); ++i) {
        const auto cells = Split(rows[i + 1], '\t');
        EXPECT_EQ(cells[0], labels[i]);
        EXPECT_EQ(cells.size(), 9u) << labels[i];
    }
    EXPECT_EQ(Split(rows[2], '\t')[1], FloatToStr(s.Table("Beat")[0]));

    const std::string comma =
        boat->CurvesToString(std::locale(std::locale::classic(), new CommaDecimal));
    EXPECT_EQ(Split(Split(comma, '\r')[1], '\t')[1], "44,2") << "the user's decimal separator";
}

TEST(CurvesToString, Rounding) {
    // The beat angles round 42.25 to 42.3 and -0.04 to 0, and an allowance missing from the
    // record, such as R52, prints as 0.
    auto boat = TQVRBoat::Create<TQVRBoat2>(
        R"({"Allowances":{"WindSpeeds":[6,8,10],"Beat":[612.35,600,0.04],"BeatAngle":[42.25,-0.04,41]}})");
    const auto rows = Split(boat->CurvesToString(std::locale::classic()), '\r');
    EXPECT_EQ(rows[1], "beatangles\t42.3\t0\t41");
    EXPECT_EQ(rows[2], "beatvmg\t612.4\t600\t0");
    EXPECT_EQ(rows[3], "52\t0\t0\t0");
}

TEST(ToExpedition, RowsPerWindSpeed) {
    auto boat = TQVRBoat::Create<TQVRBoat2>(fleetgen::ToJsonRecord(fleetgen::MakeBoat(1, 2)));
    ASSERT_EQ(boat->WindSpeeds().size(), 7u);
    const std::string plain = boat->ToExpedition(false, 0, 0);
    EXPECT_EQ(plain.back(), '\n');
    auto lines = Split(plain, '\n');
    ASSERT_EQ(lines.size(), 7u);
    const auto cells = Split(lines[0], '\t');
    // Each line is the wind speed followed by angle and speed pairs, and the first pair is 0 and
    // 0.
    EXPECT_EQ(cells[0], "6");
    EXPECT_EQ(cells[1], "0");
    EXPECT_EQ(cells[2], "0") << "the (0, infinity) point prints speed 0";
    // Angles ascend along the row.
    for (size_t k = 3; k + 2 < cells.size(); k += 2) {
        EXPECT_LT(StrToFloat(cells[k]), StrToFloat(cells[k + 2])) << lines[0];
    }
    // The beat point: the velocity made good over the cosine of the beat angle.
    const double beta = boat->BeatAngles->Values(0);
    EXPECT_EQ(cells[3], FormatFixed(std::round(beta * 10) / 10, 1).substr(0, cells[3].size()));
    // The angle is turned from degrees to radians before the cosine is taken, and 0.006 allows for
    // the printed rounding.
    EXPECT_NEAR(StrToFloat(cells[4]),
                boat->Beat().Velocities(0) / std::cos(beta * 3.14159265358979 / 180), 0.006);

    const std::string full = boat->ToExpedition(true, 4, 6);
    lines = Split(full, '\n');
    // The name line and a low-wind row at 4 kn come before the seven wind-speed lines, which makes
    // nine lines.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "!" + boat->BIN + " " + boat->YachtName + " " + boat->SailNo);
    EXPECT_EQ(Split(lines[1], '\t')[0], "4");
    // Interpolated at 6 kn, the low-wind row shows the 6 kn speeds.
    const auto low = Split(lines[1], '\t'), six = Split(lines[2], '\t');
    ASSERT_EQ(low.size(), six.size());
    for (size_t k = 1; k < low.size(); ++k) {
        EXPECT_NEAR(StrToFloat(low[k]), StrToFloat(six[k]), 0.011) << k;
    }
}

TEST(ToExpedition, AngleRules) {
    // Run angle 152: the 150 point comes from the reach curve; 145: from the downwind curve.
    // Beat angle 52: the reach point at 52 enters at 51. Run angle 165: the 165 point at 164.
    const std::string record =
        R"({"Allowances":{"WindSpeeds":[6,8,10],"BeatAngle":[40,52,40],"GybeAngle":[152,145,165],)"
        R"("Beat":[900,800,700],"Run":[1000,900,800],"R52":[600,500,400],"R150":[720,620,520],)"
        R"("DW150":[360,360,360],"DW165":[400,400,400],"DW180":[450,450,450]}})";
    auto boat = TQVRBoat::Create<TQVRBoat2>(record);
    const auto lines = Split(boat->ToExpedition(false, 0, 0), '\n');
    ASSERT_EQ(lines.size(), 3u);
    auto speedAt = [](const std::string& line, const std::string& angle) {
        const auto cells = Split(line, '\t');
        for (size_t k = 1; k + 1 < cells.size(); k += 2) {
            if (cells[k] == angle) return cells[k + 1];
        }
        return std::string("absent");
    };
    // Each speed is 3600 divided by the allowance taken from the curve that the rule picks.
    EXPECT_EQ(speedAt(lines[0], "150"), "5") << "3600 / 720 from the reach curve";
    EXPECT_EQ(speedAt(lines[1], "150"), "10") << "3600 / 360 from the downwind curve";
    EXPECT_EQ(speedAt(lines[1], "51"), "7.2") << "3600 / 500, moved off the beat angle";
    EXPECT_EQ(speedAt(lines[2], "164"), "9") << "3600 / 400, moved off the run angle";
    EXPECT_EQ(speedAt(lines[0], "60"), "absent") << "missing reach curves give no points";
}

}  // namespace
}  // namespace qvr
