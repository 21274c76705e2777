// JSON text into a document, numbers converted with full precision (correctly rounded, as the
// module reads a number's text); a text that is not JSON raises the general error with the
// offset and the reason.
#pragma once

#include <rapidjson/document.h>

#include <string_view>

namespace qvr {

inline constexpr unsigned kJsonParseFlags = rapidjson::kParseFullPrecisionFlag;

void ParseJson(std::string_view text, rapidjson::Document& doc);

}  // namespace qvr
