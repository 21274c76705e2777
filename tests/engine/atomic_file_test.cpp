#include "engine/atomic_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/errors.h"
#include "tests/support/files.h"

namespace qvr {
namespace {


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

TEST(WriteFileAtomically, FailureSaysWhichFile) {
    try {
        WriteFileAtomically("/nonexistent/folder/race.xml", "x");
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().rfind("Cannot write \"/nonexistent/folder/race.xml\"", 0), 0u)
            << e.Message();
    }
}

}  // namespace
}  // namespace qvr
