// Every document write goes through here: a temporary file in the target's folder, flushed to
// disk, then renamed over the target. A failure leaves the old file as it was.
//
// The target is the file a name stands for: a symbolic link is followed to the file it points
// to, which is replaced while the link stays; a link that the system would not follow either
// (another user's link in a shared sticky folder such as /tmp) is refused. Only a regular file
// (or a name not yet taken) is ever replaced: a device, a pipe or a folder under that name is
// refused, and so is a file the user may not write ("<file>" is read-only), although the folder
// would allow the rename. Temporary files are
// named "<file>.qvr-save-<process>-<random>"; one left behind by a save that was killed is
// removed by the next save of the same file.
#pragma once

#include <string>
#include <string_view>

namespace qvr {

// Raises the general error naming the file on any failure; the temporary file is removed. The
// file keeps the permissions and, where the process may set it, the owner of the one it
// replaces, or gets the usual ones when it is new.
void WriteFileAtomically(const std::string& path, std::string_view content);
// The same with the given permissions, set before any byte is written (for secrets).
void WriteFileAtomically(const std::string& path, std::string_view content, unsigned mode);

// The part of a temporary file's name after the target's name.
inline constexpr const char* TemporaryMarker = ".qvr-save-";

}  // namespace qvr
