/*
 * Reads a boat element's scoring code by matching its trimmed "code" text against ScoringCodes
 * without regard to case, and for RDG also reads the required "points". ScoringCodeText maps a
 * code back through the same offset: list position plus one, since 0 is None.
 */
#include "results/scoring_code.h"

#include <cmath>

#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/race_document.h"
#include "engine/race_file.h"
#include "engine/text.h"

namespace qvr {

BoatCode ReadBoatCode(pugi::xml_node boat, int index) {
    const std::string where = " in boat " + std::to_string(index + 1);
    const std::string_view text = Trim(boat.attribute("code").value());
    BoatCode result;
    if (text.empty()) return result;
    for (size_t i = 0; i < ScoringCodes.size(); ++i) {
        // The loop does not stop at a match, so the last equal entry decides the code.
        if (SameText(text, ScoringCodes[i])) result.Code = static_cast<ScoringCode>(i + 1);
    }
    if (result.Code == ScoringCode::None) {
        std::string known;
        for (const char* code : ScoringCodes) known += std::string(known.empty() ? "" : ", ") + code;
        throw EConvertError("unknown scoring code \"" + std::string(text) + "\"" + where + " (" +
                            known + ")");
    }
    if (result.Code == ScoringCode::RDG) {
        double points = NAN;
        try {
            points = AttrToFloat(boat.attribute("points"), NAN);
        } catch (const EConvertError& e) {
            throw EConvertError(e.Message() + where);
        }
        // The negated comparison also rejects NaN, the default when "points" is absent, so a
        // missing attribute and a negative value both fail here.
        if (!(points >= 0) || !std::isfinite(points)) {
            throw EConvertError("RDG without the points given (\"points\")" + where);
        }
        result.RedressPoints = points;
    }
    return result;
}

const char* ScoringCodeText(ScoringCode code) {
    return code == ScoringCode::None ? "" : ScoringCodes[static_cast<size_t>(code) - 1];
}

}  // namespace qvr
