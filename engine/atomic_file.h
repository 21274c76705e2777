// Every document write goes through here: a temporary file in the target's folder, flushed to
// disk, then renamed over the target. A failure leaves the old file as it was.
#pragma once

#include <string>
#include <string_view>

namespace qvr {

// Raises the general error naming the file on any failure; the temporary file is removed. The
// file keeps the permissions of the one it replaces, or gets the usual ones when it is new.
void WriteFileAtomically(const std::string& path, std::string_view content);
// The same with the given permissions, set before any byte is written (for secrets).
void WriteFileAtomically(const std::string& path, std::string_view content, unsigned mode);

}  // namespace qvr
