#include "engine/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/errors.h"
#include "engine/input_file.h"

namespace qvr {
namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
    throw Exception("Cannot read \"" + path + "\": " + why);
}

}  // namespace

std::optional<std::string> ReadSettingsFile(const std::string& path, size_t limitBytes) {
    // Not blocking: opening a pipe for reading would wait for a writer that never comes.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A name below a plain file is as missing as one that does not exist.
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return std::nullopt;
    if (fd < 0) Refuse(path, std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0) Refuse(path, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) Refuse(path, "not a regular file");
    const std::string tooLarge = "larger than " + SizeText(limitBytes);
    if (static_cast<size_t>(st.st_size) > limitBytes) Refuse(path, tooLarge);
    // A file that grows while it is read is measured by what was read.
    std::string bytes;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Refuse(path, std::strerror(errno));
        if (n == 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
        if (bytes.size() > limitBytes) Refuse(path, tooLarge);
    }
    return bytes;
}

}  // namespace qvr
