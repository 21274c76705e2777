// Files for tests: a temporary name that belongs to the running test alone (CTest runs the tests
// of one program in parallel processes), a file's whole content, and the checked-in examples.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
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
