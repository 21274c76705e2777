// The text of a certificate collection as RapidJSON's reader takes it, character by character:
// from a text in memory, or from a file read a piece at a time so that a large collection is never
// held whole beside the table made from it. The text of the record being read is captured as it
// passes: a view into the text in memory, or the file's pieces gathered into one string.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/input_file.h"

namespace qvr {

class CollectionStream {
public:
    using Ch = char;

    // Over a text that outlives the stream.
    explicit CollectionStream(std::string_view text);
    // Over an open file, which the stream reads and then closes; errors name `path`. A regular
    // file is read up to the size it had when the stream was made; anything else (a pipe) up to
    // `totalLimitBytes`, beyond which it raises "... is larger than ...".
    CollectionStream(int fd, std::string path, size_t totalLimitBytes = MaxInputBytes);
    ~CollectionStream();
    CollectionStream(const CollectionStream&) = delete;
    CollectionStream& operator=(const CollectionStream&) = delete;

    // RapidJSON's input: '\0' at the end of the text.
    Ch Peek() {
        if (cur_ == end_ && !Refill()) return '\0';
        return *cur_;
    }
    Ch Take() {
        if (cur_ == end_ && !Refill()) return '\0';
        return *cur_++;
    }
    size_t Tell() const { return consumed_ + static_cast<size_t>(cur_ - begin_); }
    // The output side, which a reader that does not parse in place never uses.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    size_t PutEnd(Ch*) { return 0; }

    bool AtEnd() {
        Peek();
        return cur_ == end_;
    }
    // Skips a UTF-8 byte-order mark at the start; positions count from after it.
    void SkipByteOrderMark();
    // The rest of the text, from the current position to the end.
    std::string Rest();

    // Skips blanks (the reader's whitespace) and notes that there were some.
    void SkipBlanks() {
        for (;;) {
            if (cur_ == end_ && !Refill()) return;
            const char c = *cur_;
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
            ++cur_;
            blanks_ = true;
        }
    }

    // Starts capturing with the character last taken (the brace that opens a record).
    void StartCapture();
    // The captured text is written compactly: the reader skipped no blank in it.
    bool CapturedCompact() const { return !blanks_; }
    // The captured text up to the character last taken.
    std::string_view Captured();
    // The same, handed over; capturing stops.
    std::string TakeCaptured();

private:
    bool Refill();

    const char* begin_ = nullptr;  // the piece being read
    const char* cur_ = nullptr;
    const char* end_ = nullptr;
    size_t consumed_ = 0;  // characters before begin_

    int fd_ = -1;  // -1: the whole text is in memory
    std::string path_;
    std::unique_ptr<char[]> buffer_;
    bool eof_ = false;
    size_t left_ = 0;  // what may still be read
    size_t limit_ = 0;
    bool regular_ = false;

    bool blanks_ = false;
    bool capturing_ = false;
    const char* captureFrom_ = nullptr;  // in the current piece
    std::string captured_;               // earlier pieces of a file
};

// RapidJSON's reader skips whitespace through this (found by argument-dependent lookup).
inline void SkipWhitespace(CollectionStream& stream) { stream.SkipBlanks(); }

}  // namespace qvr
