/*
 * Tests the qvr export, coefs and types commands on certificate files. The fixture writes a
 * generated record to record.json before each test, and Run returns the exit status with output
 * captured in out_ and err_. The tests check the exact text of the curve table, the Expedition
 * export's header and row counts, and that a polar exported from a boat in a collection, written
 * to a file, matches the same boat exported alone. They also check the coefficient listing against
 * the generated values and the type list's size and country filter, along with the status and
 * error prefix of misused options.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "engine/number_format.h"
#include "tests/support/qvr_command_test.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::cli {
namespace {

class CertificateCommands : public QvrCommandTest {
protected:
    void SetUp() override {
        QvrCommandTest::SetUp();
        path_ = Write("record.json", fleetgen::ToJsonRecord(boat_) + "\n");
    }
    // boat_ is initialised before SetUp runs, so SetUp can write it out.
    const fleetgen::SyntheticBoat boat_ = fleetgen::MakeBoat(2, 3, 2024);
    std::string path_;
};

TEST_F(CertificateCommands, ExportCurvesIsTheExactTable) {
    // Missing curves are rows of zeros; values are rounded to 0.1, halves away from zero.
    const std::string record =
        Write("small.json",
              R"({"Allowances":{"WindSpeeds":[6,10,20],"BeatAngle":[44.25,42,40.75],)"
              R"("Beat":[1010.44,820,700.06],"R52":[700.5,600,500],"R90":[612.3,540.25,480],)"
              R"("Run":[1100.96,850,690.04],"GybeAngle":[140,150,171.5]}})");
    ASSERT_EQ(Run({"export", "curves", record}), 0) << err_;
    // Rows come in a fixed order whether or not the record gives the curve, and only the header
    // has wind speeds. Rows end in a carriage return, with none after the last. Worked values:
    // 44.25 becomes 44.3, 540.25 becomes 540.3, and 1100.96 becomes 1101.
    EXPECT_EQ(out_,
              "TWA/WS\t6\t10\t20\r"
              "beatangles\t44.3\t42\t40.8\r"
              "beatvmg\t1010.4\t820\t700.1\r"
              "52\t700.5\t600\t500\r"
              "60\t0\t0\t0\r"
              "75\t0\t0\t0\r"
              "90\t612.3\t540.3\t480\r"
              "110\t0\t0\t0\r"
              "120\t0\t0\t0\r"
              "135\t0\t0\t0\r"
              "150\t0\t0\t0\r"
              "runvmg\t1101\t850\t690\r"
              "gybeangles\t140\t150\t171.5");
}

TEST_F(CertificateCommands, ExportExpedition) {
    // --id adds a first line of "!" followed by BIN, yacht name and sail number. With --low-wind
    // 4:6 the first data row is for 4 kn, with zero values following it.
    ASSERT_EQ(Run({"export", "expedition", path_, "--id", "--low-wind", "4:6"}), 0) << err_;
    EXPECT_EQ(
        out_.rfind("!" + boat_.bin + " " + boat_.yachtName + " " + boat_.sailNo + "\n4\t0\t0\t", 0),
        0u)
        << out_;
    EXPECT_EQ(std::count(out_.begin(), out_.end(), '\n'), 10);

    ASSERT_EQ(Run({"export", "expedition", path_}), 0) << err_;
    // Together the two options add two lines. Without them, the data starts at 6 kn.
    EXPECT_EQ(std::count(out_.begin(), out_.end(), '\n'), 8);
    EXPECT_EQ(out_.rfind("6\t0\t0\t", 0), 0u);

    // --low-wind with no colon, and polar with no --format, are both usage errors (status 2).
    EXPECT_EQ(Run({"export", "expedition", path_, "--low-wind", "4"}), 2);
    EXPECT_EQ(Run({"export", "polar", path_}), 2);
}

TEST_F(CertificateCommands, ExportPolarOfACollectionsBoatToAFile) {
    const std::string third = fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 5, 2024));
    const std::string fleet =
        Write("fleet.json", "{\"rms\":[" + fleetgen::ToJsonRecord(boat_) + "," + third + "]}");
    const std::string alone = Write("third.json", third);
    ASSERT_EQ(Run({"export", "polar", alone, "--format", "opencpn"}), 0) << err_;
    const std::string expected = out_;
    // The OpenCPN text starts with the header row of wind speeds, then angle 0 with every speed 0.
    EXPECT_EQ(expected.rfind("twa/tws;6;8;10;12;14;16;20;24\n0;0;0;0;0;0;0;0;0\n", 0), 0u)
        << expected;

    const std::string file = Path("boat.pol");
    // The format name ignores case. With -o, the bytes go to the file and nothing is printed, and
    // they must equal the lone record's output.
    ASSERT_EQ(Run({"export", "polar", fleet, "--boat", "2", "--format", "OpenCPN", "-o", file}), 0)
        << err_;
    EXPECT_EQ(out_, "");
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);

    const struct {
        std::vector<std::string> argv;
        int status;
        const char* err;
    } mistakes[] = {
        {{"export", "polar", alone, "--format", "kml"},
         2,
         "qvr export: --format: unknown polar format kml\n"},
        {{"export", "polar", fleet, "--boat", "3", "--format", "csv"}, 2, "qvr export: --boat: "},
        {{"export", "polar", alone, "--boat", "2", "--format", "csv"}, 2, "qvr export: --boat: "},
        {{"export", "polar", Write("bare.json", R"({"Allowances":{"WindSpeeds":[6,8]}})"),
          "--format", "csv"},
         1,
         "EQVRException: "},
    };
    for (const auto& m : mistakes) {
        EXPECT_EQ(Run(m.argv), m.status) << m.argv[2];
        EXPECT_EQ(err_.rfind(m.err, 0), 0u) << err_;
    }
}

TEST_F(CertificateCommands, CoefficientsThatAreSet) {
    ASSERT_EQ(Run({"coefs", path_}), 0) << err_;
    // One line per coefficient the certificate gives: file code, kind, value.
    std::map<std::string, std::string> printed, kinds, given;
    std::istringstream lines(out_);
    std::string code, kind, value;
    // Each line is split into code, kind and value at tabs. The printed values must match
    // FloatToStr of every coefficient the generated boat has, and nothing more.
    while (std::getline(lines, code, '\t') && std::getline(lines, kind, '\t') &&
           std::getline(lines, value)) {
        printed[code] = value;
        kinds[code] = kind;
    }
    EXPECT_EQ(kinds["APHD"], "ToD");
    EXPECT_EQ(kinds["APHT"], "ToT");
    for (const auto& [c, v] : boat_.coefs) given[c] = FloatToStr(v);
    EXPECT_EQ(printed, given) << out_;

    const std::string few = Write("few.json", R"({"APHD":612.3,"GPH":600,"OSN":null,"ILCWA":0,)"
                                              R"("Allowances":{"WindSpeeds":[6,8]}})");
    ASSERT_EQ(Run({"coefs", few}), 0) << err_;
    // APHD comes before GPH because the coefficient list orders them that way.
    EXPECT_EQ(out_, "APHD\tToD\t612.3\nGPH\tToD\t600\n") << "null and 0 are not set";
}

using TypesCommand = QvrCommandTest;

TEST_F(TypesCommand, ListAndCountryFilter) {
    ASSERT_EQ(Run({"types"}), 0);
    // 468 lines are one header plus one line per type.
    EXPECT_EQ(std::count(out_.begin(), out_.end(), '\n'), 468) << "header and 467 types";
    ASSERT_EQ(Run({"types", "--country", "nor"}), 0);
    // --country matches regardless of case, and NOR gives a header plus 10 types. Each line holds
    // the display name, country, kind, file code, origin and the families, comma-separated.
    EXPECT_EQ(std::count(out_.begin(), out_.end(), '\n'), 11);
    EXPECT_NE(
        out_.find(
            "ToT - Tretall Pølsebane Lite vind\tNOR\tToT\tTN_Inshore_Low\tcertificate\tKTR,DH,NS"),
        std::string::npos)
        << out_;
}

}  // namespace
}  // namespace qvr::cli
