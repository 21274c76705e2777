// Input a careless or hostile user may hand the qvr tool: every case is a small input generated
// here, replayed through the command as a user runs it, and must end in a clear error (status 1)
// or a sound result, never a crash.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/qvr_command_test.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::cli {
namespace {

using HostileInput = QvrCommandTest;

// Arrays nested `depth` deep: far beyond what a recursive parse survives on the stack.
std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// At 100,000 levels the nesting is a thousand times the 100-level limit named in the expected
// error.
constexpr size_t kDeep = 100000;

// A well-formed record of the fleet generator with one more member, put first.
std::string RecordWith(const std::string& member) {
    // The generated record is a JSON object, so dropping its opening brace and writing the brace,
    // the member and a comma in front of it puts the member first and keeps the object well
    // formed.
    const std::string record = fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0));
    return "{" + member + "," + record.substr(1);
}

// A generated race whose first boat's certificate is `rms`.
std::string RaceWithCertificate(const std::string& rms) {
    pugi::xml_document doc;
    const std::string race = fleetgen::RaceDocument(4, 3, fleetgen::RaceKind::Course);
    // The race is parsed and saved again rather than edited as text. pugixml then escapes the
    // quotes of the JSON certificate inside the rms attribute.
    doc.load_buffer(race.data(), race.size());
    // Only the first boat element under boats gets the new certificate; the other boats keep their
    // own.
    doc.document_element().child("boats").child("boat").attribute("rms").set_value(rms.c_str());
    std::ostringstream text;
    doc.save(text);
    return text.str();
}

// A race file whose legs element holds elements nested `depth` deep.
std::string RaceNestedInXml(size_t depth) {
    std::string race = fleetgen::RaceDocument(4, 3, fleetgen::RaceKind::Course);
    std::string nest;
    for (size_t i = 0; i < depth; ++i) nest += "<x>";
    for (size_t i = 0; i < depth; ++i) nest += "</x>";
    const size_t legs = race.find("<legs>");
    // The offset of 6 is the length of <legs>, so the nest is placed just inside that element.
    return race.insert(legs + 6, nest);
}

TEST_F(HostileInput, DeepNestingIsAClearError) {
    // The member's value is kDeep arrays nested inside one another.
    const std::string deepMember = "\"Deep\":" + Nested(kDeep);
    const struct {
        const char* why;
        const char* fileName;
        std::string content;
        std::vector<std::string> command;  // "FILE" stands for the file
    } cases[] = {
        {"a record with a deep member",
         "record.json",
         RecordWith(deepMember),
         {"curve", "FILE", "--code", "WL"}},
        {"the same record for the coefficients",
         "record.json",
         RecordWith(deepMember),
         {"coefs", "FILE"}},
        {"the same record for the curve table",
         "record.json",
         RecordWith(deepMember),
         {"export", "curves", "FILE"}},
        {"the same record drawn",
         "record.json",
         RecordWith(deepMember),
         {"plot", "FILE", "--curve", "WL", "-o", Path("chart.png")}},
        {"a record that is nothing but nesting",
         "record.json",
         "{\"rms\":" + Nested(kDeep) + "}",
         {"curve", "FILE", "--code", "WL"}},
        {"a JSON collection with a deep record",
         "fleet.json",
         "{\"rms\":[" + RecordWith(deepMember) + "]}",
         {"list", "FILE"}},
        {"a JSON collection with a deep element",
         "fleet.json",
         "{\"rms\":[" + Nested(kDeep) + "]}",
         {"check", "FILE"}},
        {"a JSON collection with a deep member beside the records",
         "fleet.json",
         "{\"other\":" + Nested(kDeep) + ",\"rms\":[]}",
         {"list", "FILE", "--json"}},
        {"a line collection with a deep JSON line",
         "fleet.rms",
         "header\n" + RecordWith(deepMember) + "\n",
         {"list", "FILE"}},
        {"a race whose certificate is deep",
         "race.xml",
         RaceWithCertificate(RecordWith(deepMember)),
         {"score", "FILE", "-o", Path("scored.xml")}},
        {"the same race compared",
         "race.xml",
         RaceWithCertificate(RecordWith(deepMember)),
         {"compare", "FILE"}},
    };
    // Each case writes its content under its file name and replaces FILE in its command with that
    // path. Every reader of JSON, whether record, collection, line collection or a race's
    // certificate, must then stop with status 1 and print nothing.
    for (const auto& c : cases) {
        const std::string file = Write(c.fileName, c.content);
        std::vector<std::string> argv;
        for (const std::string& a : c.command) argv.push_back(a == "FILE" ? file : a);
        EXPECT_EQ(Run(argv), 1) << c.why;
        EXPECT_NE(err_.find("nested deeper than 100 levels"), std::string::npos)
            << c.why << ": " << err_.substr(0, 300);
        EXPECT_EQ(out_, "") << c.why;
    }

    // Deep elements in the race file itself are not the scoring module's business: pugixml reads
    // them without recursion and the race is scored.
    const std::string race = Write("nested.xml", RaceNestedInXml(kDeep));
    // The same depth of XML elements inside legs scores with status 0. The 100-level limit applies
    // to the JSON certificates, not to the race's XML.
    EXPECT_EQ(Run({"score", race, "-o", Path("nested-scored.xml")}), 0) << err_;
}

