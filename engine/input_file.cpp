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

bool IsJsonText(const std::string& bytes) {
    const size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    return bytes.size() > start && bytes[start] == '{';
}

}  // namespace

std::string SizeText(size_t bytes) {
    constexpr size_t MB = 1024 * 1024;
    return bytes % MB == 0 ? std::to_string(bytes / MB) + " MB" : std::to_string(bytes) + " bytes";
}

std::string ReadInputFile(const std::string& path, InputKind kind, size_t limitBytes) {
    // Look before opening: opening a device may already do something.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        throw Exception("Cannot open file \"" + path + "\": " + std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) Refuse(path, "a folder, not a file");
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) Refuse(path, "a device, not a file");
    const Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) throw Exception("Cannot open file \"" + path + "\": " + std::strerror(errno));

    std::string bytes;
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
        // A regular file in one piece (one more byte shows that it has not grown).
        bytes.resize(before + (before == 0 && regular ? size + 1 : kChunk));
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
        if (kind == InputKind::Record && bytes.size() > limitBytes) {
            Refuse(path, "a certificate record larger than " + SizeText(limitBytes));
        }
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
            if (bytes.size() - lineStart > limitBytes) {
                Refuse(path,
                       "line " + std::to_string(lines) + " is longer than " + SizeText(limitBytes));
            }
        }
        if (n == 0) break;
    }
    return bytes;
}

}  // namespace qvr
