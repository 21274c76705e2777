/*
 * Tests the file handling of results. ResultsFormatOf picks CSV, HTML or PDF from the last suffix
 * of the file name. CheckResultsTarget refuses a target that is the race file itself or has no
 * known suffix. ReadRaceFile loads a race document and names the path in every failure.
 */
#include "results/results_file.h"

#include <gtest/gtest.h>

#include "engine/atomic_file.h"
#include "tests/support/error_of.h"
#include "tests/support/files.h"

namespace qvr {
namespace {

using testing::ErrorOf;

TEST(ResultsFile, TheSuffixChoosesTheFormat) {
    const struct {
        const char* name;
        std::optional<ResultsFormat> format;
    } cases[] = {
        {"results.csv", ResultsFormat::Csv},
        {"/tmp/Results.CSV", ResultsFormat::Csv},
        {"results.html", ResultsFormat::Html},
        {"results.htm", ResultsFormat::Html},
        {"results.pdf", ResultsFormat::Pdf},
        {"race.v2.Pdf", ResultsFormat::Pdf},
        {"results.txt", std::nullopt},
        {"results", std::nullopt},
        {"results.", std::nullopt},
        {"csv", std::nullopt},
        {"/tmp/results.csv/table", std::nullopt},  // a folder's suffix is not the file's
        {"results.csv.bak", std::nullopt},
    };
    // Letter case of the suffix is ignored. Only the last suffix of the last path part counts, so
    // "results.csv.bak" and a ".csv" folder give no format.
    for (const auto& c : cases) EXPECT_EQ(ResultsFormatOf(c.name), c.format) << c.name;
}

TEST(ResultsFile, ResultsNeverReplaceTheRaceFile) {
    // The race file is named race.csv on purpose: its suffix alone would pass, so the identical
    // path must be refused first.
    const std::string race = TempPath("race.csv");
    WriteFileAtomically(race, "<race/>");
    EXPECT_EQ(ErrorOf([&] { CheckResultsTarget(race, race); }),
              "Exception: " + race + ": the results would replace the race file itself");
    // An unknown suffix is refused with the list of formats.
    EXPECT_EQ(ErrorOf([&] { CheckResultsTarget(TempPath("results.doc"), race); }),
              "Exception: " + TempPath("results.doc") +
                  ": results are written as .csv, .html or .pdf files");
    // On success the check returns the format chosen by the suffix.
    EXPECT_EQ(CheckResultsTarget(TempPath("results.html"), race), ResultsFormat::Html);
}

TEST(ResultsFile, ARaceFileThatCannotBeRead) {
    const std::string missing = TempPath("missing.xml");
    EXPECT_EQ(ErrorOf([&] { ReadRaceFile(missing); }),
              "Exception: File \"" + missing + "\" does not exist");
    const std::string broken = TempPath("broken.xml");
    WriteFileAtomically(broken, "<race><legs>");
    EXPECT_EQ(ErrorOf([&] { ReadRaceFile(broken); }),
              "Exception: " + broken + ": XML parse error at offset 11: Start-end tags mismatch");
    const std::string empty = TempPath("empty.xml");
    // An XML declaration with no element is refused as well.
    WriteFileAtomically(empty, "<?xml version=\"1.0\"?>\n");
    EXPECT_EQ(ErrorOf([&] { ReadRaceFile(empty); }),
              "Exception: " + empty + ": XML parse error at offset 22: No document element found");

    const std::string race = TempPath("race.xml");
    WriteFileAtomically(race, "<race name=\"Harbour Cup\"><legs/></race>");
    // A readable file comes back as a document whose root holds the race.
    EXPECT_STREQ(ReadRaceFile(race).document_element().attribute("name").value(), "Harbour Cup");
}

}  // namespace
}  // namespace qvr
