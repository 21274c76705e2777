// The polar files of routing programs, byte for byte, over a small certificate: two wind speeds,
// beat angles 42.25 and 40, run angles 150 and 157.5.
#include "certificates/polar_files.h"

#include <gtest/gtest.h>

#include <sstream>

#include "certificates/extended_boat.h"
#include "engine/errors.h"
#include "engine/number_format.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

const char* const kRecord =
    R"({"Allowances":{"WindSpeeds":[6,10],"BeatAngle":[42.25,40],"GybeAngle":[150,157.5],)"
    R"("Beat":[900,700],"Run":[1000,800],"R52":[720,600],"R60":[700,580],"R75":[690,560],)"
    R"("R90":[720,576],"R110":[750,600],"R120":[780,620],"R135":[820,650],"R150":[900,700]}})";

// Speeds at 6 and 10 kn by angle. Checked by hand: below the beat angle a straight line from 0
// (40 degrees at 6 kn: 5.404 * 40 / 42.25); at 90 degrees 3600 / 720 and 3600 / 576; at 180
// degrees the run's velocity made good 3600 / 1000 and 3600 / 800.
const char* const kRows[][3] = {
    {"0", "0", "0"},         {"5", "0.64", "0.84"},   {"10", "1.28", "1.68"},
    {"15", "1.92", "2.52"},  {"20", "2.56", "3.36"},  {"25", "3.2", "4.2"},
    {"30", "3.84", "5.04"},  {"35", "4.48", "5.87"},  {"40", "5.12", "6.71"},
    {"45", "5.43", "6.63"},  {"50", "5.14", "6.17"},  {"55", "5.03", "6.04"},
    {"60", "5.14", "6.21"},  {"65", "5.2", "6.31"},   {"70", "5.22", "6.39"},
    {"75", "5.22", "6.43"},  {"80", "5.16", "6.4"},   {"85", "5.09", "6.33"},
    {"90", "5", "6.25"},     {"95", "4.95", "6.2"},   {"100", "4.91", "6.14"},
    {"105", "4.86", "6.07"}, {"110", "4.8", "6"},     {"115", "4.71", "5.9"},
    {"120", "4.62", "5.81"}, {"125", "4.54", "5.72"}, {"130", "4.46", "5.63"},
    {"135", "4.39", "5.54"}, {"140", "4.36", "5.42"}, {"145", "4.29", "5.29"},
    {"150", "4.16", "5.14"}, {"155", "3.97", "4.96"}, {"160", "3.83", "4.79"},
    {"165", "3.73", "4.66"}, {"170", "3.66", "4.57"}, {"175", "3.61", "4.52"},
    {"180", "3.6", "4.5"},
};

// The table formats: a corner cell, the wind speeds, then the rows above.
std::string Table(const std::string& corner, const std::string& separator,
                  const std::string& lineEnd) {
    std::string text = corner + separator + "6" + separator + "10" + lineEnd;
    for (const auto& row : kRows) {
        text += std::string(row[0]) + separator + row[1] + separator + row[2] + lineEnd;
    }
    return text;
}

// PredictWind's pairs: the same speeds, with the beat (42.3 at 6 kn, 5.404 = 4 / cos 42.25) and
// run (157.5 at 10 kn, 4.871 = 4.5 / cos 22.5) angles in their places; 40 and 150 are on the grid.
std::string Pairs(int column, const std::string& knots,
                  const std::vector<std::pair<size_t, std::string>>& optimum) {
    std::string text = knots;
    for (size_t a = 0; a < std::size(kRows); ++a) {
        for (const auto& [before, pair] : optimum) {
            if (before == a) text += "\t" + pair;
        }
        text += std::string("\t") + kRows[a][0] + "\t" + kRows[a][column];
    }
    return text + "\n";
}

