// `qvr` hands the commands that need Qt or libcurl over to the helper programs built beside it.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "cli/commands.h"
#include "engine/errors.h"

namespace qvr::cli {

int HandOver(const std::string& name, const std::vector<std::string>& args, std::istream&,
             std::ostream& out) {
    const char* helper = name == "plot" ? "qvr-plot" : "qvr-online";
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw Exception(std::string("Cannot find the program ") + helper + ": " + error.message());
    const std::string path = (self.parent_path() / helper).string();
    std::vector<std::string> texts = {path, name};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    // The helper writes to the same terminal or file: what was said so far goes first.
    out.flush();
    std::cout.flush();
    std::cerr.flush();
    execv(path.c_str(), argv.data());
    throw Exception("Cannot start \"" + path + "\": " + std::strerror(errno));
}

}  // namespace qvr::cli
