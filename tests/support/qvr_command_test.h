// The fixture of the qvr command tests: a folder of the test's own (CTest runs tests in parallel
// processes), removed with everything in it afterwards, and a runner that keeps what the last
// command printed. Listing the folder shows whether a failed write left a temporary file behind.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_qvr.h"

class QvrCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = ::testing::TempDir() + "qvr_cli_XXXXXX";
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // Writes a file of the test's folder and returns its path.
    std::string Write(const std::string& name, const std::string& content) {
        std::ofstream(Path(name), std::ios::binary) << content;
        return Path(name);
    }

    // The names in the test's folder, sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs a qvr command line; out_ and err_ keep what it printed.
    int Run(const std::vector<std::string>& argv, const std::string& input = "") {
        const QvrResult r = RunQvr(argv, input);
        out_ = r.out;
        err_ = r.err;
        return r.status;
    }

    std::string dir_, out_, err_;
};
