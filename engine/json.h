// JSON text into documents, numbers read correctly rounded (as the module reads a number's
// text). RapidJSON's normal conversion is exact for up to 15 significant digits scaled by at most
// 10^±22, which is every number a certificate holds; any other number is read again from its
// text. (RapidJSON's own full-precision mode misbehaves on exponents near the integer range, and
// a certificate text must not be able to reach that.)
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvr {

inline constexpr unsigned kJsonParseFlags = rapidjson::kParseDefaultFlags;

// Arrays and objects nest no deeper than this. A certificate collection needs five levels; the
// parser and every later walk over a parsed tree (writing a record back as text) go down one
// call per level, so text nested thousands deep would overflow the stack.
inline constexpr int MaxJsonNesting = 100;
// The error for text nested deeper, at the offset of the bracket that goes too deep.
std::string JsonTooDeep(size_t offset);

// The correctly rounded value of a number RapidJSON read as `fast` from `text`.
double ExactDouble(double fast, std::string_view text);

// The number text at a reader's position in `source`: RapidJSON reports a number from a copy
// of its stream, so the position is the number's start; one just past a number is taken too.
std::string_view NumberTextAt(std::string_view source, size_t position);

// The text of each number that is the value of an object's member, as the parsed text wrote it
// ("1e1", "10.50", "-0"): a text member holding a number reads as the number's own text. The
// texts live in the parsed text and refer to the document's values; both must outlive this.
class JsonNumberTexts {
public:
    // The number's text; empty for a value that is no member number of the parsed document.
    std::string_view Of(const rapidjson::Value& value) const;

private:
    friend void ParseJson(std::string&, rapidjson::Document&, JsonNumberTexts*);
    std::vector<std::pair<const rapidjson::Value*, std::string_view>> texts_;
};

// Parses one JSON text into `doc`, in place: the document's strings live in `text`, which must
// outlive it. Raises the general error with the offset and the reason when the text is not JSON
// or nests deeper than MaxJsonNesting. With `numbers`, also notes the member numbers' texts.
void ParseJson(std::string& text, rapidjson::Document& doc, JsonNumberTexts* numbers = nullptr);

}  // namespace qvr
