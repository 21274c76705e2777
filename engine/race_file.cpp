/*
 * Writes the race editor's three tables (race, legs, results) into a fresh race document and reads
 * them back from a document's root element. WriteRaceDocument appends "race", then "legs", then
 * "boats". ReadRaceDocument reads the race attributes, then the boats, then the legs, each into
 * its own table. The private helpers set the rules: an unset number writes no attribute, an unset
 * integer writes "0", and an absent attribute reads as unset.
 */
#include "engine/race_file.h"

#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/race_document.h"

namespace qvr {
namespace {

// With no value no attribute is written, so reading the document back gives an unset field again.
void PutNumber(pugi::xml_node node, const char* name, const std::optional<double>& value) {
    if (value) node.append_attribute(name).set_value(FloatToStr(*value).c_str());
}

// Unlike PutNumber, an unset integer is written as "0". So "type" and "predefinedCourse" are
// always present and read back as 0, not unset.
void PutInt(pugi::xml_node node, const char* name, const std::optional<int>& value) {
    node.append_attribute(name).set_value(std::to_string(value.value_or(0)).c_str());
}

// Absent: unset; "NaN", empty or unreadable text: 0.
std::optional<double> GetNumber(pugi::xml_node node, const char* name, char separator) {
    const pugi::xml_attribute attr = node.attribute(name);
    if (!attr) return std::nullopt;
    std::string text = attr.value();
    // With a comma separator, "3,5" becomes "3.5" before parsing. With '.' the text is parsed as
    // it stands.
    if (separator != '.') {
        for (char& c : text) {
            if (c == separator) c = '.';
        }
    }
    double value = 0;
    // Text TryStrToFloat cannot read yields a present 0, not an unset field.
    return TryStrToFloat(text, value) ? value : 0.0;
}

std::optional<TDateTime> GetDateTime(pugi::xml_node node, const char* name) {
    const pugi::xml_attribute attr = node.attribute(name);
    if (!attr) return std::nullopt;
    return ParseIso8601(attr.value());
}

std::optional<int> GetInt(pugi::xml_node node, const char* name) {
    const pugi::xml_attribute attr = node.attribute(name);
    if (!attr) return std::nullopt;
    // The attribute is present here, so AttrToInt's default is never used: text that is not an
    // integer raises EConvertError.
    return AttrToInt(attr, 0);
}

}  // namespace

void WriteRaceDocument(const RaceRecords& records, pugi::xml_document& doc) {
    // Anything the document held before, comments included, is discarded.
    doc.reset();
    pugi::xml_node race = doc.append_child("race");
    const RaceRecord& r = records.Race;
    // An unset start is written as the zero date-time, so "start" is always present and reads back
    // as set.
    race.append_attribute("start").set_value(FormatIso8601(r.Start.value_or(0)).c_str());
    PutNumber(race, "distance", r.Distance);
    PutInt(race, "type", r.Type);
    race.append_attribute("name").set_value(r.Name.value_or("").c_str());
    // Written as "1" or "0"; TextToBoolean on reading takes "1" as true.
    race.append_attribute("useboatiw").set_value(r.UseBoatIW ? "1" : "0");

    pugi::xml_node legs = race.append_child("legs");
    for (const LegRecord& l : records.Legs) {
        pugi::xml_node leg = legs.append_child("leg");
        PutNumber(leg, "distance", l.Distance);
        PutNumber(leg, "course", l.Course);
        PutNumber(leg, "windDirection", l.WindDirection);
        PutNumber(leg, "windSpeed", l.WindSpeed);
        PutInt(leg, "predefinedCourse", l.PredefinedCourse);
    }

    pugi::xml_node boats = race.append_child("boats");
    for (const ResultRecord& b : records.Results) {
        pugi::xml_node boat = boats.append_child("boat");
        if (b.Finish) {
            boat.append_attribute("finish").set_value(FormatIso8601(*b.Finish).c_str());
            PutNumber(boat, "correctedSeconds", b.CorrectedSeconds);
            PutNumber(boat, "impliedWind", b.ImpliedWind);
            PutNumber(boat, "velocity", b.Velocity);
            if (b.ConstructedCourseVector) {
                boat.append_attribute("constructedCourseVector")
                    .set_value(b.ConstructedCourseVector->c_str());
            }
        }
        // A code belongs to the boat whether or not it finished (a DNS boat has no finish time).
        if (b.Code) boat.append_attribute("code").set_value(b.Code->c_str());
        // Points are written whether or not the boat finished, like the code above.
        PutNumber(boat, "points", b.Points);
        boat.append_attribute("rms").set_value(b.RMS.c_str());
    }
}

RaceRecords ReadRaceDocument(pugi::xml_node root, char decimalSeparator) {
    RaceRecords records;
    RaceRecord& r = records.Race;
    r.Start = GetDateTime(root, "start");
    r.Distance = GetNumber(root, "distance", decimalSeparator);
    r.Type = GetInt(root, "type");
    if (const pugi::xml_attribute name = root.attribute("name")) r.Name = name.value();
    // An absent attribute gives empty text, which reads as false.
    r.UseBoatIW = TextToBoolean(root.attribute("useboatiw").value());

    // Matches "boat" in any letter case; with no "boats" element the list is empty. Boats are read
    // before legs, but each goes to its own table.
    for (pugi::xml_node node : ChildrenNamed(root.child("boats"), "boat")) {
        ResultRecord b;
        b.RMS = node.attribute("rms").value();
        b.Finish = GetDateTime(node, "finish");
        // Stored results belong to a finish time; without one they are ignored.
        if (b.Finish) {
            b.CorrectedSeconds = GetNumber(node, "correctedSeconds", decimalSeparator);
            b.ImpliedWind = GetNumber(node, "impliedWind", decimalSeparator);
            b.Velocity = GetNumber(node, "velocity", decimalSeparator);
            if (const auto v = node.attribute("constructedCourseVector")) {
                b.ConstructedCourseVector = v.value();
            }
        }
        // Read whether or not the boat finished, as it is written.
        if (const pugi::xml_attribute code = node.attribute("code")) b.Code = code.value();
        b.Points = GetNumber(node, "points", decimalSeparator);
        records.Results.push_back(std::move(b));
    }
    for (pugi::xml_node node : ChildrenNamed(root.child("legs"), "leg")) {
        LegRecord l;
        l.Distance = GetNumber(node, "distance", decimalSeparator);
        l.Course = GetNumber(node, "course", decimalSeparator);
        l.WindDirection = GetNumber(node, "windDirection", decimalSeparator);
        l.WindSpeed = GetNumber(node, "windSpeed", decimalSeparator);
        l.PredefinedCourse = GetInt(node, "predefinedCourse");
        records.Legs.push_back(l);
    }
    return records;
}

}  // namespace qvr
