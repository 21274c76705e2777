#include "engine/json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>

#include "engine/errors.h"

namespace qvr {
namespace {

// Forwards every event to a document, reading doubles again where RapidJSON's conversion may
// be a unit off in the last place. The number's text is found from the stream's position.
class ExactNumbers {
public:
    ExactNumbers(rapidjson::Document& doc, rapidjson::InsituStringStream& stream,
                 std::string_view source)
        : doc_(doc), stream_(stream), source_(source) {}
    bool Null() { return doc_.Null(); }
    bool Bool(bool b) { return doc_.Bool(b); }
    bool Int(int i) { return Noted() && doc_.Int(i); }
    bool Uint(unsigned u) { return Noted() && doc_.Uint(u); }
    bool Int64(int64_t i) { return Noted() && doc_.Int64(i); }
    bool Uint64(uint64_t u) { return Noted() && doc_.Uint64(u); }
    bool Double(double d) {
        const size_t at = stream_.Tell();
        return Noted() && doc_.Double(Short(at) ? d : ExactDouble(d, NumberTextAt(source_, at)));
    }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) {
        return doc_.RawNumber(s, n, copy);
    }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc_.String(s, n, copy); }
    bool StartObject() { return Deeper(true) && doc_.StartObject(); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc_.Key(s, n, copy); }
    bool EndObject(rapidjson::SizeType n) {
        Shallower();
        return doc_.EndObject(n);
    }
    bool StartArray() { return Deeper(false) && doc_.StartArray(); }
    bool EndArray(rapidjson::SizeType n) {
        Shallower();
        return doc_.EndArray(n);
    }

    bool TooDeep() const { return tooDeep_; }
    // With a list given, the texts of the member numbers are noted there in document order.
    void NoteMemberNumbers(std::vector<std::string_view>* texts) { memberNumbers_ = texts; }

private:
    // At most fifteen characters of digits, point and sign from where the number starts, and no
    // exponent: RapidJSON's value is already the correctly rounded one (see ExactDouble).
    bool Short(size_t at) const {
        size_t end = at;
        while (end < source_.size() && end - at <= 15) {
            const char c = source_[end];
            if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) break;
            ++end;
        }
        if (end == at || end - at > 15) return false;
        return end == source_.size() || (source_[end] != 'e' && source_[end] != 'E');
    }

    // Stops the parse before it goes one level too deep.
    bool Deeper(bool object) {
        tooDeep_ = ++depth_ > MaxJsonNesting;
        if (memberNumbers_ && !tooDeep_) inObject_.push_back(object);
        return !tooDeep_;
    }
    void Shallower() {
        --depth_;
        if (memberNumbers_) inObject_.pop_back();
    }

    bool Noted() {
        if (memberNumbers_ && !inObject_.empty() && inObject_.back()) {
            memberNumbers_->push_back(NumberTextAt(source_, stream_.Tell()));
        }
        return true;
    }

    rapidjson::Document& doc_;
    rapidjson::InsituStringStream& stream_;
    std::string_view source_;
    int depth_ = 0;
    bool tooDeep_ = false;
    std::vector<std::string_view>* memberNumbers_ = nullptr;
    std::vector<bool> inObject_;  // per open container: an object, else an array
};

// Pairs the member numbers of a parsed document, walked in document order, with their texts.
void PairMemberNumbers(const rapidjson::Value& value, const std::vector<std::string_view>& texts,
                       size_t& next,
                       std::vector<std::pair<const rapidjson::Value*, std::string_view>>& out) {
    if (value.IsObject()) {
        for (const auto& member : value.GetObject()) {
            if (member.value.IsNumber()) {
                if (next < texts.size()) out.emplace_back(&member.value, texts[next++]);
            } else {
                PairMemberNumbers(member.value, texts, next, out);
            }
        }
    } else if (value.IsArray()) {
        for (const auto& element : value.GetArray()) {
            if (element.IsObject() || element.IsArray()) {
                PairMemberNumbers(element, texts, next, out);
            }
        }
    }
}

}  // namespace

namespace {
bool InNumber(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}
}  // namespace

std::string_view NumberTextAt(std::string_view source, size_t position) {
    size_t start = std::min(position, source.size()), end = start;
    if (start < source.size() &&
        (source[start] == '-' || (source[start] >= '0' && source[start] <= '9'))) {
        while (end < source.size() && InNumber(source[end])) ++end;
    } else {
        while (start > 0 && InNumber(source[start - 1])) --start;
    }
    return source.substr(start, end - start);
}

double ExactDouble(double fast, std::string_view text) {
    int digits = 0, scale = 0, exponent = 0;
    bool started = false, fraction = false;
    size_t i = text.size() && text[0] == '-' ? 1 : 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            started = started || c != '0';
            if (started) ++digits;
            if (fraction) --scale;
        } else {
            break;  // the exponent
        }
    }
    if (i < text.size()) {
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    // Trailing zeros of the digits scale the number like the exponent does; the exact case is
    // up to 15 digits times a power of ten up to 22. Anything else is read again.
    const int power = scale + exponent;
    if (digits <= 15 && power >= -22 && power <= 22) return fast;
    double exact = fast;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), exact);
    return result.ec == std::errc() ? exact : fast;
}

std::string JsonTooDeep(size_t offset) {
    return "Invalid JSON at offset " + std::to_string(offset) + ": nested deeper than " +
           std::to_string(MaxJsonNesting) + " levels";
}

std::string_view JsonNumberTexts::Of(const rapidjson::Value& value) const {
    for (const auto& [number, text] : texts_) {
        if (number == &value) return text;
    }
    return {};
}

void ParseJson(std::string& text, rapidjson::Document& doc, JsonNumberTexts* numbers) {
    rapidjson::InsituStringStream stream(text.data());
    rapidjson::Reader reader;
    const std::string_view source = text;
    bool tooDeep = false;
    std::vector<std::string_view> memberNumbers;
    auto generate = [&](rapidjson::Document& target) {
        ExactNumbers handler(target, stream, source);
        if (numbers) handler.NoteMemberNumbers(&memberNumbers);
        const bool parsed =
            !reader.Parse<kJsonParseFlags | rapidjson::kParseInsituFlag>(stream, handler).IsError();
        tooDeep = handler.TooDeep();
        return parsed;
    };
    doc.Populate(generate);
    // The reader stands just after the bracket that went too deep.
    if (tooDeep) throw Exception(JsonTooDeep(reader.GetErrorOffset() - 1));
    if (reader.HasParseError()) {
        throw Exception(std::string("Invalid JSON at offset ") +
                        std::to_string(reader.GetErrorOffset()) + ": " +
                        rapidjson::GetParseError_En(reader.GetParseErrorCode()));
    }
    if (numbers) {
        numbers->texts_.clear();
        size_t next = 0;
        PairMemberNumbers(doc, memberNumbers, next, numbers->texts_);
    }
}

}  // namespace qvr
