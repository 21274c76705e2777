// Files for tests: a temporary name that belongs to the running test alone (CTest runs the tests
// of one program in parallel processes), a file's whole content, and the checked-in examples.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <fstream>
#include <sstream>
#include <string>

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
