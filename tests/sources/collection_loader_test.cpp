/*
 * Tests TDMRMS::LoadRMS and LoadData, which read a certificate collection into a read-only
 * DataTable of boat columns and keep each record's compact text in the "RMS" column. A collection
 * is either a JSON object with an "rms" array or a line collection whose first line is a header.
 * LoaderTest writes temporary files, deletes them in TearDown, and checks that the table is
 * read-only again after every failed load. Cases cover truncation to column widths, single-byte
 * and UTF-16 line files, and errors that name the file with the record or line. They also cover
 * the nesting limit, correctly rounded numbers, long records, stream position, tables with fewer
 * columns, and the bounds CollectionStream puts on growing files and pipes.
 */
#include "sources/collection_loader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "certificates/extended_boat.h"
#include "engine/errors.h"
#include "sources/collection_stream.h"
#include "tests/support/files.h"
#include "tools/fleetgen/fleet.h"

namespace qvr {
namespace {

using fleetgen::MakeBoat;
using fleetgen::SyntheticBoat;
using fleetgen::ToJsonRecord;
using fleetgen::ToLegacyLine;

// A synthetic boat with plain ASCII texts, for files written without a code page in mind.
SyntheticBoat Plain(uint64_t seed, int index, int year = 0) {
    SyntheticBoat s = MakeBoat(seed, index, year);
    s.yachtName = "Plain " + std::to_string(index);
    s.address2 = "Port Plain";
    return s;
}

class LoaderTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = TempPath(name);
        // Binary mode writes the bytes exactly as given, so CRLF line ends and encoded bytes reach
        // the loader unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
        // Each path is recorded so TearDown deletes it even when an assertion ends the test early.
        written_.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const auto& p : written_) std::remove(p.c_str());
    }
    // Loads and returns the error message, or "" when the load succeeds.
    std::string Load(const std::string& path) {
        try {
            rms_.LoadRMS(path);
        } catch (const Exception& e) {
            EXPECT_TRUE(rms_.Boats().ReadOnly()) << "read-only again after a failure";
            return e.Message();
        }
        return "";
    }
    const std::string& Col(size_t row, const char* column) {
        return rms_.Boats().Text(row, rms_.Boats().ColumnIndex(column));
    }

    // One loader serves the whole test, so a later Load sees whatever an earlier one left;
    // AFailingRecordKeepsTheRowsBeforeIt relies on this.
    TDMRMS rms_;
    std::vector<std::string> written_;
};

TEST_F(LoaderTest, JsonCollection) {
    const std::string path = Write("fleet.json", fleetgen::JsonCollection(4, 30));
    ASSERT_EQ(Load(path), "");
    EXPECT_EQ(rms_.RMS(), path);
    EXPECT_TRUE(rms_.Boats().ReadOnly());
    EXPECT_EQ(rms_.Boats().RecNo(), 0u);
    ASSERT_EQ(rms_.Boats().RowCount(), 30u);
    const auto s = MakeBoat(4, 17);
    EXPECT_EQ(Col(17, "SailNo"), s.sailNo);
    EXPECT_EQ(Col(17, "YachtName"), s.yachtName);
    EXPECT_EQ(Col(17, "YClass"), s.yClass);
    EXPECT_EQ(Col(17, "CertType"), s.cType);
    EXPECT_EQ(Col(17, "RefNo"), s.refNo);
    EXPECT_EQ(Col(17, "BIN"), s.bin);
    // IssueDate is held as a double, and a positive value shows the date was read.
    EXPECT_GT(std::get<double>(rms_.Boats().Value(17, rms_.Boats().ColumnIndex("IssueDate"))), 0);
    EXPECT_EQ(Col(17, "RMS"), ToJsonRecord(s)) << "the record alone, compact";
}

