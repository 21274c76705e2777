// The recent-files list of the main window: the 20 race files used last, most recent first, each
// shown as a menu entry "&<key> <path>" with the keys "1" to "9", then "j" to "t". Paths compare
// as the file system does (letter case matters on Linux). The list lives in a text file, one path
// a line ended by CR LF, beside the program or, where the program's folder cannot be written,
// under the user's state folder.
#pragma once

#include <string>
#include <vector>

namespace qvr {

class RecentFiles {
public:
    static constexpr size_t MaxRecent = 20;

    // Puts a path on top: an entry for the same file moves up and keeps its spelling; otherwise
    // the last entries give way to the limit. An empty path (a new race) is an entry too. A
    // relative path is stored absolute, from the current folder, so that the entry still opens
    // its file once the program runs from another folder.
    void AddRecent(const std::string& path);

    const std::vector<std::string>& Paths() const { return FPaths; }
    size_t Count() const { return FPaths.size(); }
    // The keyboard key of the entry at a position from 0: "1" to "9", then "j" onwards.
    static std::string Key(size_t position);
    // "&", the key, a space and the path; an "&" in the path is doubled so that it shows.
    std::string Caption(size_t position) const;

    // Replaces the list with the file's first lines, the first line on top, as far as the menu
    // shows them (MaxRecent different lines); a repeated line folds into the first. Only the
    // file's head is read and no listed file is looked at, so a list of any length opens at once.
    // No file: an empty list; anything but a regular file raises the general error. The text is
    // read by its byte-order mark, else as UTF-8, else as Windows-1252.
    void Load(const std::string& fileName);
    // Writes the paths, top first, each line ended by CR LF, as UTF-8 without a mark, atomically;
    // creates the file's folder when missing. An empty list writes an empty file.
    void Save(const std::string& fileName) const;

private:
    std::vector<std::string> FPaths;
};

// A relative path from the current folder, "." steps left out; an absolute or empty path as it
// is.
std::string AbsolutePath(const std::string& path);

// Two paths name the same file: equal once made absolute and normal, following the links that
// exist, compared letter by letter.
bool SameFilePath(const std::string& a, const std::string& b);

// Where the list of a program lives: beside it as "<program>_recent.txt" when its folder is
// writable, otherwise "<state>/qvr-tester/<program>_recent.txt" with <state> $XDG_STATE_HOME
// (when absolute), else $HOME/.local/state.
std::string RecentFileName(const std::string& programPath);
// The same rule with what it consults given.
std::string RecentFileName(const std::string& programPath, bool programFolderWritable,
                           const std::string& xdgStateHome, const std::string& home);

}  // namespace qvr