// Saving writes the file meant and nothing else: a link's target, never a pipe or a folder that
// stands under the output's name.
TEST_F(HostileInput, SavingTouchesOnlyTheFileMeant) {
    const std::string race = fleetgen::RaceDocument(4, 3, fleetgen::RaceKind::Course);
    // lstat, unlike stat, reports the link or pipe itself and not what it points to, so these
    // checks see whether the name was replaced by a regular file.
    auto isLink = [](const std::string& path) {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    };
    auto isPipe = [](const std::string& path) {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    };
    const struct {
        const char* why;
        // The setups run inside the loop, one by one, so each case makes its files only after the
        // earlier cases have run.
        std::function<std::vector<std::string>()> setup;  // the command line
        std::string error;                                // "" when it succeeds
        std::function<void()> check;
    } cases[] = {
        {"a race scored in place through a link",
         [&] {
             Write("real.xml", race);
             // The link target is relative, so it resolves against the link's own folder, which is
             // the test folder.
             symlink("real.xml", Path("race.xml").c_str());
             return std::vector<std::string>{"score", Path("race.xml")};
         },
         "",
         [&] {
             // After scoring in place, the name is still a link and the target has gained the
             // QVRModuleVersion attribute. The tool wrote through the link instead of replacing
             // it.
             EXPECT_TRUE(isLink(Path("race.xml")));
             EXPECT_NE(Slurp(Path("real.xml")).find("QVRModuleVersion"), std::string::npos);
         }},
        {"scored output to a pipe",
         [&] {
             // A FIFO stands under the output name; opening it to write would wait for a reader,
             // so the tool must refuse it by its type.
             mkfifo(Path("out.xml").c_str(), 0600);
             return std::vector<std::string>{"score", Write("race2.xml", race), "-o",
                                             Path("out.xml")};
         },
         "Exception: Cannot write \"" + Path("out.xml") + "\": a pipe, not a regular file\n",
         [&] { EXPECT_TRUE(isPipe(Path("out.xml"))); }},
        {"results to a folder",
         [&] {
             Write("race3.xml", race);
             // The results command reads a scored race, so the race is scored in place during
             // setup, before the folder is made under the output name.
             EXPECT_EQ(Run({"score", Path("race3.xml")}), 0) << err_;
             mkdir(Path("out.html").c_str(), 0700);
             return std::vector<std::string>{"results", Path("race3.xml"), "--format", "html",
                                             "-o",      Path("out.html")};
         },
         "Exception: Cannot write \"" + Path("out.html") + "\": a folder, not a regular file\n",
         [] {}},
        {"a picture to a pipe",
         [&] {
             mkfifo(Path("chart.png").c_str(), 0600);
             const std::string record = fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0));
             return std::vector<std::string>{
                 "plot", Write("record.json", record), "--curve", "WL", "-o", Path("chart.png")};
         },
         "Exception: Cannot write \"" + Path("chart.png") + "\": a pipe, not a regular file\n",
         [&] { EXPECT_TRUE(isPipe(Path("chart.png"))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<std::string> argv = c.setup();
        // Status 0 is expected exactly when no error text is given, and standard error must match
        // that text in full.
        EXPECT_EQ(Run(argv), c.error.empty() ? 0 : 1);
        EXPECT_EQ(err_, c.error);
        c.check();
    }
}

// A pipe in the test's folder that a thread fills with `content` once a reader opens it.
class FilledPipe {
public:
    FilledPipe(const std::string& path, std::string content) {
        // SIGPIPE is ignored for the whole process, so a write to a pipe whose reader has closed
        // returns an error in the thread instead of ending the test process.
        std::signal(SIGPIPE, SIG_IGN);  // a reader that stops early is the reader's business
        mkfifo(path.c_str(), 0600);
        writer_ = std::thread([path, content = std::move(content)] {
            // Opening a FIFO for writing waits until a reader opens it, which here is the command
            // under test.
            const int fd = open(path.c_str(), O_WRONLY);
            // The loop resends the rest after a partial write and stops at the first error or
            // zero-length write.
            for (size_t done = 0; fd >= 0 && done < content.size();) {
                const ssize_t n = write(fd, content.data() + done, content.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            close(fd);
        });
    }
    // The destructor joins the writer. Each FilledPipe must therefore be opened by a reader within
    // its scope, or the join waits for ever in open.
    ~FilledPipe() { writer_.join(); }

private:
    std::thread writer_;
};

// A file of `size` NUL bytes after `head`, made sparse: large, yet nothing on the disk.
std::string SparseFile(const std::string& path, const std::string& head, off_t size) {
    // Only the head is written; truncate then extends the file to size, and the bytes after the
    // head read back as zeros.
    std::ofstream(path, std::ios::binary) << head;
    // EXPECT_EQ inside a helper still marks the calling test as failed if truncate fails.
    EXPECT_EQ(truncate(path.c_str(), size), 0);
    return path;
}

// An output stream whose every write fails, as standard output redirected to a full device.
class FullDevice : public std::streambuf {
protected:
    // overflow returns eof and xsputn accepts 0 characters, so every write fails and sets badbit
    // on any ostream over this buffer.
    int overflow(int) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// 64 MiB is the limit named in the expected messages; the sparse files below exceed it by a few
// bytes.
constexpr off_t k64MB = 64 * 1024 * 1024;

TEST_F(HostileInput, FailuresAreNotReportedAsSuccess) {
    const std::string record =
        Write("record.json", fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)));
    // The folder's name ends in .json, so only its file type, not its name, can tell the tool it
    // is no record.
    const std::string folder = Path("folder.json");
    mkdir(folder.c_str(), 0700);
    // A regular file used as the settings folder, where no folder can be made.
    const std::string fileAsFolder = Write("plain-file", "not a folder");
    const struct {
        const char* why;
        std::vector<std::string> argv;
        std::string error;  // how standard error begins
    } cases[] = {
        {"a record that is a folder",
         {"curve", folder, "--code", "WL"},
         "Exception: Cannot read \"" + folder + "\": a folder, not a file"},
        {"the coefficients of a folder",
         {"coefs", folder},
         "Exception: Cannot read \"" + folder + "\": a folder, not a file"},
        {"the curve table of a folder",
         {"export", "curves", folder},
         "Exception: Cannot read \"" + folder + "\": a folder, not a file"},
        {"a collection that is a folder",
         {"list", folder},
         "Exception: Cannot read \"" + folder + "\": a folder, not a file"},
        {"the check of a folder",
         {"check", folder},
         "Exception: Cannot read \"" + folder + "\": a folder, not a file"},
        {"a race that is a folder",
         {"score", folder},
         "Exception: Cannot read \"" + folder + "\": a folder, not a file"},
        {"a JSON array is no collection",
         {"list", Write("array.json", "[1,2,3]")},
         "Exception: " + Path("array.json") + ": The certificate collection is not a JSON object"},
        {"the same checked",
         {"check", Write("array.rms", "[1,2,3]\n[4]\n")},
         "Exception: " + Path("array.rms") + ": The certificate collection is not a JSON object"},
        {"NUL bytes are no collection",
         {"list", Write("zeros.rms", std::string(64, '\0'))},
         "Exception: " + Path("zeros.rms") +
             ": The certificate collection holds binary data (a NUL byte at offset 0)"},
        {"a record far larger than any certificate",
         {"curve", SparseFile(Path("huge.json"), "{", k64MB + 1), "--code", "WL"},
         "Exception: Cannot read \"" + Path("huge.json") +
             "\": a certificate record larger than 64 MB"},
        {"a line collection with a line far longer than any certificate",
         {"list", SparseFile(Path("huge.rms"), "header\n", k64MB + 8)},
         "Exception: Cannot read \"" + Path("huge.rms") + "\": line 2 is longer than 64 MB"},
        {"a wind far beyond the curve: no finite velocity",
         {"curve", record, "--code", "WL", "--at", "1e308"},
         "EOverflow: Floating point overflow: the velocity at 1E308 kn"},
    };
    // Every case must fail with status 1, and standard error only has to start with the expected
    // text.
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.argv), 1) << c.why << "\n" << out_;
        EXPECT_EQ(err_.rfind(c.error, 0), 0u) << c.why << ": " << err_.substr(0, 300);
    }

    // Credentials that cannot be stored: the settings folder cannot be made.
    for (const std::string& settings : {Path("missing/config"), fileAsFolder}) {
        // The last argument of 1 makes setenv replace any value the environment already had.
        setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        // The second argument feeds standard input, which supplies the password line.
        EXPECT_EQ(Run({"credentials", "set", "--user", "officer"}, "secret\n"), 1) << settings;
        EXPECT_EQ(
            err_.rfind("Exception: The credentials cannot be stored: cannot make the folder \"" +
                           settings + "\": ",
                       0),
            0u)
            << err_;
        EXPECT_EQ(out_, "");
    }
    // The variable is removed so that later tests use the default settings folder.
    unsetenv("XDG_CONFIG_HOME");
}

