#include "engine/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/errors.h"
#include "engine/input_file.h"

namespace qvr {

namespace {

// Links are followed at most this often, as the system itself does.
constexpr int kMaxLinks = 40;

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw Exception("Cannot write \"" + path + "\": " + what);
}

[[noreturn]] void Fail(const std::string& path, const char* what, int err) {
    Fail(path, std::string(what) + ": " + std::strerror(err));
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The system refuses to follow a link that lies in a sticky folder everyone may write (the
// shared temporary folder) unless the link belongs to the one following it or to the folder's
// owner: another user could have planted it there to redirect our write. A save must not follow
// where an ordinary open would not.
void RefusePlantedLink(const std::string& path, const std::string& link, const struct stat& st) {
    const std::string folder = FolderOf(link);
    struct stat dir {};
    if (stat(folder.c_str(), &dir) != 0) return;
    const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    if (!shared || st.st_uid == dir.st_uid || st.st_uid == geteuid()) return;
    Fail(path, "\"" + link + "\" is a link that another user (" + std::to_string(st.st_uid) +
                   ") placed in the shared folder \"" + folder +
                   "\"; such links are not followed, as the system does not follow them");
}

// The file a name stands for: a symbolic link, link by link, to what it points to (which need
// not exist yet).
std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        RefusePlantedLink(path, current, st);
        std::vector<char> target(4096);
        const ssize_t n = readlink(current.c_str(), target.data(), target.size());
        if (n <= 0) Fail(path, "cannot read the link", n < 0 ? errno : ENOENT);
        const std::string to(target.data(), static_cast<size_t>(n));
        current = to.front() == '/' ? to : FolderOf(current) + "/" + to;
    }
    Fail(path, "cannot follow the link", ELOOP);
}

// Temporary files of this file that saves killed on the way left behind: those of processes
// that are gone. A running save (in this or another process) keeps its own.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        const std::string_view rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string_view::npos || dash > 9) continue;
        pid_t pid = 0;
        bool digits = true;
        for (char c : rest.substr(0, dash)) {
            digits = digits && c >= '0' && c <= '9';
            pid = pid * 10 + (c - '0');
        }
        if (!digits || pid == getpid()) continue;
        if (kill(pid, 0) != 0 && errno == ESRCH) {
            unlink((folder + "/" + std::string(name)).c_str());
        }
    }
    closedir(dir);
}

// Whether a shell's ">" would be allowed to write the file. The rename that replaces it needs
// only the folder's permission, so the file's own is asked here. Root passes every permission
// check; for root a file is read-only when nobody has the right to write it, as root's execute
// permission needs someone's execute bit.
bool MayWrite(const std::string& file, const struct stat& st) {
    if (geteuid() == 0) return (st.st_mode & 0222) != 0;
    return faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
}

void Write(const std::string& path, std::string_view content, const mode_t* forcedMode) {
    const std::string target = FollowLinks(path);
    struct stat st {};
    const bool replacing = stat(target.c_str(), &st) == 0;
    if (replacing && !S_ISREG(st.st_mode)) {
        Fail(path, std::string(FileKindText(st.st_mode)) + ", not a regular file");
    }
    if (replacing && !MayWrite(target, st)) throw Exception("\"" + path + "\" is read-only");

    const std::string folder = FolderOf(target);
    // The target's name, cut so that the temporary's name stays within the system's limit.
    const std::string prefix = NameOf(target).substr(0, 200) + TemporaryMarker;
    RemoveStaleTemporaries(folder, prefix);
    std::string templ = folder + "/" + prefix + std::to_string(getpid()) + "-XXXXXX";
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) Fail(path, "cannot create a temporary file", errno);
    const std::string tempPath(name.data());
    auto abandon = [&](const char* what) {
        const int err = errno;
        close(fd);
        unlink(tempPath.c_str());
        Fail(path, what, err);
    };
    // Keep the owner and permissions of the file being replaced (the owner first: a change of
    // owner may clear permission bits); a new file gets the usual permissions.
    if (replacing && fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Not allowed to give the file away: keep at least its group, where we belong to it.
        [[maybe_unused]] const int ignored = fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    }
    const mode_t mode = forcedMode  ? *forcedMode
                        : replacing ? (st.st_mode & 07777)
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
        Fail(path, "close failed", err);
    }
    if (rename(tempPath.c_str(), target.c_str()) != 0) {
        const int err = errno;
        unlink(tempPath.c_str());
        Fail(path, "rename failed", err);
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
