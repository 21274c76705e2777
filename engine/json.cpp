#include "engine/json.h"

#include <rapidjson/error/en.h>

#include <string>

#include "engine/errors.h"

namespace qvr {

void ParseJson(std::string_view text, rapidjson::Document& doc) {
    doc.Parse<kJsonParseFlags>(text.data(), text.size());
    if (doc.HasParseError()) {
        throw Exception(std::string("Invalid JSON at offset ") +
                        std::to_string(doc.GetErrorOffset()) + ": " +
                        rapidjson::GetParseError_En(doc.GetParseError()));
    }
}

}  // namespace qvr