// Collections and records are read from FIFOs, which cannot be sized or rewound before reading.
TEST_F(HostileInput, CollectionsFromAPipe) {
    const std::string fleet = fleetgen::JsonCollection(4, 12);
    {
        // Each pipe lives in its own block, so its writer is joined right after the command has
        // read it.
        const FilledPipe pipe(Path("list.pipe"), fleet);
        EXPECT_EQ(Run({"list", Path("list.pipe")}), 0) << err_;
        EXPECT_NE(out_.find("\n12 boats\n"), std::string::npos) << out_;
    }
    {
        const FilledPipe pipe(Path("check.pipe"), fleetgen::LineCollection(3, 30));
        // LineCollection(3, 30) holds one boat that fails the WL check, and a failed check gives
        // status 1 while the report still goes to standard output.
        EXPECT_EQ(Run({"check", Path("check.pipe"), "--curve", "WL"}), 1) << err_;
        EXPECT_NE(out_.find("1 of 30 boats fail the check of curve WL\n"), std::string::npos)
            << out_;
    }
    {
        const FilledPipe pipe(Path("record.pipe"),
                              fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)));
        EXPECT_EQ(Run({"curve", Path("record.pipe"), "--code", "WL"}), 0) << err_;
    }
}

TEST_F(HostileInput, OutputThatCannotBeWrittenFails) {
    const std::string record =
        Write("record.json", fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)));
    const std::string fleet = Write("fleet.json", fleetgen::JsonCollection(4, 5));
    const std::vector<std::string> commands[] = {
        {"types"},
        {"list", fleet, "--json"},
        {"curve", record, "--code", "WL"},
        {"export", "expedition", record},
        {"--version"},
        {"help", "plot"},
    };
    for (const auto& argv : commands) {
        // Run is called directly with its own streams instead of the fixture's, so standard output
        // is the always-failing buffer.
        FullDevice full;
        std::ostream out(&full);
        std::istringstream in;
        std::ostringstream err;
        // Each command must notice the failed writes and return 1 rather than 0.
        EXPECT_EQ(qvr::cli::Run(argv, in, out, err), 1) << argv[0];
        EXPECT_EQ(err.str().rfind("Exception: Cannot write to standard output", 0), 0u)
            << argv[0] << ": " << err.str();
    }
}

