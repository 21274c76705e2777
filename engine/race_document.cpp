/*
 * Reads a race document's attributes into numbers, dates, legs and course codes, and writes result
 * attributes back. The attribute readers return the default for a missing attribute and raise
 * EConvertError, quoting the text and, through Where, the attribute's name, when the text cannot
 * be read; ReadLeg and ReadDistance are built on them. ParseRaceDocument loads the text and hands
 * the result to CheckRaceDocument, which rejects a failed parse, a DOCTYPE and a missing root, in
 * that order. CorrectedSecondsLimit picks the bound that both scoring and IsSaneStoredResult
 * apply.
 */
#include "engine/race_document.h"

#include <cmath>
#include <cstdio>

#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/text.h"
#include "engine/types.h"

namespace qvr {
namespace {

// Gives the suffix " (attribute "distance")" that the messages below append.
std::string Where(pugi::xml_attribute attr) {
    // The element is the attribute's owner; pugixml does not link back, so the caller's message
    // names the attribute and the text.
    return " (attribute \"" + std::string(attr.name()) + "\")";
}

}  // namespace

double ReadDistance(pugi::xml_attribute Attr) {
    const double distance = AttrToFloat(Attr, 0);
    // A negative value fails here as a general error: "-3" reads "a distance of -3 NM cannot be
    // sailed (attribute "distance")". A missing or empty attribute counts as 0.
    if (!(distance >= 0) || !std::isfinite(distance)) {
        throw Exception("a distance of " + std::string(Attr.value()) +
                        " NM cannot be sailed" + Where(Attr));
    }
    return distance;
}

pugi::xml_document ParseRaceDocument(const std::string& path, std::string_view text) {
    pugi::xml_document doc;
    CheckRaceDocument(path, doc.load_buffer(text.data(), text.size(), RaceParseOptions), doc);
    return doc;
}

void CheckRaceDocument(const std::string& path, const pugi::xml_parse_result& result,
                       const pugi::xml_document& doc) {
    if (!result) {
        throw Exception(path + ": XML parse error at offset " + std::to_string(result.offset) +
                        ": " + result.description());
    }
    // Only the document's top-level children are searched, which is where a DOCTYPE stands.
    for (pugi::xml_node node : doc.children()) {
        if (node.type() == pugi::node_doctype) {
            throw Exception(path +
                            ": the document has a DOCTYPE declaration, which race files do not "
                            "use: its entities would not be expanded; remove it");
        }
    }
    if (!doc.document_element()) throw Exception(path + ": the document has no root element");
}

TDateTime AttrToDateTime(pugi::xml_attribute Attr, TDateTime Default) {
    if (!Attr) return Default;
    // Text that ParseIso8601 cannot read gives the default, with no error.
    return ParseIso8601(Attr.value()).value_or(Default);
}

double AttrToFloat(pugi::xml_attribute Attr, double Default) {
    if (!Attr) return Default;
    const std::string_view text = Attr.value();
    // An empty value or the text "NaN" counts as absent.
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
    // An empty value is an error here, because TryStrToInt rejects empty text.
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
    // Any other text, the empty one included, is false.
    return false;
}

// "1", "2" and "4" name the predefined curves, and blanks around the number are trimmed, so " 1 "
// is "WL". "3" or any other nonzero integer becomes "0", a computed course; "0" and text that is
// no integer, such as "WL", come back as given.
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

// std::round takes halves away from zero: 0.125 with two decimals scales to 12.5, rounds to 13,
// then gives 0.13; -2.5 with no decimals is -3.
double RoundHalfAway(double value, int decimals) {
    if (decimals == 0) return std::round(value);
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

double CorrectedSecondsLimit(TDateTime start, TDateTime finish) {
    // The tighter SaneCorrectedSeconds applies only when a start and a finish are both set and the
    // finish is after the start; a start of 0 gives MaxCorrectedSeconds.
    const bool finished = finish != 0 && finish > start;
    return finished && start != 0 ? SaneCorrectedSeconds : MaxCorrectedSeconds;
}

bool IsSaneStoredResult(double correctedSeconds, double impliedWindKnots, TDateTime start,
                        TDateTime finish) {
    // A corrected time of exactly zero does not count as sane.
    return correctedSeconds > 0 && correctedSeconds <= CorrectedSecondsLimit(start, finish) &&
           impliedWindKnots >= 0 && impliedWindKnots <= MaxWindSpeed;
}

std::string FormatCorrectedTime(double Seconds) {
    // Checked before any conversion to a whole number, which would be undefined beyond its range.
    if (!(std::fabs(Seconds) <= MaxCorrectedSeconds)) {
        throw EInvalidOp("Invalid floating point operation: a corrected time of " +
                         FloatToStr(Seconds) + " s");
    }
    const double rounded = std::round(Seconds);
    const double days = std::trunc(rounded / 86400);
    // For -90061 s the days are trunc(-1.04...) = -1 and the clock is 3661 s: one hour, one minute
    // and one second.
    const long long clock = std::llround(std::fabs(rounded - days * 86400));
    char buf[64];
    // Precision 2 pads each part, days included, to two digits, so -90061 s is "-01:01:01:01" and
    // 90061 s is "01:01:01:01".
    std::snprintf(buf, sizeof buf, "%2.2lld:%.2lld:%.2lld:%.2lld", static_cast<long long>(days),
                  clock / 3600, clock / 60 % 60, clock % 60);
    return buf;
}

TQVRLeg ReadLeg(pugi::xml_node Leg) {
    TQVRLeg leg;
    // The attributes are read in this order, so the first unreadable one gives the error.
    leg.WindDirection = AttrToFloat(Leg.attribute("windDirection"), 0);
    leg.Course = AttrToFloat(Leg.attribute("course"), 0);
    leg.Distance = ReadDistance(Leg.attribute("distance"));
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
        // Only elements count; a null list has no children and gives an empty vector.
        if (child.type() == pugi::node_element && SameText(child.name(), item)) {
            out.push_back(child);
        }
    }
    return out;
}

void SetAttr(pugi::xml_node node, const char* name, const std::string& value) {
    pugi::xml_attribute attr = node.attribute(name);
    // An existing attribute keeps its place and takes the new value; a new one goes after the
    // others.
    if (!attr) attr = node.append_attribute(name);
    attr.set_value(value.c_str());
}

}  // namespace qvr