TEST_F(LoaderTest, RecordTextReadsBackAsTheSameBoat) {
    // A pretty-printed collection: the row keeps the compact form of its record.
    std::string record = ToJsonRecord(MakeBoat(4, 5));
    std::string pretty;
    // Breaks the line after every comma and opening brace, e.g. {"a":1,"b":2} becomes {, "a":1,
    // "b":2} on three lines. The stored text must still equal the compact record.
    for (char c : record) {
        pretty += c;
        if (c == ',' || c == '{') pretty += "\n    ";
    }
    ASSERT_EQ(Load(Write("pretty.json", "{\n  \"rms\": [\n    " + pretty + "\n  ]\n}\n")), "");
    ASSERT_EQ(rms_.Boats().RowCount(), 1u);
    EXPECT_EQ(Col(0, "RMS"), record);
    const auto direct = TQVRBoat::Create<TQVRBoat2>(record);
    const auto again = TQVRBoat::Create<TQVRBoat2>(Col(0, "RMS"));
    // A boat rebuilt from the stored text must match one parsed from the original record, in SCFS
    // and in every curve's values.
    EXPECT_EQ(again->SCFS, direct->SCFS);
    ASSERT_EQ(again->Curves().size(), direct->Curves().size());
    for (size_t i = 0; i < again->Curves().size(); ++i) {
        EXPECT_EQ(again->Curves()[i]->GetArray(), direct->Curves()[i]->GetArray());
    }
}

TEST_F(LoaderTest, EmptyAndMissingMembers) {
    ASSERT_EQ(Load(Write("empty.json", R"({"rms":[]})")), "");
    EXPECT_EQ(rms_.Boats().RowCount(), 0u);
    // Even an empty collection is recorded as the loaded file.
    EXPECT_NE(rms_.RMS(), "");

    // The unknown member "x" is ignored. One row means only the first "rms" array is read; the
    // second holds 5, which would fail as a record.
    ASSERT_EQ(Load(Write("bare.json",
                         R"({"x":1,"rms":[{"C_Type":"INTL_TYPE_LONG","RefNo":"123456789012345",)"
                         R"("Allowances":{"WindSpeeds":[6,8]}}],"rms":[5]})")),
              "");
    ASSERT_EQ(rms_.Boats().RowCount(), 1u);
    EXPECT_EQ(Col(0, "BIN"), "");
    EXPECT_EQ(Col(0, "YClass"), "");
    // CertType and RefNo are cut to their column widths of 8 and 11 characters.
    EXPECT_EQ(Col(0, "CertType"), "INTL_TYP") << "8 characters";
    EXPECT_EQ(Col(0, "RefNo"), "12345678901") << "11 characters";
}

TEST_F(LoaderTest, LineCollection) {
    const SyntheticBoat s = Plain(3, 4, 2023);
    // The header line is skipped even though it holds a brace. Lines end in CRLF, the blank line
    // adds no row, and a line may itself be a JSON record.
    const std::string text = "this header is never read {\r\n" + ToLegacyLine(s) + "\r\n\r\n" +
                             ToJsonRecord(Plain(3, 5)) + "\n";
    ASSERT_EQ(Load(Write("fleet.rms", text)), "");
    ASSERT_EQ(rms_.Boats().RowCount(), 2u) << "the blank line is not a boat";
    EXPECT_EQ(Col(0, "RMS"), ToLegacyLine(s));
    EXPECT_EQ(Col(0, "YachtName"), s.yachtName);
    EXPECT_EQ(Col(1, "YachtName"), "Plain 5");

    // A file with only its header loads as zero rows, not as an error.
    ASSERT_EQ(Load(Write("one.rms", "header only\r\n")), "");
    EXPECT_EQ(rms_.Boats().RowCount(), 0u);

    // A blank before the brace makes a line collection: the first line is a header.
    ASSERT_EQ(Load(Write("blank.json", " {\"rms\":[\n" + ToJsonRecord(Plain(3, 6)) + "\n")), "");
    EXPECT_EQ(rms_.Boats().RowCount(), 1u);
}

