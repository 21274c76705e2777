#include "app/logic/recent_files.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/atomic_file.h"
#include "engine/settings_file.h"
#include "engine/utf8.h"
#include "sources/encoding.h"

namespace qvr {
namespace fs = std::filesystem;

namespace {

std::string DecodeRecentText(std::string bytes) {
    const bool mark = bytes.rfind("\xEF\xBB\xBF", 0) == 0 || bytes.rfind("\xFF\xFE", 0) == 0 ||
                      bytes.rfind("\xFE\xFF", 0) == 0;
    if (!mark && DecodeUtf8(bytes)) return bytes;
    return DecodeText(std::move(bytes), TextEncoding::Auto);
}

// Lines ended by CR LF, LF or CR; a last line without an end counts, an end at the very end adds
// no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

fs::path Normal(const std::string& path) {
    std::error_code error;
    fs::path p = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? fs::path(path).lexically_normal() : p;
}

}  // namespace

void RecentFiles::AddRecent(const std::string& path) {
    const auto same = std::find_if(FPaths.begin(), FPaths.end(),
                                   [&](const std::string& p) { return SameFilePath(p, path); });
    if (same != FPaths.end()) {
        std::rotate(FPaths.begin(), same, same + 1);
        return;
    }
    while (FPaths.size() >= MaxRecent) FPaths.pop_back();
    FPaths.insert(FPaths.begin(), path);
}

std::string RecentFiles::Key(size_t position) {
    if (position <= 8) return std::to_string(position + 1);
    return std::string(1, static_cast<char>('a' + position));
}

std::string RecentFiles::Caption(size_t position) const {
    std::string caption = "&" + Key(position) + " ";
    for (char c : FPaths.at(position)) {
        caption += c;
        if (c == '&') caption += '&';
    }
    return caption;
}

void RecentFiles::Load(const std::string& fileName) {
    FPaths.clear();
    const auto bytes = ReadSettingsFile(fileName);
    if (!bytes) return;
    const std::vector<std::string> lines = SplitLines(DecodeRecentText(*bytes));
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) AddRecent(*line);
}

void RecentFiles::Save(const std::string& fileName) const {
    std::string text;
    for (const std::string& path : FPaths) text += path + "\r\n";
    const fs::path folder = fs::path(fileName).parent_path();
    std::error_code error;
    if (!folder.empty()) fs::create_directories(folder, error);
    WriteFileAtomically(fileName, text);
}

bool SameFilePath(const std::string& a, const std::string& b) {
    if (a == b) return true;
    if (a.empty() || b.empty()) return false;
    return Normal(a) == Normal(b);
}

std::string RecentFileName(const std::string& programPath, bool programFolderWritable,
                           const std::string& xdgStateHome, const std::string& home) {
    const fs::path program(programPath);
    const std::string name = program.stem().string() + "_recent.txt";
    if (programFolderWritable) return (program.parent_path() / name).string();
    const fs::path state = !xdgStateHome.empty() && fs::path(xdgStateHome).is_absolute()
                               ? fs::path(xdgStateHome)
                               : fs::path(home) / ".local" / "state";
    return (state / "qvr-tester" / name).string();
}

std::string RecentFileName(const std::string& programPath) {
    const fs::path folder = fs::absolute(programPath).parent_path();
    const bool writable = access(folder.c_str(), W_OK) == 0;
    const char* xdg = std::getenv("XDG_STATE_HOME");
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    if (home.empty()) {
        if (const passwd* user = getpwuid(getuid())) home = user->pw_dir;
    }
    return RecentFileName(programPath, writable, xdg ? xdg : "", home);
}

}  // namespace qvr
