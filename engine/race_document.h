// The race document's vocabulary as the engine reads it: course legs, predefined course curves,
// the value readers for attributes (absent attributes take defaults) and the writers of result
// values. Numbers are read and written with "." as decimal separator whatever the locale.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/boat.h"
#include "engine/datetime.h"

namespace qvr {

// A predefined course curve used for a leg instead of the curve of the leg's wind angle.
enum TQVRPredefinedCurve : uint8_t { pdcNone = 0, pdcWL = 1, pdcCircular = 2 };

inline constexpr std::array<const char*, 3> PredefinedCurveNames = {"None", "Windward/Leeward",
                                                                    "All Purpose"};

// One course leg. Distances in NM, directions in degrees, speeds in knots; a wind speed of 0 means
// not given, a current speed of 0 no current.
struct TQVRLeg {
    double Distance = 0;
    double Course = 0;
    double WindDirection = 0;
    double WindSpeed = 0;
    double CurrentDirection = 0;
    double CurrentSpeed = 0;
    TQVRPredefinedCurve PredefinedCurve = pdcNone;
};

// How race files are parsed: comments and processing instructions are kept, so that a file scored
// in place keeps a race officer's notes ("<!-- Protest 3 upheld -->"); a document type
// declaration is read only to be refused (no entity is ever expanded).
inline constexpr unsigned RaceParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;

// A race file's text as a well-formed document with a root element; a text that is not XML
// fails with the file's name and the parser's message and offset, a DOCTYPE with a reading error.
pugi::xml_document ParseRaceDocument(const std::string& path, std::string_view text);
// The same checks of a document parsed elsewhere with RaceParseOptions.
void CheckRaceDocument(const std::string& path, const pugi::xml_parse_result& result,
                       const pugi::xml_document& doc);

// Absent: the default; otherwise ISO 8601 (an offset is removed), text that does not parse: the
// default.
TDateTime AttrToDateTime(pugi::xml_attribute Attr, TDateTime Default);
// Absent, empty or "NaN" (any case): the default; otherwise a number, or EConvertError naming the
// attribute and its element.
double AttrToFloat(pugi::xml_attribute Attr, double Default);
// Absent: the default; otherwise an integer, or EConvertError naming the attribute and element.
int AttrToInt(pugi::xml_attribute Attr, int Default);
// "yes", "true", "t", "y" or "1" in any letter case.
bool TextToBoolean(std::string_view Text);

// The curve code of a race "type": 1 "WL", 2 "OC", 4 "CR", another integer "0" (constructed
// course); a text that is not an integer (or is 0) is the code itself.
std::string RaceTypeToFileCode(std::string_view Type);

// Corrected seconds rounded half away from zero as days and clock time, "%2.2d:hh:nn:ss":
// 90061 s is "01:01:01:01". Seconds beyond MaxCorrectedSeconds (or not finite) raise EInvalidOp.
std::string FormatCorrectedTime(double Seconds);

// A race lasts hours or days: a corrected time of a boat that finished beyond ten years either
// way comes only from a distance or times that cannot be right.
inline constexpr double SaneCorrectedSeconds = 10 * 365.25 * 86400;
// Any corrected time at all: beyond this no day count is formatted.
inline constexpr double MaxCorrectedSeconds = 1e15;

// How far from 0 a boat's corrected time may lie: ten years for a boat that finished after the
// start. Elapsed times count from the start, and a start or finish not given is the zero
// date-time of 1899: a race without a start (still ranked by its finish times) and a boat without
// a finish are held to MaxCorrectedSeconds only.
double CorrectedSecondsLimit(TDateTime start, TDateTime finish);

// Whether a boat's stored result ("correctedSeconds", "impliedWind" as read from the file) is
// one the module could have written for a boat that finished: a corrected time above 0 and within
// CorrectedSecondsLimit, an implied wind from 0 to the highest wind speed of any certificate.
// Anything else (a negative time, 1E308, "NaN", text that reads as 0) was not written by the
// module and is treated as no result: the boat is listed after the ranked boats.
bool IsSaneStoredResult(double correctedSeconds, double impliedWindKnots, TDateTime start,
                        TDateTime finish);

// Round half away from zero to `decimals` places.
double RoundHalfAway(double value, int decimals = 0);

// A leg's or the race's "distance": absent, empty or "NaN" 0; a negative distance raises the
// general error naming the attribute.
double ReadDistance(pugi::xml_attribute Attr);

// A course leg from a "leg" element; the document carries no current.
TQVRLeg ReadLeg(pugi::xml_node Leg);

// A boat of type Boat from a "boat" element: its node, its "finish" time and its "rms" text.
template <class Boat = TQVRBoat>
std::unique_ptr<Boat> CreateBoatFromNode(pugi::xml_node ANode) {
    auto boat = std::make_unique<Boat>();
    boat->SetNode(ANode);
    boat->FinishTime = AttrToDateTime(ANode.attribute("finish"), 0);
    boat->LoadFromString(ANode.attribute("rms").value());
    return boat;
}

// The children of a list element (the first child of its name; a missing one is empty) whose
// name equals `item` ignoring letter case.
std::vector<pugi::xml_node> ChildrenNamed(pugi::xml_node list, std::string_view item);

// Sets an attribute, adding it when missing.
void SetAttr(pugi::xml_node node, const char* name, const std::string& value);

}  // namespace qvr
