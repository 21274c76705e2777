// Reading the program's own small settings files: the service's credentials and address, the
// recent-files list. The program writes them and they stay small; a name that stands for a pipe,
// a device or a huge file (a link to /dev/zero planted in their place) is refused with its path
// instead of blocking the program or being read until memory runs out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace qvr {

// Far above any list of recent files or set of service values.
inline constexpr size_t MaxSettingsBytes = 1024 * 1024;

// The bytes of the file; nothing when it does not exist (nor its folder). Raises the general error
// "Cannot read "<path>": <why>" when it is not a regular file, is larger than the limit or
// cannot be read. Opening never waits, whatever the name stands for.
std::optional<std::string> ReadSettingsFile(const std::string& path,
                                            size_t limitBytes = MaxSettingsBytes);

}  // namespace qvr
