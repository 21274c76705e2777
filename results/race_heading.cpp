/*
 * Builds what a sheet says about a race above its table, from a race element and the TQVRRace read
 * from it. ReadRaceHeading copies the read values and checks the start time; CourseText and
 * WindText describe the scoring method, and MethodText joins them into a sentence.
 */
#include "results/race_heading.h"

#include "certificates/catalogue.h"
#include "engine/text.h"
#include "results/placing.h"

namespace qvr {

RaceHeading ReadRaceHeading(pugi::xml_node race, const TQVRRace& read) {
    RaceHeading h;
    h.Name = race.attribute("name").value();
    h.Start = read.StartTime;
    h.DistanceNM = read.Distance();
    h.FileCode = read.FileCode;
    h.UseBoatIW = read.UseBoatIW;
    // When there is a start-time warning it is kept and StartText stays empty, so an unusable
    // start is never printed.
    if (std::string warning = StartTimeWarning(race); !warning.empty()) {
        h.Warnings.push_back(std::move(warning));
    } else {
        h.StartText = FormatStartTime(read.StartTime);
    }
    return h;
}

std::string CourseText(const std::string& fileCode) {
    // File code "0" is the constructed course.
    if (fileCode == "0") return "constructed course";
    std::string text = "predefined course " + fileCode;
    for (const TCustomScoringOption& option : ScoringOptions()) {
        // The first catalogue option that scores with QVR on this file code (letter case ignored)
        // names the curve.
        if (option.ScoringKinds.Contains(skQVR) && SameText(option.FileCodes[skQVR], fileCode)) {
            return text + " (" + option.Name + ")";
        }
    }
    return text;
}

std::string WindText(bool useBoatIW) {
    return useBoatIW ? "each boat's own implied wind" : "common wind";
}

std::string MethodText(const std::string& fileCode, bool useBoatIW) {
    std::string text = CourseText(fileCode) + ", " + WindText(useBoatIW);
    // Upper-cases by arithmetic, relying on CourseText starting with a lowercase letter:
    // "constructed course, common wind" becomes "Constructed course, common wind".
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace qvr