TEST_F(LoaderTest, EncodingsOfLineCollections) {
    SyntheticBoat s = Plain(3, 4, 2023);
    s.yachtName = "Mañana";
    // ToLegacyLine writes ñ as two UTF-8 bytes; the loop swaps them for the single byte 0xF1. The
    // file then has no BOM and a single-byte code page, yet the name must read back as UTF-8
    // "Mañana".
    const std::string cp1252 = "header\r\n" + ToLegacyLine(s);
    std::string bytes;
    for (size_t i = 0; i < cp1252.size(); ++i) {
        if (cp1252.compare(i, 2, "ñ") == 0) {
            bytes += '\xF1';
            ++i;
        } else {
            bytes += cp1252[i];
        }
    }
    ASSERT_EQ(Load(Write("latin.rms", bytes)), "");
    EXPECT_EQ(Col(0, "YachtName"), "Mañana");

    // FF FE is the little-endian UTF-16 byte order mark; each ASCII character then takes its byte
    // followed by a zero byte.
    std::string utf16 = "\xFF\xFE";
    for (char32_t c : std::u32string(U"header\r\n")) utf16 += {static_cast<char>(c), '\0'};
    const std::string line = ToLegacyLine(s);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line.compare(i, 2, "ñ") == 0) {
            // ñ becomes the code unit U+00F1, written low byte first.
            utf16 += {'\xF1', '\0'};
            ++i;
        } else {
            utf16 += {line[i], '\0'};
        }
    }
    ASSERT_EQ(Load(Write("wide.rms", utf16)), "");
    EXPECT_EQ(Col(0, "YachtName"), "Mañana");
}

TEST_F(LoaderTest, AFailingRecordKeepsTheRowsBeforeIt) {
    const std::string good = Write("good.json", fleetgen::JsonCollection(4, 2));
    ASSERT_EQ(Load(good), "");
    // The second record's Allowances lacks WindSpeeds. The message names the file, the 1-based
    // record number and the cause, and only the first record's row remains: neither the two rows
    // of the earlier load nor none.
    const std::string bad =
        Write("bad.json", "{\"rms\":[" + ToJsonRecord(MakeBoat(4, 0)) + R"(,{"Allowances":{}},)" +
                              ToJsonRecord(MakeBoat(4, 2)) + "]}");
    const std::string message = Load(bad);
    EXPECT_EQ(message.rfind(bad + ": record 2: Exception: \"windspeeds\" not found reading {", 0),
              0u)
        << message;
    EXPECT_EQ(rms_.Boats().RowCount(), 1u);
    EXPECT_EQ(rms_.RMS(), good) << "the name of the last complete load stays";

    const std::string notObject =
        Write("scalar.json", "{\"rms\":[" + ToJsonRecord(MakeBoat(4, 0)) + ",5]}");
    // A record that is not an object fails with its number in the cause rather than as a "record
    // N:" prefix.
    EXPECT_EQ(Load(notObject), notObject + ": Exception: record 2 is not a JSON object");
    EXPECT_EQ(rms_.Boats().RowCount(), 1u);

    const std::string badLine = Write(
        "bad.rms", "header\n" + ToLegacyLine(Plain(3, 0, 2023)) + "\n" + "not a certificate\n");
    const std::string lineMessage = Load(badLine);
    EXPECT_EQ(lineMessage.rfind(badLine + ": line 3: EConvertError: '' is not a valid", 0), 0u)
        << lineMessage;
    EXPECT_EQ(rms_.Boats().RowCount(), 1u);
}