// UTF-16 text with its mark, as an editor on Windows saves it.
std::string Utf16LittleEndian(const std::string& ascii) {
    // The two-byte mark comes first, then each ASCII character as its byte followed by a zero
    // byte, low byte first. This holds only for ASCII input.
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) bytes += {c, '\0'};
    return bytes;
}

// Every JSON the tool prints is valid UTF-8, whatever bytes the names came in with.
bool ValidUtf8Json(const std::string& text) {
    rapidjson::Document doc;
    // With kParseValidateEncodingFlag, rapidjson rejects strings that are not valid UTF-8, so a
    // successful parse shows that the output is valid UTF-8.
    doc.Parse<rapidjson::kParseValidateEncodingFlag>(text.c_str());
    return !doc.HasParseError();
}

TEST_F(HostileInput, TextEncodings) {
    // A name in Latin-1 bytes inside a ".json" file, which is read as UTF-8: not valid UTF-8.
    fleetgen::SyntheticBoat latin = fleetgen::MakeBoat(2, 0);
    // These bytes are not valid as UTF-8, but the generator writes them into the record unchanged.
    latin.yachtName = "\xC9t\xE9";
    const std::string latinRecord = fleetgen::ToJsonRecord(latin);
    const std::string latinFleet = Write("latin.json", "{\"rms\":[" + latinRecord + "]}");
    const std::string latinRace = Write("latin.xml", RaceWithCertificate(latinRecord));
    const struct {
        const char* why;
        std::vector<std::string> argv;
        std::string name;  // the yacht's name in the output
    } json[] = {
        {"list", {"list", latinFleet, "--json"}, "\xEF\xBF\xBDt\xEF\xBF\xBD"},
        {"score",
         {"score", latinRace, "-o", Path("scored.xml"), "--json"},
         "\xEF\xBF\xBDt\xEF\xBF\xBD"},
        {"compare", {"compare", latinRace, "--json"}, "\xEF\xBF\xBDt\xEF\xBF\xBD"},
    };
    // Each command must succeed, print valid UTF-8 JSON and carry the name with its invalid bytes
    // replaced while the ASCII t between them stays.
    for (const auto& c : json) {
        ASSERT_EQ(Run(c.argv), 0) << c.why << ": " << err_;
        EXPECT_TRUE(ValidUtf8Json(out_)) << c.why;
        EXPECT_NE(out_.find(c.name), std::string::npos) << c.why << ": " << out_.substr(0, 300);
    }

    // A UTF-8 line collection without a mark (as our generator's single lines come): the
    // accented name does not shift the columns after it.
    fleetgen::SyntheticBoat accented = fleetgen::MakeBoat(3, 1, 2023);
    accented.yachtName = "Mañana";
    accented.yClass = "Petrel 31";
    const std::string utf8Lines =
        Write("utf8.rms", "header\r\n" + fleetgen::ToLegacyLine(accented) + "\r\n");
    ASSERT_EQ(Run({"list", utf8Lines, "--json"}), 0) << err_;
    rapidjson::Document listed;
    listed.Parse(out_.c_str());
    ASSERT_TRUE(listed.IsArray() && listed.Size() == 1) << out_;
    // The name and the next column are both checked, so columns counted in bytes rather than
    // characters would show up as a damaged YClass.
    EXPECT_STREQ(listed[0]["YachtName"].GetString(), "Mañana");
    EXPECT_STREQ(listed[0]["YClass"].GetString(), "Petrel 31");

    // UTF-16 ".json" files with their mark.
    const std::string record16 =
        Write("record16.json", Utf16LittleEndian(fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0))));
    // A UTF-16 record with its mark must read as well as its UTF-8 form.
    EXPECT_EQ(Run({"curve", record16, "--code", "WL"}), 0) << err_;
    const std::string fleet16 =
        Write("fleet16.json", Utf16LittleEndian(fleetgen::JsonCollection(4, 3)));
    EXPECT_EQ(Run({"list", fleet16}), 0) << err_;
    EXPECT_NE(out_.find("\n3 boats\n"), std::string::npos) << out_;
}

