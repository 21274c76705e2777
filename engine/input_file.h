// Reading the files a user names: certificate records and collections, race files. A name must
// stand for something that reads as a file: a regular file, or a pipe (standard input given as a
// file name, "/dev/stdin"); a folder or a device is refused. The bytes are read in pieces, so
// that input far larger than any certificate is refused once it passes the limit instead of
// being read until memory runs out.
#pragma once

#include <cstddef>
#include <string>

namespace qvr {

// No certificate record comes near this size: a record of 8,000 characters is a long one.
inline constexpr size_t MaxRecordBytes = 64 * 1024 * 1024;
// What a pipe may bring in all: a collection of the whole world's certificates is some hundred
// megabytes, and a reader that never ends (`yes | qvr list /dev/stdin`) must not be read until
// memory runs out. A regular file is read up to the size it had when it was opened.
inline constexpr size_t MaxInputBytes = size_t{2} * 1024 * 1024 * 1024;

enum class InputKind {
    Document,    // a race file: no limit
    Record,      // one certificate record: the whole input at most MaxRecordBytes
    Collection,  // one record per line: every line at most MaxRecordBytes, unless the text is a
                 // JSON collection (it begins with "{"), whose records the loader measures
};

// The bytes of the file: of a regular file as many as it held when opened (a file that keeps
// growing is not followed), of a pipe at most `totalLimitBytes`. Raises the general error
// "Cannot read "<path>": <why>" when the name is no file, cannot be read or passes a limit, and
// "Cannot open file "<path>": <reason>" when it cannot be opened.
std::string ReadInputFile(const std::string& path, InputKind kind,
                          size_t limitBytes = MaxRecordBytes,
                          size_t totalLimitBytes = MaxInputBytes);

// "64 MB", "2 GB": a size in whole gigabytes or megabytes where it is one, else in bytes.
std::string SizeText(size_t bytes);

// What a file's type is, for messages: "a folder", "a pipe", "a device", ...
const char* FileKindText(unsigned mode);

// The windows open races and collections only from regular files: opening a pipe would wait,
// with the window frozen, for a writer that may never come. Raises "Cannot open "<path>": a
// pipe, not a regular file" (and the like) without opening anything.
void RequireRegularFile(const std::string& path);

}  // namespace qvr
