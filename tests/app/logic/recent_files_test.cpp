/*
 * Checks the list of recently opened races. The list holds at most twenty entries, newest first,
 * each with a menu key and a caption, and adding a path already present moves it to the top. Load
 * replaces the list from a file read bottom-up in several encodings and with any line end, and
 * Save writes UTF-8 with CR LF. RecentFileName puts the file beside the program when that folder
 * is writable and otherwise in the XDG state folder. Load reads only the head of a regular file
 * and refuses pipes and devices. The tests reuse one temporary file name, rewriting it before each
 * case.
 */
#include "app/logic/recent_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/atomic_file.h"
#include "tests/support/error_of.h"
#include "tests/support/files.h"

namespace qvr {
namespace {

using Paths = std::vector<std::string>;
using testing::ErrorOf;

// Distinct absolute paths numbered by i, used to fill the list past its limit.
std::string Race(int i) { return "/races/race" + std::to_string(i) + ".xml"; }

// Twenty-one additions overflow the twenty places, so race 1, added first, falls off the bottom.
// The keys are the digits 1 to 9 and then the letters j to t, and a caption is '&', the key, a
// space and the path.
TEST(RecentFiles, TwentyOneFilesAndTheirKeys) {
    RecentFiles recent;
    for (int i = 1; i <= 21; ++i) recent.AddRecent(Race(i));
    ASSERT_EQ(recent.Count(), 20u);
    EXPECT_EQ(recent.Paths().front(), Race(21));
    EXPECT_EQ(recent.Paths().back(), Race(2)) << "the first one dropped off";
    std::string keys;
    for (size_t i = 0; i < recent.Count(); ++i) keys += RecentFiles::Key(i);
    EXPECT_EQ(keys, "123456789jklmnopqrst");
    EXPECT_EQ(recent.Caption(0), "&1 " + Race(21));
    EXPECT_EQ(recent.Caption(9), "&j " + Race(12));
    EXPECT_EQ(recent.Caption(19), "&t " + Race(2));
}

// Paths compare with letter case, so A.xml and a.xml are two entries, but '.' and '..' parts are
// resolved before comparing. "/races/./old/../A.xml" therefore matches "/races/A.xml" and moves
// that entry up with its stored spelling kept. An empty path is an entry like any other and is
// merged when added again.
TEST(RecentFiles, SameFileMovesUpAndKeepsItsSpelling) {
    RecentFiles recent;
    recent.AddRecent("/races/A.xml");
    recent.AddRecent("/races/b.xml");
    recent.AddRecent("/races/a.xml");
    EXPECT_EQ(recent.Paths(), (Paths{"/races/a.xml", "/races/b.xml", "/races/A.xml"}))
        << "letter case makes another file here";
    recent.AddRecent("/races/./old/../A.xml");
    EXPECT_EQ(recent.Paths(), (Paths{"/races/A.xml", "/races/a.xml", "/races/b.xml"}));
    recent.AddRecent("");
    recent.AddRecent("/races/b.xml");
    recent.AddRecent("");
    EXPECT_EQ(recent.Paths(), (Paths{"", "/races/b.xml", "/races/A.xml", "/races/a.xml"}));
    EXPECT_EQ(recent.Caption(0), "&1 ") << "a new race: the key and a space";
    recent.AddRecent("/races/R&D.xml");
    // The ampersand is doubled in the caption so that the menu shows it instead of treating it as
    // a key marker.
    EXPECT_EQ(recent.Caption(0), "&1 /races/R&&D.xml") << "shown with its ampersand";
}

TEST(RecentFiles, LoadsBottomUpAndSavesWithCrLf) {
    const std::string file = TempPath("recent.txt");
    // Every case loads into a list that already holds "/before.xml", and that entry never
    // survives, so Load replaces the list. Reading from the last line up puts the first line on
    // top and folds a repeated path onto its first line: X Y X gives X then Y.
    const struct {
        std::string bytes;
        Paths paths;
        const char* why;
    } cases[] = {
        {"X\r\nY\r\nX\r\n", {"X", "Y"}, "X Y X folds to X Y"},
        {"a\r\n\r\nb", {"a", "", "b"}, "an empty line is an entry; the last needs no end"},
        {"a\nb\rc\r\n", {"a", "b", "c"}, "any line end"},
        {"", {}, "empty file"},
        {"\xEF\xBB\xBF/r\xC3\xA9gate.xml\r\n", {"/r\xC3\xA9gate.xml"}, "UTF-8 with its mark"},
        {"/r\xC3\xA9gate.xml\r\n", {"/r\xC3\xA9gate.xml"}, "UTF-8 without a mark"},
        {"/r\xE9gate.xml\r\n/\x80.xml\r\n",
         {"/r\xC3\xA9gate.xml", "/\xE2\x82\xAC.xml"},
         "Windows-1252 where not UTF-8"},
        {std::string("\xFF\xFE/\0r\0\xE9\0\r\0\n\0", 12), {"/r\xC3\xA9"}, "UTF-16 with its mark"},
    };
    for (const auto& c : cases) {
        WriteFileAtomically(file, c.bytes);
        RecentFiles recent;
        recent.AddRecent("/before.xml");
        recent.Load(file);
        EXPECT_EQ(recent.Paths(), c.paths) << c.why;
    }

    RecentFiles recent;
    recent.AddRecent("/b.xml");
    recent.AddRecent("");
    recent.AddRecent("/r\xC3\xA9gate.xml");
    recent.Save(file);
    // Newest first, with CR LF after every line, including the empty entry and the last line;
    // loading the file back restores the same order.
    EXPECT_EQ(Slurp(file), "/r\xC3\xA9gate.xml\r\n\r\n/b.xml\r\n");
    RecentFiles again;
    again.Load(file);
    EXPECT_EQ(again.Paths(), recent.Paths());

    // Saving an empty list still creates an empty file, while loading a file that does not exist
    // just leaves the list empty.
    RecentFiles().Save(file);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(Slurp(file), "") << "an empty list is written too";
    RecentFiles none;
    none.Load(TempPath("missing.txt"));
    EXPECT_EQ(none.Count(), 0u);
}

// The answer of `ask` for a user without privileges: the superuser writes anywhere, so as root
// the question goes to a child process that has become the unprivileged user "nobody".
std::string AsOrdinaryUser(const std::function<std::string()>& ask) {
    // Not root: the current user already lacks the superuser's rights, so the question is asked
    // directly.
    if (geteuid() != 0) return ask();
    // The child runs in its own address space, so it sends its answer back through the pipe.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const uid_t nobody = 65534;
        // The group is dropped first, because once the user id is no longer root the process may
        // not change its group.
        const std::string answer = setgid(nobody) == 0 && setuid(nobody) == 0
                                       ? ask()
                                       : "could not become an ordinary user";
        const ssize_t written = write(pipeEnds[1], answer.data(), answer.size());
        // _exit leaves the forked copy of the test process without running its exit handlers or
        // flushing buffers copied from the parent.
        _exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    // The parent closes its copy of the write end; otherwise read would never see end of file
    // after the child exits.
    close(pipeEnds[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
    close(pipeEnds[0]);
    // Reaps the child so it does not remain as a zombie.
    waitpid(child, nullptr, 0);
    return answer;
}

TEST(RecentFiles, LivesBesideTheProgramOrInTheStateFolder) {
    const struct {
        bool writable;
        // The arguments are the program path, whether its folder is writable, XDG_STATE_HOME and
        // HOME. A writable folder keeps "<program>_recent.txt" beside the program; otherwise the
        // file goes under "<state>/qvr-tester/", where an empty or relative state folder falls
        // back to "<home>/.local/state".
        std::string xdg, home, expected;
    } rule[] = {
        {true, "/state", "/home/u", "/opt/qvr/TestQVR_recent.txt"},
        {false, "/state", "/home/u", "/state/qvr-tester/TestQVR_recent.txt"},
        {false, "", "/home/u", "/home/u/.local/state/qvr-tester/TestQVR_recent.txt"},
        {false, "relative/state", "/home/u", "/home/u/.local/state/qvr-tester/TestQVR_recent.txt"},
    };
    for (const auto& c : rule) {
        EXPECT_EQ(RecentFileName("/opt/qvr/TestQVR", c.writable, c.xdg, c.home), c.expected);
    }

    const std::string folder = TempPath("program");
    std::filesystem::create_directories(folder);
    // With the program path alone, the environment and the folder's writability are found by
    // RecentFileName itself.
    EXPECT_EQ(RecentFileName(folder + "/TestQVR"), folder + "/TestQVR_recent.txt");

    const std::string state = TempPath("state");
    // setenv changes the environment of the whole process, so the variable is unset again at the
    // end of the test.
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    // A folder that does not exist cannot be written, so the name moves to the state folder, and
    // Save creates the missing qvr-tester folder there.
    const std::string unwritable = TempPath("no-such-folder") + "/TestQVR";
    const std::string name = RecentFileName(unwritable);
    EXPECT_EQ(name, state + "/qvr-tester/TestQVR_recent.txt");
    RecentFiles recent;
    recent.AddRecent("/a.xml");
    recent.Save(name);
    EXPECT_EQ(Slurp(name), "/a.xml\r\n") << "the state folder is made when missing";

    // A program folder the user can write, and one they cannot.
    auto recentName = [&] { return RecentFileName(folder + "/TestQVR"); };
    // Root may write into any folder, so the writability check runs as "nobody": with 0777 the
    // file stays beside the program, and with 0555 it falls back to the state-folder name found
    // above.
    chmod(folder.c_str(), 0777);
    EXPECT_EQ(AsOrdinaryUser(recentName), folder + "/TestQVR_recent.txt");
    chmod(folder.c_str(), 0555);
    EXPECT_EQ(AsOrdinaryUser(recentName), name);
    chmod(folder.c_str(), 0755);
    unsetenv("XDG_STATE_HOME");
}

// The list is read only as far as the menu shows it, and only from a regular file: a list grown
// to a hundred thousand lines opens with its first twenty, and a pipe or a device planted under
// its name is refused instead of holding the window up.
TEST(RecentFiles, OnlyTheHeadOfARegularFileIsRead) {
    std::string longList;
    for (int i = 1; i <= 100000; ++i) longList += Race(i % 7 == 0 ? 1 : i) + "\r\n";
    Paths first;
    // Lines whose number is a multiple of 7 repeat race 1 and fold into it, so the first twenty
    // distinct paths are races 1 to 6, 8 to 13, 15 to 20, 22 and 23.
    for (int i = 1; first.size() < 20; ++i) {
        if (i % 7 != 0) first.push_back(Race(i));
    }
    // Far below, bytes that are not UTF-8: they must not change how the head reads.
    std::string utf8Head = "/r\xC3\xA9gate.xml\r\n";
    // A hundred thousand filler lines put the non-UTF-8 byte far past the head, so the head is
    // still decoded as UTF-8 and the filler folds into a single entry.
    for (int i = 0; i < 100000; ++i) utf8Head += "/races/filler.xml\r\n";
    utf8Head += "/r\xE9gate.xml\r\n";

    const std::string file = TempPath("recent.txt");
    const std::string pipe = TempPath("recent.pipe");
    // A named pipe opened for reading waits for a writer, so Load has to reject it by its file
    // type.
    mkfifo(pipe.c_str(), 0600);
    const std::string zero = TempPath("recent.zero");
    // The error calls this a device, not a link, so the file type is taken from the link's target.
    symlink("/dev/zero", zero.c_str());
    const struct {
        const char* why;
        std::string bytes;  // written to `file` unless `name` is given
        std::string name;
        Paths paths;
        std::string error;
    } cases[] = {
        {"a hundred thousand lines", longList, "", first, ""},
        {"the head in UTF-8, the tail not", utf8Head, "",
         Paths{"/r\xC3\xA9gate.xml", "/races/filler.xml"}, ""},
        {"a pipe", "", pipe, {},
         "Exception: Cannot read the list of recent files \"" + pipe +
             "\": a pipe, not a regular file"},
        {"a link to a device", "", zero, {},
         "Exception: Cannot read the list of recent files \"" + zero +
             "\": a device, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.name.empty()) WriteFileAtomically(file, c.bytes);
        RecentFiles recent;
        // A refused file produces the expected exception text and leaves the list empty; a
        // readable one must raise nothing.
        EXPECT_EQ(ErrorOf([&] { recent.Load(c.name.empty() ? file : c.name); }),
                  c.error.empty() ? "no error" : c.error);
        EXPECT_EQ(recent.Paths(), c.paths);
    }
    // std::remove deletes the link itself, not the device it points to.
    for (const std::string& p : {file, pipe, zero}) std::remove(p.c_str());
}

// Entries are stored absolute, so that one opens its race from wherever the program runs next.
TEST(RecentFiles, RelativePathsAreStoredAbsolute) {
    const std::string here = std::filesystem::current_path().string();
    const struct {
        // Relative paths are joined to the current folder, with single-dot parts dropped and '..'
        // parts kept as written ("races/./a/../b.xml" keeps "a/../"); absolute and empty paths are
        // stored unchanged.
        std::string given, stored;
    } cases[] = {
        {"examples/races/predefined.xml", here + "/examples/races/predefined.xml"},
        {"./course.xml", here + "/course.xml"},
        {"races/./a/../b.xml", here + "/races/a/../b.xml"},
        {"/races/a.xml", "/races/a.xml"},
        {"", ""},
    };
    for (const auto& c : cases) {
        RecentFiles recent;
        recent.AddRecent(c.given);
        EXPECT_EQ(recent.Paths(), Paths{c.stored}) << c.given;
    }
}

}  // namespace
}  // namespace qvr
