// The program's own settings files (the recent-files list here; the service's credentials in the
// online tests) are small regular files: anything else planted in their place is refused with
// its path, neither waited on (a pipe) nor read without end (a link to /dev/zero).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/logic/recent_files.h"
#include "engine/settings_file.h"
#include "tests/support/error_of.h"
#include "tests/support/files.h"

namespace qvr {
namespace {

using testing::ErrorOf;

TEST(SettingsFiles, AnythingButASmallRegularFileIsRefused) {
    char folder[] = "/tmp/qvr_settings_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/TestQVR_recent.txt";
    const auto notRegular = [&](const std::string& kind) {
        return "Exception: Cannot read the list of recent files \"" + file + "\": " + kind +
               ", not a regular file";
    };
    const struct {
        const char* why;
        std::function<void()> plant;
        std::string error;  // "no error": read
        size_t paths = 0;
    } cases[] = {
        {"a pipe", [&] { mkfifo(file.c_str(), 0600); }, notRegular("a pipe")},
        {"a link to /dev/zero", [&] { symlink("/dev/zero", file.c_str()); }, notRegular("a device")},
        {"a link to /dev/null", [&] { symlink("/dev/null", file.c_str()); }, notRegular("a device")},
        {"a folder", [&] { std::filesystem::create_directory(file); }, notRegular("a folder")},
        // A list grows without bound only in its tail; the menu's entries are at its head.
        {"a file larger than 1 MB",
         [&] {
             std::ofstream(file) << "/races/b.xml\r\n" << std::string(MaxSettingsBytes + 1, 'x');
         },
         "no error", 1},
        {"a list", [&] { std::ofstream(file) << "/races/b.xml\r\n/races/a.xml\r\n"; }, "no error",
         2},
        {"no file", [] {}, "no error"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(file);
        c.plant();
        RecentFiles recent;
        recent.AddRecent("/races/kept.xml");
        const PipeReleaser release(file);
        EXPECT_EQ(ErrorOf([&] { recent.Load(file); }), c.error) << c.why;
        EXPECT_EQ(recent.Count(), c.paths) << c.why << " (a refused list is an empty one)";
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qvr
