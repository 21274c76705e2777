// Files for tests: a temporary name that belongs to the running test alone (CTest runs the tests
// of one program in parallel processes), a file's whole content, and the checked-in examples.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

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
