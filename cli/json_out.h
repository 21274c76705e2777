// Compact JSON output for the qvr commands. Numbers that are not finite (an allowance of 0 gives
// an infinite velocity) are written as null, since JSON has no such numbers. Texts are written as
// valid UTF-8: names that came in bytes that are not UTF-8 (a ".json" file written in Latin-1)
// get a replacement character for each byte sequence that is not.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <string>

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
    std::string Text() const { return std::string(buffer.GetString(), buffer.GetSize()); }
};

}  // namespace qvr::cli