// Status 1 means that nothing changed: output that cannot be written fails the run before the
// race file is replaced.
TEST_F(HostileInput, ScoringInPlaceToAFullOutputChangesNothing) {
    const std::string text = fleetgen::RaceDocument(4, 3, fleetgen::RaceKind::Course);
    // Scoring in place is tried twice, with the plain report and with --json, and both must fail
    // the same way.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--json"}}) {
        // The race is rewritten on each pass, so each pass starts from the generated text.
        const std::string race = Write("race.xml", text);
        std::vector<std::string> argv = {"score", race};
        argv.insert(argv.end(), options.begin(), options.end());
        FullDevice full;
        std::ostream out(&full);
        std::istringstream in;
        std::ostringstream err;
        EXPECT_EQ(qvr::cli::Run(argv, in, out, err), 1);
        EXPECT_EQ(err.str().rfind("Exception: Cannot write to standard output", 0), 0u)
            << err.str();
        EXPECT_EQ(Slurp(race), text) << "the race file is as it was";
        // Files lists the test folder: no temporary file for the replacement may be left behind.
        EXPECT_EQ(Files(), std::vector<std::string>{"race.xml"});
    }
}

// A file the user may not write is refused as a shell refuses it, although its folder would
// allow the rename that replaces it.
TEST_F(HostileInput, ReadOnlyRaceIsNotScoredInPlace) {
    const std::string text = fleetgen::RaceDocument(4, 3, fleetgen::RaceKind::Course);
    const std::string race = Write("race.xml", text);
    // Mode 0444 lets no one write the file, although its folder would still allow a rename over
    // it.
    chmod(race.c_str(), 0444);
    EXPECT_EQ(Run({"score", race}), 1);
    EXPECT_EQ(err_, "Exception: \"" + race + "\" is read-only\n");
    EXPECT_EQ(Slurp(race), text);
    // Scored elsewhere, it may be read.
    EXPECT_EQ(Run({"score", race, "-o", Path("scored.xml")}), 0) << err_;
}

