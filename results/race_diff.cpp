/*
 * Compares two race documents attribute by attribute and gathers every difference into one
 * RaceDifference. CompareRaces checks a fixed list of race attributes, then pairs legs by
 * position, then reads each file's boats through their certificates and pairs them by sail number
 * and yacht name. Legs and boats without a partner go to the only-in lists. Each kind of attribute
 * has its own equality test (number, integer, instant, text, race type, boolean), and the Field
 * tables pair these tests with attribute names. Reading errors are rethrown with the leg, or the
 * boat and file, added to the message.
 */
#include "results/race_diff.h"

#include <cmath>
#include <functional>

#include "engine/boat.h"
#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/race_document.h"
#include "engine/text.h"
#include "results/placing.h"
#include "results/wind_sweep.h"

namespace qvr {
namespace {

// TDateTime values are day fractions, so this converts them to seconds.
constexpr double SecondsPerDay = 86400;

using Equal = std::function<bool(pugi::xml_attribute, pugi::xml_attribute)>;

// Values are compared as numbers, so "10" and "10.0" match. The isnan test lets two NaN values
// count as equal, which == alone would not do.
bool SameNumber(pugi::xml_attribute a, pugi::xml_attribute b) {
    const double x = AttrToFloat(a, 0), y = AttrToFloat(b, 0);
    return x == y || (std::isnan(x) && std::isnan(y));
}
bool SameInteger(pugi::xml_attribute a, pugi::xml_attribute b) {
    return AttrToInt(a, 0) == AttrToInt(b, 0);
}
// To the millisecond, the resolution of the files' times: an offset removed by arithmetic on day
// fractions does not make the same instant differ.
bool SameTime(pugi::xml_attribute a, pugi::xml_attribute b) {
    // A day fraction is scaled to milliseconds and rounded: 0.5 day gives 43200000 on both sides,
    // however either time was spelled.
    return std::llround(AttrToDateTime(a, 0) * SecondsPerDay * 1000) ==
           std::llround(AttrToDateTime(b, 0) * SecondsPerDay * 1000);
}
bool SameAttrText(pugi::xml_attribute a, pugi::xml_attribute b) {
    return std::string_view(a.value()) == b.value();
}
bool SameType(pugi::xml_attribute a, pugi::xml_attribute b) {
    // A missing type attribute is read as "0" on each side.
    return RaceTypeToFileCode(a ? a.value() : "0") == RaceTypeToFileCode(b ? b.value() : "0");
}
bool SameBoolean(pugi::xml_attribute a, pugi::xml_attribute b) {
    return TextToBoolean(a.value()) == TextToBoolean(b.value());
}

struct Field {
    const char* name;
    Equal same;
};

// Both raw texts are copied, so an absent attribute shows as an empty string.
FieldDifference Difference(DiffPart part, std::string where, const char* name,
                           pugi::xml_attribute a, pugi::xml_attribute b) {
    FieldDifference d;
    d.Part = part;
    d.Where = std::move(where);
    d.Field = name;
    d.A = a.value();
    d.B = b.value();
    return d;
}

// One boat element, its position in the file, and the trimmed sail number and yacht name used for
// matching. paired marks that it has been matched.
struct Boat {
    pugi::xml_node node;
    size_t index;
    std::string sailNo, yachtName, label;
    bool paired = false;
};

std::vector<Boat> ReadBoats(pugi::xml_node race, const char* side) {
    std::vector<Boat> boats;
    size_t i = 0;
    for (pugi::xml_node node : ChildrenNamed(race.child("boats"), "boat")) {
        std::unique_ptr<TQVRBoat> b;
        // A certificate that cannot be read is reported with the boat's position (from 1) and
        // which file it came from, then rethrown.
        try {
            b = TQVRBoat::Create(node.attribute("rms").value());
        } catch (Exception& e) {
            e.Amend(std::string(" in boat ") + std::to_string(i + 1) + " of " + side);
            throw;
        }
        // Matching uses the trimmed copies, while the label is built from the certificate's own
        // values and the position.
        boats.push_back({node, i, std::string(Trim(b->SailNo)), std::string(Trim(b->YachtName)),
                         RaceBoatLabel(b->SailNo, b->YachtName, i)});
        ++i;
    }
    return boats;
}

}  // namespace

bool RaceDifference::Same() const {
    // Two races are the same only when every difference list is empty.
    return Fields.empty() && LegsOnlyInA.empty() && LegsOnlyInB.empty() && OnlyInA.empty() &&
           OnlyInB.empty();
}

RaceDifference CompareRaces(pugi::xml_node raceA, pugi::xml_node raceB) {
    RaceDifference r;
    // Race attributes are compared in this fixed order, which is the order their differences
    // appear in Fields.
    static const Field kRaceFields[] = {{"name", SameAttrText},
                                        {"start", SameTime},
                                        {"distance", SameNumber},
                                        {"type", SameType},
                                        {"useboatiw", SameBoolean}};
    for (const Field& f : kRaceFields) {
        const auto a = raceA.attribute(f.name), b = raceB.attribute(f.name);
        if (!f.same(a, b)) r.Fields.push_back(Difference(DiffPart::Race, "race", f.name, a, b));
    }

    static const Field kLegFields[] = {{"distance", SameNumber},
                                       {"course", SameNumber},
                                       {"windDirection", SameNumber},
                                       {"windSpeed", SameNumber},
                                       {"predefinedCourse", SameInteger}};
    const auto legsA = ChildrenNamed(raceA.child("legs"), "leg");
    const auto legsB = ChildrenNamed(raceB.child("legs"), "leg");
    // Legs pair by position, and the loop runs to the longer list. If A has 3 legs and B has 2,
    // legs 0 and 1 are compared and index 2 goes to LegsOnlyInA.
    for (size_t i = 0; i < legsA.size() || i < legsB.size(); ++i) {
        if (i >= legsB.size()) {
            r.LegsOnlyInA.push_back(i);
            continue;
        }
        if (i >= legsA.size()) {
            r.LegsOnlyInB.push_back(i);
            continue;
        }
        const std::string where = "leg " + std::to_string(i + 1);
        for (const Field& f : kLegFields) {
            const auto a = legsA[i].attribute(f.name), b = legsB[i].attribute(f.name);
            bool same = false;
            // A leg value that cannot be read is raised with "in leg N" added.
            try {
                same = f.same(a, b);
            } catch (Exception& e) {
                e.Amend(" in " + where);
                throw;
            }
            if (same) continue;
            FieldDifference d = Difference(DiffPart::Leg, where, f.name, a, b);
            // Legs pair by position, so both files share the same index.
            d.LegA = d.LegB = i;
            r.Fields.push_back(std::move(d));
        }
    }

    std::vector<Boat> boatsA = ReadBoats(raceA, "the first file");
    std::vector<Boat> boatsB = ReadBoats(raceB, "the second file");
    // Each A boat takes the first unpaired B boat whose sail number and yacht name match
    // (SameText). Repeated pairs therefore match in document order.
    for (Boat& a : boatsA) {
        Boat* b = nullptr;
        for (Boat& candidate : boatsB) {
            if (!candidate.paired && SameText(candidate.sailNo, a.sailNo) &&
                SameText(candidate.yachtName, a.yachtName)) {
                b = &candidate;
                break;
            }
        }
        if (!b) {
            r.OnlyInA.push_back({a.index, a.label});
            continue;
        }
        // Marking both sides stops a B boat from being taken twice and leaves the unmatched ones
        // for the final loop.
        a.paired = b->paired = true;
        const auto fa = a.node.attribute("finish"), fb = b->node.attribute("finish");
        if (!SameTime(fa, fb)) {
            FieldDifference d = Difference(DiffPart::Boat, a.label, "finish", fa, fb);
            const TDateTime ta = AttrToDateTime(fa, 0), tb = AttrToDateTime(fb, 0);
            // A time of 0 counts as not given, so Seconds is set only when both are present. If B
            // finished 30 s after A, the value is about 30.
            if (ta != 0 && tb != 0) d.Seconds = ExportedSeconds((tb - ta) * SecondsPerDay);
            d.BoatA = a.index;
            d.BoatB = b->index;
            d.SailNo = a.sailNo;
            d.YachtName = a.yachtName;
            r.Fields.push_back(std::move(d));
        }
        const auto ca = a.node.attribute("rms"), cb = b->node.attribute("rms");
        // Certificates are compared as trimmed text, not as the values they parse to.
        if (Trim(ca.value()) != Trim(cb.value())) {
            FieldDifference d = Difference(DiffPart::Boat, a.label, "rms", ca, cb);
            d.BoatA = a.index;
            d.BoatB = b->index;
            d.SailNo = a.sailNo;
            d.YachtName = a.yachtName;
            r.Fields.push_back(std::move(d));
        }
    }
    // B boats never paired with an A boat exist only in the second file.
    for (const Boat& b : boatsB) {
        if (!b.paired) r.OnlyInB.push_back({b.index, b.label});
    }
    return r;
}

}  // namespace qvr
