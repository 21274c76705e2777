// Compact JSON output for the qvr commands. Numbers that are not finite (an allowance of 0 gives
// an infinite velocity) are written as null, since JSON has no such numbers. Texts are written as
// valid UTF-8: names that came in bytes that are not UTF-8 (a ".json" file written in Latin-1)
// get a replacement character for each byte sequence that is not.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <string>
#include <string_view>

#include "engine/utf8.h"

namespace qvr::cli {

struct JsonOut {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer{buffer};

    void Number(double value) {
        if (std::isfinite(value)) {
            writer.Double(value);
        } else {
            writer.Null();
        }
    }
    void String(const std::string& text) {
        if (IsValidUtf8(text)) {
            writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
        } else {
            const std::string valid = ToValidUtf8(text);
            writer.String(valid.c_str(), static_cast<rapidjson::SizeType>(valid.size()));
        }
    }
    // The writer escapes the C0 controls; DEL and the C1 controls (U+0080 to U+009F) are escaped
    // too, so that JSON printed on a terminal cannot act on it either. Both stand only inside
    // strings (the rest of the text is ASCII), where the escape means the same character.
    std::string Text() const {
        const std::string_view text(buffer.GetString(), buffer.GetSize());
        std::string out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            const bool c1 =
                c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
            if (c == 0x7F || c1) {
                const unsigned code = c1 ? static_cast<unsigned char>(text[++i]) : c;
                static const char* hex = "0123456789ABCDEF";
                out += "\\u00";
                out += hex[code >> 4];
                out += hex[code & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
        return out;
    }
};

}  // namespace qvr::cli
