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

enum class InputKind {
    Document,    // a race file: no limit
    Record,      // one certificate record: the whole input at most MaxRecordBytes
    Collection,  // one record per line: every line at most MaxRecordBytes, unless the text is a
                 // JSON collection (it begins with "{"), whose records the loader measures
};

// The bytes of the file. Raises the general error "Cannot read "<path>": <why>" when the name is
// no file, cannot be read or passes the limit, and "Cannot open file "<path>": <reason>" when it
// cannot be opened.
std::string ReadInputFile(const std::string& path, InputKind kind,
                          size_t limitBytes = MaxRecordBytes);

// "64 MB": a size in whole megabytes where it is one, else in bytes.
std::string SizeText(size_t bytes);

}  // namespace qvr
