#include "engine/race_document.h"

#include <cmath>
#include <cstdio>

#include "engine/errors.h"
#include "engine/numfmt.h"
#include "engine/text.h"

namespace qvr {
namespace {

std::string Where(pugi::xml_attribute attr) {
    // The element is the attribute's owner; pugixml does not link back, so the caller's message
    // names the attribute and the text.
    return " (attribute \"" + std::string(attr.name()) + "\")";
}

}  // namespace

pugi::xml_document ParseRaceDocument(const std::string& path, std::string_view text) {
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
    if (!result) {
        throw Exception(path + ": XML parse error at offset " + std::to_string(result.offset) +
                        ": " + result.description());
    }
    if (!doc.document_element()) throw Exception(path + ": the document has no root element");
    return doc;
}

TDateTime AttrToDateTime(pugi::xml_attribute Attr, TDateTime Default) {
    if (!Attr) return Default;
    return ParseIso8601(Attr.value()).value_or(Default);
}

double AttrToFloat(pugi::xml_attribute Attr, double Default) {
    if (!Attr) return Default;
    const std::string_view text = Attr.value();
    if (text.empty() || SameText(text, "NaN")) return Default;
    double value = 0;
    if (!TryStrToFloat(text, value)) {
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value" +
                            Where(Attr));
    }
    return value;
}

int AttrToInt(pugi::xml_attribute Attr, int Default) {
    if (!Attr) return Default;
    int value = 0;
    if (!TryStrToInt(Attr.value(), value)) {
        throw EConvertError("'" + std::string(Attr.value()) + "' is not a valid integer value" +
                            Where(Attr));
    }
    return value;
}

bool TextToBoolean(std::string_view Text) {
    for (const char* yes : {"yes", "true", "t", "y", "1"}) {
        if (SameText(Text, yes)) return true;
    }
    return false;
}

std::string RaceTypeToFileCode(std::string_view Type) {
    int code = 0;
    if (TryStrToInt(Type, code) && code != 0) {
        switch (code) {
            case 1:
                return "WL";
            case 2:
                return "OC";
            case 4:
                return "CR";
            default:
                return "0";
        }
    }
    return std::string(Type);
}

double RoundHalfAway(double value, int decimals) {
    if (decimals == 0) return std::round(value);
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

std::string FormatCorrectedTime(double Seconds) {
    if (!std::isfinite(Seconds)) throw EInvalidOp();
    const double rounded = std::round(Seconds);
    const double days = std::trunc(rounded / 86400);
    const long long clock = std::llround(std::fabs(rounded - days * 86400));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%2.2lld:%.2lld:%.2lld:%.2lld", static_cast<long long>(days),
                  clock / 3600, clock / 60 % 60, clock % 60);
    return buf;
}

TQVRLeg ReadLeg(pugi::xml_node Leg) {
    TQVRLeg leg;
    leg.WindDirection = AttrToFloat(Leg.attribute("windDirection"), 0);
    leg.Course = AttrToFloat(Leg.attribute("course"), 0);
    leg.Distance = AttrToFloat(Leg.attribute("distance"), 0);
    leg.WindSpeed = AttrToFloat(Leg.attribute("windSpeed"), 0);
    const int predefined = AttrToInt(Leg.attribute("predefinedCourse"), 0);
    // Only the two predefined curves have a meaning; any other number is a computed leg.
    leg.PredefinedCurve = predefined == pdcWL         ? pdcWL
                          : predefined == pdcCircular ? pdcCircular
                                                      : pdcNone;
    return leg;
}

std::vector<pugi::xml_node> ChildrenNamed(pugi::xml_node list, std::string_view item) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node child : list.children()) {
        if (child.type() == pugi::node_element && SameText(child.name(), item)) {
            out.push_back(child);
        }
    }
    return out;
}

void SetAttr(pugi::xml_node node, const char* name, const std::string& value) {
    pugi::xml_attribute attr = node.attribute(name);
    if (!attr) attr = node.append_attribute(name);
    attr.set_value(value.c_str());
}

}  // namespace qvr
