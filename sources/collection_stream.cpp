#include "sources/collection_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstring>

#include "engine/errors.h"
#include "engine/input_file.h"

namespace qvr {
namespace {

// Large enough that the system calls cost nothing beside the parse, small beside a collection.
constexpr size_t kPieceBytes = 256 * 1024;

}  // namespace

CollectionStream::CollectionStream(std::string_view text)
    : begin_(text.data()), cur_(text.data()), end_(text.data() + text.size()), eof_(true) {}

CollectionStream::CollectionStream(int fd, std::string path, size_t totalLimitBytes)
    : fd_(fd),
      path_(std::move(path)),
      buffer_(std::make_unique_for_overwrite<char[]>(kPieceBytes)),
      left_(totalLimitBytes),
      limit_(totalLimitBytes) {
    begin_ = cur_ = end_ = buffer_.get();
    // A regular file is read up to the size it had when opened, not as long as it grows.
    struct stat file {};
    if (fstat(fd_, &file) == 0 && S_ISREG(file.st_mode)) {
        left_ = static_cast<size_t>(file.st_size);
        regular_ = true;
    }
}

CollectionStream::~CollectionStream() {
    if (fd_ >= 0) close(fd_);
}

bool CollectionStream::Refill() {
    if (eof_) return false;
    if (capturing_) captured_.append(captureFrom_, static_cast<size_t>(end_ - captureFrom_));
    consumed_ += static_cast<size_t>(end_ - begin_);
    ssize_t n = 0;
    // One byte past the limit shows that a pipe brings more than it may.
    const size_t want = std::min(kPieceBytes, regular_ ? left_ : left_ + 1);
    do {
        n = want == 0 ? 0 : read(fd_, buffer_.get(), want);
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw Exception("Cannot read file \"" + path_ + "\": " + std::strerror(errno));
    if (static_cast<size_t>(n) > left_) {
        throw Exception("Cannot read file \"" + path_ + "\": the input is larger than " +
                        SizeText(limit_));
    }
    left_ -= static_cast<size_t>(n);
    begin_ = cur_ = captureFrom_ = buffer_.get();
    end_ = begin_ + n;
    eof_ = n == 0;
    return n > 0;
}

void CollectionStream::SkipByteOrderMark() {
    static constexpr char kMark[] = "\xEF\xBB\xBF";
    // The mark lies in the first piece, which holds far more than three characters.
    if (Tell() != 0 || AtEnd()) return;
    if (static_cast<size_t>(end_ - cur_) >= 3 && std::memcmp(cur_, kMark, 3) == 0) {
        cur_ += 3;
        begin_ = cur_;
    }
}

std::string CollectionStream::Rest() {
    std::string rest;
    struct stat file {};
    if (fd_ >= 0 && fstat(fd_, &file) == 0 && file.st_size > 0) {
        rest.reserve(static_cast<size_t>(file.st_size) - std::min<size_t>(Tell(), file.st_size));
    }
    while (!AtEnd()) {
        rest.append(cur_, static_cast<size_t>(end_ - cur_));
        cur_ = end_;
    }
    return rest;
}

void CollectionStream::StartCapture() {
    captured_.clear();
    blanks_ = false;
    captureFrom_ = cur_ - 1;
    capturing_ = true;
}

std::string_view CollectionStream::Captured() {
    // Usually the whole record so far lies in the current piece.
    if (captured_.empty()) return {captureFrom_, static_cast<size_t>(cur_ - captureFrom_)};
    captured_.append(captureFrom_, static_cast<size_t>(cur_ - captureFrom_));
    captureFrom_ = cur_;
    return captured_;
}

std::string CollectionStream::TakeCaptured() {
    capturing_ = false;
    if (captured_.empty())
        return std::string(captureFrom_, static_cast<size_t>(cur_ - captureFrom_));
    Captured();
    // The table keeps the text: no room to spare from growing piece by piece.
    captured_.shrink_to_fit();
    return std::move(captured_);
}

}  // namespace qvr