TEST_F(LoaderTest, TextThatIsNotACollectionAddsNoRow) {
    const std::string records = ToJsonRecord(MakeBoat(4, 0)) + "," + ToJsonRecord(MakeBoat(4, 1));
    // Each case pairs a text with the start of its message after the path. Neither truncated nor
    // trailing text may add a row, although both hold complete records before the fault.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"rms\":[" + records, "Invalid JSON at offset"},
        {"{\"rms\":[" + records + "]} trailing", "Invalid JSON at offset"},
        {"{\"boats\":[" + records + "]}", "The certificate collection has no \"rms\" array"},
        {"{\"rms\":{\"a\":1}}", "\"rms\" is not an array"},
        {"{\"rms\":5}", "\"rms\" is not an array"},
        {"", "The certificate collection is empty"},
        {"\r\nline", "The first line of the certificate collection is empty"},
    };
    for (const auto& [text, start] : cases) {
        const std::string path = Write("case.json", text);
        const std::string message = Load(path);
        EXPECT_EQ(message.rfind(path + ": " + start, 0), 0u) << message;
        EXPECT_EQ(rms_.Boats().RowCount(), 0u) << text.substr(0, 40);
    }
    // A missing file fails with a message that starts with "Cannot open file" and has no path
    // prefix.
    EXPECT_EQ(Load(TempPath("missing.json")).rfind("Cannot open file", 0), 0u);
}

// The collection, its "rms" array and the record take three of the 100 levels a text may nest.
TEST_F(LoaderTest, RecordsNestedDeeperThanTheLimitAreRefused) {
    auto collection = [](int levels) {
        const int member = levels - 3;  // the arrays of the record's member "Deep"
        std::string record = ToJsonRecord(MakeBoat(4, 0));
        // The member is inserted just after the record's opening brace. For 100 levels it holds 97
        // nested arrays, with 3 levels taken by the collection, the array and the record.
        record.insert(1, "\"Deep\":" + std::string(member, '[') + std::string(member, ']') + ",");
        return "{\"rms\":[" + record + "]}";
    };
    const struct {
        int levels;
        std::string error;  // how the message ends; "" when the record is read
    } cases[] = {
        {100, ""},
        {101, "nested deeper than 100 levels"},
        {102, "nested deeper than 100 levels"},
    };
    for (const auto& c : cases) {
        const std::string path = Write("deep.json", collection(c.levels));
        const std::string message = Load(path);
        if (c.error.empty()) {
            EXPECT_EQ(message, "") << c.levels;
            EXPECT_EQ(rms_.Boats().RowCount(), 1u) << c.levels;
        } else {
            EXPECT_TRUE(message.ends_with(c.error)) << c.levels << ": " << message;
        }
        DataTable table(TDMRMS::BoatColumns());
        table.SetReadOnly(false);
        std::string fromText;
        try {
            // Loading the text straight into a fresh table must apply the same limit; for 100
            // levels fromText stays empty, and ends_with("") holds.
            TDMRMS::LoadData(collection(c.levels), TextEncoding::UTF8, table);
        } catch (const Exception& e) {
            fromText = e.Message();
        }
        EXPECT_TRUE(fromText.ends_with(c.error)) << c.levels << ": " << fromText;
    }
}

TEST_F(LoaderTest, LongNumbersAreReadCorrectlyRounded) {
    // The first number has more digits than a double holds, and the second lies near the smallest
    // normal double. Both must read as the same doubles the compiler gives the literals, and the
    // stored text stays as written.
    const std::string record =
        R"({"Allowances":{"WindSpeeds":[6,8],"WL":[612.40000000000003411,2.2250738585072011e-308]}})";
    ASSERT_EQ(Load(Write("long-numbers.json", "{\"rms\":[" + record + "]}")), "");
    const auto boat = TQVRBoat::Create<TQVRBoat2>(Col(0, "RMS"));
    EXPECT_EQ(boat->SC_WL().Values(0), 612.40000000000003411);
    EXPECT_EQ(boat->SC_WL().Values(1), 2.2250738585072011e-308);
    EXPECT_EQ(Col(0, "RMS"), record);
}

