#include "engine/input_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include "tests/support/error_of.h"
#include "tests/support/files.h"

namespace qvr {
namespace {

using testing::ErrorOf;

// A pipe whose writer never stops (as `yes` does) until the reader goes away.
class EndlessPipe {
public:
    EndlessPipe(const std::string& path, std::string line) : path_(path) {
        std::signal(SIGPIPE, SIG_IGN);
        mkfifo(path.c_str(), 0600);
        writer_ = std::thread([path, line = std::move(line)] {
            const int fd = open(path.c_str(), O_WRONLY);
            std::string piece;
            while (piece.size() < 65536) piece += line;
            while (fd >= 0 && write(fd, piece.data(), piece.size()) > 0) {
            }
            close(fd);
        });
    }
    ~EndlessPipe() {
        writer_.join();
        std::remove(path_.c_str());
    }

private:
    std::string path_;
    std::thread writer_;
};

// Input through a pipe is bounded in all, whatever its kind: an endless writer ends in a clear
// error instead of filling the memory.
TEST(ReadInputFile, APipeThatNeverEndsIsRefusedPastTheLimit) {
    constexpr size_t kLimit = 1024 * 1024;
    const struct {
        InputKind kind;
        const char* line;
    } cases[] = {
        {InputKind::Collection, "HEADER 2024 legacy line of a certificate\n"},
        {InputKind::Collection, "{\"rms\":[{\"SailNo\":\"GER 1\"},\n"},
        {InputKind::Document, "<x/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string path = TempPath("endless.pipe");
        const EndlessPipe pipe(path, c.line);
        EXPECT_EQ(ErrorOf([&] { ReadInputFile(path, c.kind, MaxRecordBytes, kLimit); }),
                  "Exception: Cannot read \"" + path + "\": the input is larger than 1 MB");
    }
    EXPECT_EQ(SizeText(MaxInputBytes), "2 GB");
}

// A regular file is read up to the size it had when it was opened: one that keeps growing (here
// by a writer that starts the moment the file is opened) is not followed.
TEST(ReadInputFile, AGrowingFileIsReadUpToItsSizeWhenOpened) {
    const std::string text = "header\nline 1\nline 2\n";
    const GrowingFile file(TempPath("growing.rms"), text);
    std::string read;
    const std::string error =
        ErrorOf([&] { read = ReadInputFile(file.Path(), InputKind::Collection); });
    EXPECT_EQ(error, "no error");
    EXPECT_LT(read.size(), 64u * 1024 * 1024) << "the growth was not followed";
    EXPECT_EQ(read.substr(0, text.size()), text);
}

// The windows open only regular files: a pipe would freeze them in open() waiting for a writer.
TEST(RequireRegularFile, OnlyRegularFilesPass) {
    const std::string file = TempPath("race.xml");
    std::ofstream(file) << "<race/>";
    const std::string link = TempPath("link.xml");
    symlink(file.c_str(), link.c_str());
    const std::string pipe = TempPath("pipe.xml");
    mkfifo(pipe.c_str(), 0600);
    const std::string folder = TempPath("folder.xml");
    mkdir(folder.c_str(), 0700);
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {file, "no error"},
        {link, "no error"},
        {pipe, "Exception: Cannot open \"" + pipe + "\": a pipe, not a regular file"},
        {folder, "Exception: Cannot open \"" + folder + "\": a folder, not a regular file"},
        {"/dev/zero", "Exception: Cannot open \"/dev/zero\": a device, not a regular file"},
        {TempPath("missing.xml"), "Exception: Cannot open file \"" + TempPath("missing.xml") +
                                      "\": No such file or directory"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { RequireRegularFile(c.path); }), c.error);
    }
    for (const std::string& p : {file, link, pipe}) std::remove(p.c_str());
    rmdir(folder.c_str());
}

}  // namespace
}  // namespace qvr
