#include "app/logic/recent_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "engine/atomic_file.h"
#include "engine/errors.h"
#include "engine/input_file.h"
#include "engine/utf8.h"
#include "sources/encoding.h"

namespace qvr {
namespace fs = std::filesystem;

namespace {

// Enough for twenty paths of usual length; the read doubles from there while entries are missing,
// up to twenty paths of the longest a system allows and room for repeated lines.
constexpr size_t kFirstReadBytes = 8 * 1024;
constexpr size_t kListHeadBytes = 256 * 1024;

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

// The list file, open for reading; -1 when there is none (or no folder for it), which is an empty
// list as ever. Only a regular file is read: a pipe planted under the list's name would hold the
// window up until someone writes to it, a device would be read without end.
int OpenList(const std::string& fileName) {
    const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        throw Exception("Cannot read the list of recent files \"" + fileName + "\": " +
                        FileKindText(st.st_mode) + ", not a regular file");
    }
    return fd;
}

// Reads on until `bytes` holds `size` bytes; false when the file ended first.
bool ReadUpTo(int fd, std::string& bytes, size_t size) {
    size_t got = bytes.size();
    bytes.resize(size);
    while (got < size) {
        const ssize_t n = read(fd, bytes.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return got == size;
}

// The entries of the list's first bytes, top first, repeated lines folded into the first, at
// most `max`. Lines are compared as written, so that no file is looked at for any of them. A
// line cut by the end of what was read is not a path; nor is half a character, which would make
// the text read as another encoding.
std::vector<std::string> EntriesOf(std::string bytes, bool whole, size_t max) {
    const bool utf16 = bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0;
    if (!whole && utf16) bytes.resize(bytes.size() / 2 * 2);
    if (!whole && !utf16) bytes.resize(bytes.find_last_of("\r\n") + 1);
    std::vector<std::string> lines = SplitLines(DecodeRecentText(std::move(bytes)));
    if (!whole && utf16 && !lines.empty()) lines.pop_back();
    std::vector<std::string> entries;
    for (std::string& line : lines) {
        if (entries.size() == max) break;
        if (std::find(entries.begin(), entries.end(), line) == entries.end()) {
            entries.push_back(std::move(line));
        }
    }
    return entries;
}

fs::path Normal(const std::string& path) {
    std::error_code error;
    fs::path p = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? fs::path(path).lexically_normal() : p;
}

}  // namespace

std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    std::error_code error;
    const fs::path folder = fs::current_path(error);
    if (error) return path;
    // "." steps say nothing; ".." ones stay, as a link before them decides where they lead.
    fs::path absolute = folder;
    for (const fs::path& part : fs::path(path)) {
        if (part != "." && !part.empty()) absolute /= part;
    }
    return absolute.string();
}

void RecentFiles::AddRecent(const std::string& given) {
    const std::string path = AbsolutePath(given);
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
    const int fd = OpenList(fileName);
    if (fd < 0) return;
    // The first lines are the most recent: read top-down (the first of equal lines stays, as
    // taking them bottom-up with AddRecent would leave it) only as far as the menu shows them,
    // however long the list has grown.
    std::string bytes;
    for (size_t size = kFirstReadBytes;; size *= 2) {
        const bool whole = !ReadUpTo(fd, bytes, size);
        FPaths = EntriesOf(bytes, whole, MaxRecent);
        if (whole || FPaths.size() == MaxRecent || size >= kListHeadBytes) break;
    }
    close(fd);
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