// A race officer's comments and processing instructions stay in a race scored in place; a
// document type declaration (whose entities nothing expands) is refused.
TEST_F(HostileInput, ScoringInPlaceKeepsCommentsAndRefusesADoctype) {
    const std::string text = fleetgen::RaceDocument(4, 3, fleetgen::RaceKind::Course);
    const size_t boats = text.find("<boats>");
    ASSERT_NE(boats, std::string::npos);
    std::string noted = text;
    // The comment and the processing instruction are put just before boats, so after scoring they
    // must still be its two previous siblings, in that order.
    noted.insert(boats, "<!-- Protest 3 upheld -->\n<?officer initials=\"JS\"?>\n");
    const std::string race = Write("race.xml", noted);
    ASSERT_EQ(Run({"score", race}), 0) << err_;
    pugi::xml_document scored;
    // pugixml drops comments and processing instructions unless these flags are given, so they are
    // asked for here to see what scoring kept.
    ASSERT_TRUE(scored.load_file(race.c_str(), pugi::parse_default | pugi::parse_comments |
                                                   pugi::parse_pi));
    const pugi::xml_node root = scored.document_element();
    EXPECT_TRUE(root.attribute("QVRModuleVersion"));
    const pugi::xml_node comment = root.child("boats").previous_sibling().previous_sibling();
    EXPECT_EQ(comment.type(), pugi::node_comment);
    EXPECT_STREQ(comment.value(), " Protest 3 upheld ");
    const pugi::xml_node instruction = root.child("boats").previous_sibling();
    EXPECT_EQ(instruction.type(), pugi::node_pi);
    EXPECT_STREQ(instruction.name(), "officer");
    EXPECT_STREQ(instruction.value(), "initials=\"JS\"");

    const struct {
        const char* why;
        std::string prolog;
    } doctypes[] = {
        {"an internal entity", "<!DOCTYPE race [<!ENTITY club \"Yacht Club\">]>\n"},
        {"an external one", "<!DOCTYPE race SYSTEM \"file:///etc/passwd\">\n"},
        {"a bare name", "<!DOCTYPE race>\n"},
    };
    for (const auto& c : doctypes) {
        SCOPED_TRACE(c.why);
        const size_t root = text.find("<race");
        ASSERT_NE(root, std::string::npos);
        std::string typed = text;
        // The declaration is placed just before the root element <race.
        typed.insert(root, c.prolog);
        const std::string file = Write("typed.xml", typed);
        // Both score and compare must refuse each kind of declaration with the same exact message.
        for (const std::vector<std::string>& argv :
             {std::vector<std::string>{"score", file}, std::vector<std::string>{"compare", file}}) {
            EXPECT_EQ(Run(argv), 1);
            EXPECT_EQ(err_, "Exception: " + file +
                                ": the document has a DOCTYPE declaration, which race files do "
                                "not use: its entities would not be expanded; remove it\n");
        }
        // A refused file is left byte for byte as it was written.
        EXPECT_EQ(Slurp(file), typed);
    }
}

}  // namespace
}  // namespace qvr::cli
