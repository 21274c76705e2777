#include "engine/atomic_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/errors.h"
#include "tests/support/error_of.h"
#include "tests/support/files.h"

namespace qvr {
namespace {

using testing::ErrorOf;

int FilesIn(const std::string& dir) {
    int n = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

TEST(WriteFileAtomically, CreatesAndReplacesKeepingPermissions) {
    char dirTemplate[] = "/tmp/qvr_atomic_XXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    const std::string path = dir + "/race.xml";
    WriteFileAtomically(path, "first");
    EXPECT_EQ(Slurp(path), "first");
    chmod(path.c_str(), 0640);
    WriteFileAtomically(path, std::string(100000, 'x'));
    EXPECT_EQ(Slurp(path).size(), 100000u);
    struct stat st {};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FilesIn(dir), 1) << "no temporary file left behind";
    std::remove(path.c_str());
    rmdir(dir.c_str());
}

TEST(WriteFileAtomically, FailureKeepsTheOldFileAndLeavesNoTemporary) {
    char dirTemplate[] = "/tmp/qvr_atomic_XXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    const std::string path = dir + "/race.xml";
    WriteFileAtomically(path, "scored yesterday");

    // A limit on file size makes the write fail once the temporary file is made and partly
    // written.
    std::string error;
    {
        const FileSizeLimit small(1000);
        error = ErrorOf([&] { WriteFileAtomically(path, std::string(5000, 'x')); });
    }
    EXPECT_EQ(error, "Exception: Cannot write \"" + path + "\": write failed: File too large");
    EXPECT_EQ(Slurp(path), "scored yesterday");
    EXPECT_EQ(FilesIn(dir), 1) << "no temporary file left behind";

    // Written in full, but a folder stands at the target and the rename fails.
    const std::string folder = dir + "/folder.xml";
    mkdir(folder.c_str(), 0700);
    WriteFileAtomically(folder + "/kept", "kept");
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(folder, "new"); }),
              "Exception: Cannot write \"" + folder + "\": rename failed: Is a directory");
    EXPECT_EQ(Slurp(folder + "/kept"), "kept");
    EXPECT_EQ(FilesIn(dir), 2) << "no temporary file left behind";

    std::filesystem::remove_all(dir);
}

TEST(WriteFileAtomically, FailureSaysWhichFile) {
    EXPECT_EQ(ErrorOf([] { WriteFileAtomically("/nonexistent/folder/race.xml", "x"); }),
              "Exception: Cannot write \"/nonexistent/folder/race.xml\": cannot create a temporary "
              "file: No such file or directory");
}

}  // namespace
}  // namespace qvr
