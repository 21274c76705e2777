// Compact JSON output for the qvr commands. Numbers that are not finite (an allowance of 0 gives
// an infinite velocity) are written as null, since JSON has no such numbers.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <string>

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
        writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    }
    std::string Text() const { return std::string(buffer.GetString(), buffer.GetSize()); }
};

}  // namespace qvr::cli
