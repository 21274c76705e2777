#include "engine/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/errors.h"

namespace qvr {

namespace {

void Write(const std::string& path, std::string_view content, const mode_t* forcedMode) {
    std::string templ = path + ".XXXXXX";
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    auto fail = [&](const char* what, int err) {
        throw Exception("Cannot write \"" + path + "\": " + what + ": " + std::strerror(err));
    };
    if (fd < 0) fail("cannot create a temporary file", errno);
    const std::string tempPath(name.data());
    auto abandon = [&](const char* what) {
        const int err = errno;
        close(fd);
        unlink(tempPath.c_str());
        fail(what, err);
    };
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat st {};
    const mode_t mode = forcedMode ? *forcedMode
                        : stat(path.c_str(), &st) == 0
                            ? (st.st_mode & 07777)
                            : [] {
                                  const mode_t mask = umask(0);
                                  umask(mask);
                                  return static_cast<mode_t>(0666 & ~mask);
                              }();
    if (fchmod(fd, mode) != 0) abandon("cannot set permissions");
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("write failed");
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (fsync(fd) != 0) abandon("flush failed");
    if (close(fd) != 0) {
        const int err = errno;
        unlink(tempPath.c_str());
        fail("close failed", err);
    }
    if (rename(tempPath.c_str(), path.c_str()) != 0) {
        const int err = errno;
        unlink(tempPath.c_str());
        fail("rename failed", err);
    }
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view content) {
    Write(path, content, nullptr);
}

void WriteFileAtomically(const std::string& path, std::string_view content, unsigned mode) {
    const mode_t m = static_cast<mode_t>(mode);
    Write(path, content, &m);
}

}  // namespace qvr
