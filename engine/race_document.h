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

// A race file's text as a well-formed document with a root element; a text that is not XML
// fails with the file's name and the parser's message and offset.
pugi::xml_document ParseRaceDocument(const std::string& path, std::string_view text);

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
// 90061 s is "01:01:01:01".
std::string FormatCorrectedTime(double Seconds);

// Round half away from zero to `decimals` places.
double RoundHalfAway(double value, int decimals = 0);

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
