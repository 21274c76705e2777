#include "engine/atomic_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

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

    // A folder stands at the target.
    const std::string folder = dir + "/folder.xml";
    mkdir(folder.c_str(), 0700);
    WriteFileAtomically(folder + "/kept", "kept");
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(folder, "new"); }),
              "Exception: Cannot write \"" + folder + "\": a folder, not a regular file");
    EXPECT_EQ(Slurp(folder + "/kept"), "kept");
    EXPECT_EQ(FilesIn(dir), 2) << "no temporary file left behind";

    std::filesystem::remove_all(dir);
}

TEST(WriteFileAtomically, FailureSaysWhichFile) {
    EXPECT_EQ(ErrorOf([] { WriteFileAtomically("/nonexistent/folder/race.xml", "x"); }),
              "Exception: Cannot write \"/nonexistent/folder/race.xml\": cannot create a temporary "
              "file: No such file or directory");
}

// A folder of the test's own, removed with everything in it.
class Folder {
public:
    Folder() {
        char templ[] = "/tmp/qvr_atomic_XXXXXX";
        path_ = mkdtemp(templ);
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

    // The names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

bool IsLink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
}

// A process id that no process has: a child that has ended and been reaped.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// What stands under the name that is saved to: the save goes to the file a link points to and
// never replaces anything but a regular file.
TEST(WriteFileAtomically, WhatStandsUnderTheName) {
    const bool root = geteuid() == 0;
    const struct {
        const char* why;
        // Makes what stands in the folder and returns the name the save is given.
        std::function<std::string(const Folder&)> setup;
        std::string error;  // "" when the save succeeds; "%s" stands for the name
        // Checks the folder after the save.
        std::function<void(const Folder&)> check;
    } cases[] = {
        {"a link to a file: the file is written and the link stays",
         [](const Folder& f) {
             std::ofstream(f / "real.xml") << "old";
             symlink("real.xml", (f / "race.xml").c_str());
             return f / "race.xml";
         },
         "",
         [](const Folder& f) {
             EXPECT_TRUE(IsLink(f / "race.xml"));
             EXPECT_EQ(Slurp(f / "real.xml"), "new");
             EXPECT_EQ(f.Names(), (std::vector<std::string>{"race.xml", "real.xml"}));
         }},
        {"a chain of links into another folder, one relative, one absolute",
         [](const Folder& f) {
             mkdir((f / "sub").c_str(), 0700);
             std::ofstream(f / "sub/real.xml") << "old";
             symlink((f / "sub/real.xml").c_str(), (f / "sub/middle.xml").c_str());
             symlink("sub/middle.xml", (f / "race.xml").c_str());
             return f / "race.xml";
         },
         "",
         [](const Folder& f) {
             EXPECT_TRUE(IsLink(f / "race.xml"));
             EXPECT_TRUE(IsLink(f / "sub/middle.xml"));
             EXPECT_EQ(Slurp(f / "sub/real.xml"), "new");
         }},
        {"a chain of relative links: the second is read from the folder it stands in",
         [](const Folder& f) {
             mkdir((f / "sub").c_str(), 0700);
             std::ofstream(f / "sub/real.xml") << "old";
             symlink("real.xml", (f / "sub/link.xml").c_str());
             symlink("sub/link.xml", (f / "race.xml").c_str());
             return f / "race.xml";
         },
         "",
         [](const Folder& f) {
             EXPECT_EQ(Slurp(f / "sub/real.xml"), "new");
             EXPECT_TRUE(IsLink(f / "sub/link.xml"));
             EXPECT_EQ(f.Names(), (std::vector<std::string>{"race.xml", "sub"}))
                 << "nothing new beside the race";
         }},
        {"a link to a name not yet taken: the file is made where the link points",
         [](const Folder& f) {
             symlink("real.xml", (f / "race.xml").c_str());
             return f / "race.xml";
         },
         "",
         [](const Folder& f) {
             EXPECT_TRUE(IsLink(f / "race.xml"));
             EXPECT_EQ(Slurp(f / "real.xml"), "new");
         }},
        {"a link that points to itself",
         [](const Folder& f) {
             symlink("race.xml", (f / "race.xml").c_str());
             return f / "race.xml";
         },
         "cannot follow the link: Too many levels of symbolic links",
         [](const Folder& f) { EXPECT_TRUE(IsLink(f / "race.xml")); }},
        {"a pipe",
         [](const Folder& f) {
             mkfifo((f / "race.xml").c_str(), 0600);
             return f / "race.xml";
         },
         "a pipe, not a regular file",
         [](const Folder& f) {
             EXPECT_TRUE(S_ISFIFO(StatOf(f / "race.xml").st_mode));
             EXPECT_EQ(f.Names(), std::vector<std::string>{"race.xml"});
         }},
        {"a link to a folder",
         [](const Folder& f) {
             mkdir((f / "folder").c_str(), 0700);
             symlink("folder", (f / "race.xml").c_str());
             return f / "race.xml";
         },
         "a folder, not a regular file",
         [](const Folder& f) {
             EXPECT_TRUE(IsLink(f / "race.xml"));
             EXPECT_TRUE(S_ISDIR(StatOf(f / "folder").st_mode));
         }},
        // Only root may make a device node (here with the always-full device's numbers), and
        // only root could replace one; anyone else is given a link to the null device, which
        // they could not replace either, so a fault shows without harm.
        {"a device",
         [root](const Folder& f) {
             if (root) {
                 EXPECT_EQ(mknod((f / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
             } else {
                 symlink("/dev/null", (f / "full").c_str());
             }
             return f / "full";
         },
         "a device, not a regular file",
         [](const Folder& f) {
             EXPECT_TRUE(S_ISCHR(StatOf(f / "full").st_mode));
             EXPECT_EQ(f.Names(), std::vector<std::string>{"full"});
         }},
        {"a file of another owner with its own permissions: both are kept (the owner by root)",
         [root](const Folder& f) {
             std::ofstream(f / "race.xml") << "old";
             chmod((f / "race.xml").c_str(), 0604);
             if (root) {
                 EXPECT_EQ(chown((f / "race.xml").c_str(), 4321, 4322), 0);
             }
             return f / "race.xml";
         },
         "",
         [root](const Folder& f) {
             const struct stat st = StatOf(f / "race.xml");
             EXPECT_EQ(st.st_mode & 07777, 0604u);
             if (root) {
                 EXPECT_EQ(st.st_uid, 4321u);
                 EXPECT_EQ(st.st_gid, 4322u);
             }
             EXPECT_EQ(Slurp(f / "race.xml"), "new");
         }},
        {"set-id and sticky bits are kept",
         [](const Folder& f) {
             std::ofstream(f / "race.xml") << "old";
             EXPECT_EQ(chmod((f / "race.xml").c_str(), 03664), 0);
             return f / "race.xml";
         },
         "",
         [](const Folder& f) {
             EXPECT_EQ(StatOf(f / "race.xml").st_mode & 07777, 03664u);
             EXPECT_EQ(Slurp(f / "race.xml"), "new");
         }},
        {"temporaries of saves that were killed are removed; one of a running save stays",
         [](const Folder& f) {
             std::ofstream(f / "race.xml") << "old";
             const std::string dead = std::to_string(EndedProcess());
             std::ofstream(f / ("race.xml.qvr-save-" + dead + "-Ab12Cd")) << "half";
             std::ofstream(f / ("race.xml.qvr-save-" + dead + "-Xy34Zw")) << "half";
             // Process 1 is always running.
             std::ofstream(f / "race.xml.qvr-save-1-Qr56St") << "busy";
             // Another file's temporary is that file's business.
             std::ofstream(f / ("boats.xml.qvr-save-" + dead + "-Ab12Cd")) << "half";
             return f / "race.xml";
         },
         "",
         [](const Folder& f) {
             const std::vector<std::string> names = f.Names();
             ASSERT_EQ(names.size(), 3u);
             EXPECT_EQ(names[0].rfind("boats.xml.qvr-save-", 0), 0u);
             EXPECT_EQ(names[1], "race.xml");
             EXPECT_EQ(names[2], "race.xml.qvr-save-1-Qr56St");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Folder folder;
        const std::string name = c.setup(folder);
        const std::string error = ErrorOf([&] { WriteFileAtomically(name, "new"); });
        EXPECT_EQ(error, c.error.empty() ? "no error"
                                         : "Exception: Cannot write \"" + name + "\": " + c.error);
        c.check(folder);
    }
}

// A save killed half-way (here by the file-size signal, which ends the process) leaves its
// temporary file under a name that says what it is; the next save of the file removes it.
TEST(WriteFileAtomically, KilledSaveLeavesARecognisableTemporary) {
    const Folder folder;
    const std::string path = folder / "race.xml";
    WriteFileAtomically(path, "scored yesterday");
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        rlimit small{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &small);
        WriteFileAtomically(path, std::string(5000, 'x'));
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was killed";
    std::vector<std::string> names = folder.Names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].rfind("race.xml.qvr-save-" + std::to_string(child) + "-", 0), 0u)
        << names[1];
    EXPECT_EQ(Slurp(path), "scored yesterday");

    WriteFileAtomically(path, "scored today");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"race.xml"});
    EXPECT_EQ(Slurp(path), "scored today");
}

// A link in a shared sticky folder (the temporary folder every user writes) is followed only
// where the system itself would follow it: when it belongs to us or to the folder's owner. A
// link planted there by someone else must not redirect a save. Giving links and folders away
// needs root, as CI runs the tests.
TEST(WriteFileAtomically, LinksPlantedInASharedFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    constexpr uid_t kOther = 4321, kFolderOwner = 4322;
    const uid_t us = geteuid();
    const struct {
        const char* why;
        mode_t folderMode;
        uid_t folderOwner, linkOwner;
        bool refused;
    } cases[] = {
        {"another user's link in a sticky folder everyone writes", 01777, kFolderOwner, kOther,
         true},
        {"another user's link in our own sticky shared folder", 01777, us, kOther, true},
        {"the folder owner's link", 01777, kFolderOwner, kFolderOwner, false},
        {"our own link", 01777, kFolderOwner, us, false},
        {"a shared folder without the sticky bit", 00777, kFolderOwner, kOther, false},
        {"a sticky folder only its owner writes", 01755, kFolderOwner, kOther, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Folder folder;
        const std::string target = folder / "race.xml";
        std::ofstream(target) << "old";
        const std::string shared = folder / "shared";
        mkdir(shared.c_str(), 0700);
        const std::string link = shared + "/race.xml";
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        ASSERT_EQ(chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);

        const std::string error = ErrorOf([&] { WriteFileAtomically(link, "new"); });
        if (c.refused) {
            EXPECT_EQ(error, "Exception: Cannot write \"" + link + "\": \"" + link +
                                 "\" is a link that another user (4321) placed in the shared "
                                 "folder \"" + shared +
                                 "\"; such links are not followed, as the system does not "
                                 "follow them");
            EXPECT_EQ(Slurp(target), "old");
        } else {
            EXPECT_EQ(error, "no error");
            EXPECT_EQ(Slurp(target), "new");
        }
        EXPECT_TRUE(IsLink(link));
    }
}

// A file the user may not write is refused as a shell's ">" refuses it, although the folder would
// allow the rename. Root may write anything, but not a file that nobody has the right to write.
TEST(WriteFileAtomically, ReadOnlyFileIsRefused) {
    const struct {
        mode_t mode;
        bool refused;
    } cases[] = {
        {0444, true}, {0400, true}, {0555, true}, {0644, false}, {0600, false}, {0200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const Folder folder;
        const std::string path = folder / "race.xml";
        std::ofstream(path) << "old";
        chmod(path.c_str(), c.mode);
        const std::string error = ErrorOf([&] { WriteFileAtomically(path, "new"); });
        chmod(path.c_str(), 0600);
        EXPECT_EQ(error, c.refused ? "Exception: \"" + path + "\" is read-only" : "no error");
        EXPECT_EQ(Slurp(path), c.refused ? "old" : "new");
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"race.xml"});
    }

    // Through a link, the file it points to decides; the message names the link.
    const Folder folder;
    std::ofstream(folder / "real.xml") << "old";
    chmod((folder / "real.xml").c_str(), 0444);
    symlink("real.xml", (folder / "race.xml").c_str());
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(folder / "race.xml", "new"); }),
              "Exception: \"" + (folder / "race.xml") + "\" is read-only");
}

}  // namespace
}  // namespace qvr
