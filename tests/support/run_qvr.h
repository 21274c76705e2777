// Runs a qvr command line in the test process and keeps what it printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"

struct QvrResult {
    int status;
    std::string out, err;
};

inline QvrResult RunQvr(const std::vector<std::string>& argv, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = qvr::cli::Run(argv, in, out, err);
    return {status, out.str(), err.str()};
}
