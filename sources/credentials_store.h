// The credentials store: the per-user registry the online service keeps its credentials in, as a
// settings file per key under the XDG configuration folder ($XDG_CONFIG_HOME, else ~/.config):
// the key "\Software\KTR\Scorer\Nyx" is the file qvr-tester/registry/Software/KTR/Scorer/Nyx there.
// Folders are made 0700 and files 0600: the values hold credentials.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace qvr {

class RegistryKey {
public:
    // Opens a key, creating it when missing; nothing when it cannot be opened or the path is not
    // a plain key path (empty, or with "." or ".." parts), and then `reason` says why. A key's
    // file that is no regular file or is far too large is refused with its path (raised): it is
    // neither read nor replaced.
    static std::optional<RegistryKey> Open(const std::string& keyPath,
                                           std::string* reason = nullptr);

    std::optional<std::string> ReadString(const std::string& name) const;
    // Writes the key's file again (atomically) with the value set; raises on failure.
    void WriteString(const std::string& name, const std::string& value);

    const std::string& FilePath() const { return path_; }

    // The values hold the stored password: they are wiped.
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = default;
    RegistryKey(RegistryKey&&) = default;

private:
    explicit RegistryKey(std::string path) : path_(std::move(path)) {}
    void Save() const;

    std::string path_;
    std::map<std::string, std::string> values_;
};

}  // namespace qvr