TEST_F(LoaderTest, LongRecordsAreKeptWhole) {
    SyntheticBoat s = MakeBoat(4, 3);
    // A 9000-character owner checks that neither the RMS column nor the rebuilt boat cuts a long
    // record short.
    s.owner = std::string(9000, 'x');
    const std::string record = ToJsonRecord(s);
    ASSERT_EQ(Load(Write("long.json", "{\"rms\":[" + record + "]}")), "");
    EXPECT_EQ(Col(0, "RMS"), record);
    EXPECT_EQ(TQVRBoat::Create<TQVRBoat2>(Col(0, "RMS"))->Owner.size(), 9000u);
}

TEST_F(LoaderTest, StreamFormReadsFromTheStart) {
    std::istringstream stream("header\n" + ToLegacyLine(Plain(3, 1, 2023)) + "\n");
    stream.seekg(5);  // wherever the stream stands, the whole of it is read
    DataTable table(TDMRMS::BoatColumns());
    table.SetReadOnly(false);
    // The stream is plain ASCII, so automatic detection must read it as text and still skip the
    // header line.
    TDMRMS::LoadData(stream, TextEncoding::Auto, table);
    ASSERT_EQ(table.RowCount(), 1u);
    EXPECT_EQ(table.Text(0, table.ColumnIndex("YachtName")), "Plain 1");
}

TEST_F(LoaderTest, TablesWithFewerColumns) {
    // The table has only YachtName, so every other field of each record has nowhere to go and is
    // skipped without error.
    DataTable names({{"YachtName", ColumnType::WideText, 50, "", 18, false, false}});
    names.SetReadOnly(false);
    TDMRMS::LoadData(fleetgen::JsonCollection(4, 3), TextEncoding::UTF8, names);
    ASSERT_EQ(names.RowCount(), 3u);
    EXPECT_EQ(names.Text(2, 0), MakeBoat(4, 2).yachtName);
}

// A collection streamed from a regular file is read up to the size the file had when it was
// opened, a pipe up to the bound of all input: a collection that never ends is refused.
TEST_F(LoaderTest, StreamedCollectionsAreBounded) {
    const std::string text = fleetgen::JsonCollection(4, 3);
    {
        const GrowingFile file(TempPath("growing.json"), text);
        CollectionStream stream(open(file.Path().c_str(), O_RDONLY | O_CLOEXEC), file.Path());
        while (!stream.AtEnd()) stream.Take();
        // Reading stops at the size the file had when opened, even though the file grows while it
        // is read.
        EXPECT_EQ(stream.Tell(), text.size()) << "the growth was not followed";
    }
    {
        const std::string fifo = TempPath("endless.pipe");
        // A FIFO has no size, so only the 1 MB bound passed to the stream can end the read.
        mkfifo(fifo.c_str(), 0600);
        // Ignoring SIGPIPE makes the writer's write fail once the reader is gone instead of ending
        // the process, which ends the writer's loop.
        std::signal(SIGPIPE, SIG_IGN);
        std::thread writer([&] {
            // Opening a FIFO for writing blocks until the reader opens it, so the writer starts
            // sending only once the stream exists.
            const int fd = open(fifo.c_str(), O_WRONLY);
            const std::string blanks(65536, ' ');
            while (fd >= 0 && write(fd, blanks.data(), blanks.size()) > 0) {
            }
            close(fd);
        });
        // The stream lives inside the lambda, so it is gone before the writer is joined; the
        // writer stops only when a write fails.
        const std::string error = [&] {
            CollectionStream stream(open(fifo.c_str(), O_RDONLY | O_CLOEXEC), fifo, 1024 * 1024);
            try {
                while (!stream.AtEnd()) stream.Take();
            } catch (const Exception& e) {
                return e.Message();
            }
            return std::string("no error");
        }();
        writer.join();
        std::remove(fifo.c_str());
        // The limit of 1024 * 1024 bytes is reported as 1 MB, after the FIFO's path in quotes.
        EXPECT_EQ(error, "Cannot read file \"" + fifo + "\": the input is larger than 1 MB");
    }
}

}  // namespace
}  // namespace qvr
