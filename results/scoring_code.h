// A boat's scoring code in one race, as the race officer gave it on the boat's element ("code",
// and "points" for redress). The module scores every boat regardless; the code decides whether a
// boat takes a place by its corrected time. A boat given redress (RDG) keeps its place; a boat
// with any other code takes none, so the boats behind it move up.
#pragma once

#include <cstdint>
#include <pugixml.hpp>
#include <string>

namespace qvr {

enum class ScoringCode : uint8_t { None, DNC, DNS, OCS, UFD, BFD, DNF, RET, NSC, DSQ, DNE, DGM, RDG };

struct BoatCode {
    ScoringCode Code = ScoringCode::None;
    double RedressPoints = 0;  // RDG only: the points given
};

// The code of a "boat" element, `index` its position from 0 for messages. Letter case is
// ignored; an absent or empty "code" is none. An unknown code, or RDG without its points (or
// with points below 0), raises EConvertError naming the boat.
BoatCode ReadBoatCode(pugi::xml_node boat, int index);

// "DSQ"; empty for none.
const char* ScoringCodeText(ScoringCode code);

// Placed by corrected time: no code, or redress (which keeps the place but not its points).
inline bool TakesPlace(ScoringCode code) {
    return code == ScoringCode::None || code == ScoringCode::RDG;
}
// A disqualification that may not be discarded in a series.
inline bool NeverDiscarded(ScoringCode code) {
    return code == ScoringCode::DNE || code == ScoringCode::DGM;
}

}  // namespace qvr
