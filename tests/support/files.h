// Files for tests: a temporary name that belongs to the running test alone (CTest runs the tests
// of one program in parallel processes), a file's whole content, and the checked-in examples.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

inline std::string TempPath(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "qvr_" + info->test_suite_name() + "_" + info->name() + "_" +
           std::to_string(getpid()) + "_" + name;
}

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

#ifdef QVR_EXAMPLES
namespace qvr::testing {

// The text of a file of examples/ (one certificate record or line), without its final line
// break.
inline std::string Example(const std::string& name) {
    std::string text = Slurp(std::string(QVR_EXAMPLES) + "/" + name);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    EXPECT_FALSE(text.empty()) << "examples/" << name;
    return text;
}

}  // namespace qvr::testing
#endif

// While it lives, files written beyond a size fail with EFBIG, even for root: a disk that fills
// up in the middle of a save. The limit's signal is ignored, so the write reports the error.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

// While it lives, a reader that waits on the pipe at `path` (a program that opens it without
// care) is let go after a second: a writer comes and goes, and the reader sees an empty file.
// A test of such a program then fails instead of hanging.
class PipeReleaser {
public:
    explicit PipeReleaser(std::string path) : path_(std::move(path)) {
        thread_ = std::thread([this] {
            for (int i = 0; !done_; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                struct stat st {};
                if (i > 100 && lstat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
                    close(open(path_.c_str(), O_WRONLY | O_NONBLOCK));
                }
            }
        });
    }
    ~PipeReleaser() {
        done_ = true;
        thread_.join();
    }
    PipeReleaser(const PipeReleaser&) = delete;
    PipeReleaser& operator=(const PipeReleaser&) = delete;

private:
    std::string path_;
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

// A file holding `text` that starts to grow the moment a reader opens it, a megabyte at a time
// up to a gigabyte (sparse: nothing on the disk): a log that never stops. A reader that follows
// the growth reads far more than `text`.
class GrowingFile {
public:
    GrowingFile(std::string path, const std::string& text) : path_(std::move(path)) {
        std::ofstream(path_, std::ios::binary) << text;
        watch_ = inotify_init1(IN_CLOEXEC);
        EXPECT_GE(inotify_add_watch(watch_, path_.c_str(), IN_OPEN), 0);
        grower_ = std::thread([this, size = static_cast<off_t>(text.size())]() mutable {
            char event[sizeof(inotify_event) + 256];
            if (read(watch_, event, sizeof event) <= 0) return;
            const int fd = open(path_.c_str(), O_WRONLY);
            const std::string blanks(1024 * 1024, ' ');
            while (!done_ && size < (off_t{1} << 30) &&
                   pwrite(fd, blanks.data(), 4096, size) == 4096) {
                size += static_cast<off_t>(blanks.size());
                if (ftruncate(fd, size) != 0) break;
            }
            close(fd);
        });
    }
    ~GrowingFile() {
        done_ = true;
        close(open(path_.c_str(), O_RDONLY));  // wakes a grower whose file was never opened
        grower_.join();
        close(watch_);
        std::remove(path_.c_str());
    }
    GrowingFile(const GrowingFile&) = delete;
    GrowingFile& operator=(const GrowingFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int watch_ = -1;
    std::atomic<bool> done_ = false;
    std::thread grower_;
};
