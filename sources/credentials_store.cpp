/*
 * Keeps named string values for a registry-style key path in one file under the settings root.
 * Open splits the path into folder names and makes each missing folder 0700, then loads the key
 * file's "name=value" lines into a sorted map; when ReadSettingsFile gives nothing, it saves an
 * empty file instead. WriteString sets a value and Save rewrites the whole file atomically with
 * mode 0600. Text read or written, and every value at destruction, is wiped.
 */
#include "sources/credentials_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/atomic_file.h"
#include "engine/errors.h"
#include "engine/settings_file.h"
#include "sources/secret_memory.h"

namespace qvr {
namespace {

std::string SettingsRoot() {
    // Only an absolute XDG_CONFIG_HOME counts; an empty or relative one falls back to
    // HOME/.config, and /tmp/.config when HOME is unset or empty.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.config";
}

// Values are one per line, "name=value", with backslash, line feed and carriage return escaped.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape gives its character, except n and r, so "\\x" reads as "x"; a lone backslash
        // at the end is kept as it is.
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Makes a folder that is missing; on failure `reason` says why.
bool MakeFolder(const std::string& path, std::string& reason) {
    if (mkdir(path.c_str(), 0700) == 0) return true;
    int err = errno;
    struct stat st {};
    // mkdir also reports EEXIST for a plain file, so only an existing directory counts as made;
    // anything else is reported as not a directory.
    if (err == EEXIST) {
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
        err = ENOTDIR;
    }
    reason = "cannot make the folder \"" + path + "\": " + std::strerror(err);
    return false;
}

}  // namespace

std::optional<RegistryKey> RegistryKey::Open(const std::string& keyPath, std::string* reason) {
    std::string why;
    auto fail = [&](std::string because) -> std::optional<RegistryKey> {
        if (reason) *reason = std::move(because);
        return std::nullopt;
    };
    std::vector<std::string> parts;
    std::string part;
    // The appended separator flushes the last part; both slashes split and empty parts are
    // dropped, so "\\Software\\KTR" and "/Software//KTR/" both give Software, KTR.
    for (char c : keyPath + "\\") {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (parts.empty()) return fail("\"" + keyPath + "\" is no key path");
    std::string folder = SettingsRoot();
    // Each step makes the folder built so far, then appends the next name, so the last key part is
    // never made as a folder: it names the key's file.
    for (const char* sub : {"qvr-tester", "registry"}) {
        if (!MakeFolder(folder, why)) return fail(why);
        folder += "/";
        folder += sub;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        // Folders made for earlier parts stay when a later part is refused.
        if (parts[i] == "." || parts[i] == "..") return fail("\"" + keyPath + "\" is no key path");
        if (!MakeFolder(folder, why)) return fail(why);
        folder += "/" + parts[i];
    }
    RegistryKey key(folder);
    if (auto text = ReadSettingsFile(folder)) {
        // Lines without '=' are skipped, the name ends at the first '=' so a value may hold '=',
        // and a later duplicate name overrides an earlier one.
        for (size_t start = 0; start < text->size();) {
            size_t end = text->find('\n', start);
            if (end == std::string::npos) end = text->size();
            const size_t eq = text->find('=', start);
            if (eq < end) {
                key.values_[text->substr(start, eq - start)] =
                    Unescape(text->substr(eq + 1, end - eq - 1));
            }
            start = end + 1;
        }
        WipeSecret(*text);
    } else {
        try {
            key.Save();  // opening a key that is missing creates it
        } catch (const Exception& e) {
            return fail(e.Message());
        }
    }
    return key;
}

std::optional<std::string> RegistryKey::ReadString(const std::string& name) const {
    const auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void RegistryKey::WriteString(const std::string& name, const std::string& value) {
    // The map changes before saving, so when Save raises, the new value stays readable in memory
    // but not in the file.
    values_[name] = value;
    Save();
}

void RegistryKey::Save() const {
    // The folders hold credentials: one made earlier, or by hand, with group or world access is
    // closed before they are written.
    const std::string top = SettingsRoot() + "/qvr-tester";
    // Walks up one '/' at a time from the key's folder to qvr-tester: for
    // .../qvr-tester/registry/Software/Nyx it checks Software, registry, then qvr-tester and
    // stops.
    for (std::string folder = path_.substr(0, path_.rfind('/'));
         folder.size() >= top.size() && folder.compare(0, top.size(), top) == 0;
         folder = folder.substr(0, folder.rfind('/'))) {
        struct stat st {};
        if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 077) != 0) {
            chmod(folder.c_str(), 0700);
        }
        if (folder.size() == top.size()) break;
    }
    std::string text;
    for (const auto& [name, value] : values_) text += name + '=' + Escape(value) + '\n';
    WriteFileAtomically(path_, text, 0600);
    WipeSecret(text);
}

RegistryKey::~RegistryKey() {
    for (auto& [name, value] : values_) WipeSecret(value);
}

}  // namespace qvr