TEST(PolarFiles, EachFormatsExactText) {
    auto boat = TQVRBoat::Create<TQVRBoat2>(kRecord);
    const BoatPolarTable table = MakeBoatPolarTable(*boat);
    const struct {
        PolarFileFormat format;
        std::string expected;
    } cases[] = {
        {PolarFileFormat::QtVlm, Table("TWA\\TWS", ";", "\n")},
        {PolarFileFormat::OpenCPN, Table("twa/tws", ";", "\n")},
        {PolarFileFormat::Csv, Table("TWA/TWS", ",", "\r\n")},
        {PolarFileFormat::PredictWind,
         Pairs(1, "6", {{9, "42.3\t5.4"}}) + Pairs(2, "10", {{32, "157.5\t4.87"}})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WritePolarFile(table, c.format), c.expected)
            << PolarFileFormatNames()[static_cast<size_t>(c.format)];
    }
    EXPECT_EQ(PolarFileFormatNamed("OpenCPN"), PolarFileFormat::OpenCPN);
    EXPECT_EQ(PolarFileFormatNamed("kml"), std::nullopt);
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

// Where the Expedition export and the routing polar both give the module's speed (the beat and
// run points, the reach angles between them), they give the same one, for generated boats of
// both kinds. Its fixed points at 165 and 180 degrees come from the downwind curves instead, which
// the module's polar does not use.
TEST(PolarFiles, TheExpeditionExportsSpeeds) {
    for (int index = 0; index < 6; ++index) {
        auto boat = TQVRBoat::Create<TQVRBoat2>(
            fleetgen::ToJsonRecord(fleetgen::MakeBoat(4, index, index % 2 ? 2024 : 2020)));
        const auto expedition = Split(boat->ToExpedition(false, 0, 0), '\n');
        const auto pairs =
            Split(WritePolarFile(MakeBoatPolarTable(*boat), PolarFileFormat::PredictWind), '\n');
        ASSERT_EQ(pairs.size(), expedition.size());
        for (size_t w = 0; w < pairs.size(); ++w) {
            const double beat = boat->BeatAngles->Values(static_cast<int>(w));
            const double run = boat->RunAngles->Values(static_cast<int>(w));
            const auto ours = Split(pairs[w], '\t');
            const auto theirs = Split(expedition[w], '\t');
            int compared = 0;
            for (size_t k = 1; k + 1 < theirs.size(); k += 2) {
                const double angle = StrToFloat(theirs[k]);
                if (angle + 0.05 < beat || angle - 0.05 > run || angle == 165 || angle == 180) {
                    continue;
                }
                for (size_t j = 1; j + 1 < ours.size(); j += 2) {
                    if (ours[j] != theirs[k]) continue;
                    EXPECT_EQ(ours[j + 1], theirs[k + 1]) << "at " << theirs[k] << "\n"
                                                          << pairs[w] << "\n"
                                                          << expedition[w];
                    ++compared;
                }
            }
            EXPECT_GE(compared, 3) << pairs[w];
        }
    }
}

TEST(PolarFiles, AWindSpeedWithoutSpeedsIsLeftOut) {
    // 14 kn has no allowances at all; OpenCPN would read its column as a boat that stands still.
    auto boat = TQVRBoat::Create<TQVRBoat2>(
        R"({"Allowances":{"WindSpeeds":[6,14],"BeatAngle":[42,0],"GybeAngle":[150,0],)"
        R"("Beat":[900,0],"Run":[1000,0],"R90":[720,0]}})");
    const std::string text = WritePolarFile(MakeBoatPolarTable(*boat), PolarFileFormat::OpenCPN);
    EXPECT_EQ(text.substr(0, text.find('\n')), "twa/tws;6");
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), "180;3.6\n");
}

TEST(PolarFiles, ABoatWithoutSpeedsIsAnError) {
    auto bare = TQVRBoat::Create<TQVRBoat2>(R"({"Allowances":{"WindSpeeds":[6,8]}})");
    EXPECT_THROW(MakeBoatPolarTable(*bare), EQVRException) << "no allowances";
    TQVRBoat2 unread;
    EXPECT_THROW(MakeBoatPolarTable(unread), EQVRException) << "no certificate read";
}

}  // namespace
}  // namespace qvr
