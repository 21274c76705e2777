/*
 * Reads user-named input into memory, checking limits while reading, and words sizes and file
 * types for the messages. ReadInputFile inspects the path with stat before opening it. It reads a
 * regular file up to its size at opening and a pipe in 1 MiB pieces, raising the general error
 * once a limit is passed. RequireRegularFile only inspects, and SizeText and FileKindText build
 * the wording.
 */
#include "engine/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/errors.h"

namespace qvr {
namespace {

constexpr size_t kChunk = 1 << 20;

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
    throw Exception("Cannot read \"" + path + "\": " + why);
}

// Closes the descriptor however the read ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

// True when the first character, after the literal's three bytes if the text opens with them, is
// an opening brace; an empty text is not JSON.
bool IsJsonText(const std::string& bytes) {
    const size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    return bytes.size() > start && bytes[start] == '{';
}

}  // namespace

std::string SizeText(size_t bytes) {
    constexpr size_t MB = 1024 * 1024, GB = 1024 * MB;
    // 64 MiB gives "64 MB", 2 GiB "2 GB", 1500 "1500 bytes"; zero reads "0 MB".
    if (bytes >= GB && bytes % GB == 0) return std::to_string(bytes / GB) + " GB";
    return bytes % MB == 0 ? std::to_string(bytes / MB) + " MB" : std::to_string(bytes) + " bytes";
}

const char* FileKindText(unsigned mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISREG(mode)) return "a regular file";
    return "something else";
}

void RequireRegularFile(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        throw Exception("Cannot open file \"" + path + "\": " + std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode)) {
        throw Exception("Cannot open \"" + path + "\": " + FileKindText(st.st_mode) +
                        ", not a regular file");
    }
}

std::string ReadInputFile(const std::string& path, InputKind kind, size_t limitBytes,
                          size_t totalLimitBytes) {
    // Look before opening: opening a device may already do something.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        throw Exception("Cannot open file \"" + path + "\": " + std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) Refuse(path, "a folder, not a file");
    // Anything neither regular nor a pipe, sockets included, is refused here with the device
    // wording.
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) Refuse(path, "a device, not a file");
    const Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) throw Exception("Cannot open file \"" + path + "\": " + std::strerror(errno));

    std::string bytes;
    // The size when opened: what is written to the file after that is not read.
    if (fstat(file.fd, &st) != 0) Refuse(path, std::strerror(errno));
    const bool regular = S_ISREG(st.st_mode);
    const size_t size = regular ? static_cast<size_t>(st.st_size) : 0;
    if (kind == InputKind::Record && size > limitBytes) {
        Refuse(path, "a certificate record larger than " + SizeText(limitBytes));
    }
    // Lines are measured only where one could be too long and the text is not JSON.
    bool measureLines = kind == InputKind::Collection && (!regular || size > limitBytes);
    size_t lineStart = 0, lines = 1, scanned = 0;
    for (;;) {
        const size_t before = bytes.size();
        if (regular && before == size) break;
        // A regular file in one piece, up to its size.
        bytes.resize(before + (regular ? size - before : kChunk));
        const ssize_t n = read(file.fd, bytes.data() + before, bytes.size() - before);
        if (n < 0 && errno == EINTR) {
            bytes.resize(before);
            continue;
        }
        if (n < 0) {
            const int err = errno;
            Refuse(path, std::strerror(err));
        }
        bytes.resize(before + static_cast<size_t>(n));
        // Pipes are checked after each piece, so reading stops at most one piece past the limit.
        if (!regular && bytes.size() > totalLimitBytes) {
            Refuse(path, "the input is larger than " + SizeText(totalLimitBytes));
        }
        if (kind == InputKind::Record && bytes.size() > limitBytes) {
            Refuse(path, "a certificate record larger than " + SizeText(limitBytes));
        }
        // Decided on the first piece only; later pieces never switch measuring off.
        if (measureLines && scanned == 0 && !bytes.empty() && IsJsonText(bytes)) {
            measureLines = false;
        }
        if (measureLines) {
            for (; scanned < bytes.size(); ++scanned) {
                const char c = bytes[scanned];
                if (c != '\n' && c != '\r') continue;
                // CR LF ends one line, not two.
                if (c == '\n' && scanned > 0 && bytes[scanned - 1] == '\r' &&
                    lineStart == scanned) {
                    lineStart = scanned + 1;
                    continue;
                }
                ++lines;
                lineStart = scanned + 1;
            }
            // Only the line still open is measured, after each piece: once its bytes so far pass
            // the limit, the file is refused without reading on.
            if (bytes.size() - lineStart > limitBytes) {
                Refuse(path,
                       "line " + std::to_string(lines) + " is longer than " + SizeText(limitBytes));
            }
        }
        // End of input for a pipe, or for a regular file that shrank after it was opened.
        if (n == 0) break;
    }
    return bytes;
}

}  // namespace qvr
