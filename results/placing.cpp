/*
 * Classifies finishes, converts date-times to seconds and ranks corrected times for the results
 * tables. The tables call ClassifyFinish for each boat and then RankByCorrectedTime over the boats
 * that take a place.
 */
#include "results/placing.h"

#include <algorithm>
#include <cstdio>

#include "engine/race_document.h"

namespace qvr {

FinishState ClassifyFinish(TDateTime start, TDateTime finish) {
    if (finish == 0) return FinishState::NoFinish;
    // A finish equal to the start counts as before it, so an elapsed time of 0 is never ranked.
    if (finish <= start) return FinishState::BeforeStart;
    return FinishState::Finished;
}

const char* FinishStateText(FinishState state) {
    switch (state) {
        case FinishState::NoFinish:
            return "no finish";
        case FinishState::BeforeStart:
            return "finish before start";
        case FinishState::Finished:
            break;
    }
    return "";
}

// Date-times count days, so a difference of 0.5 gives 43200 seconds.
double ElapsedSeconds(TDateTime start, TDateTime finish) { return (finish - start) * 24 * 60 * 60; }

double ExportedSeconds(double seconds) { return RoundHalfAway(seconds, 3); }

std::string StartTimeWarning(pugi::xml_node race) {
    const pugi::xml_attribute start = race.attribute("start");
    if (!start) return "the start time is missing";
    const std::optional<TDateTime> value = ParseIso8601(start.value());
    if (!value) return "the start time \"" + std::string(start.value()) + "\" cannot be read";
    // A zero date-time that parses is treated as missing, like an absent attribute.
    if (*value == 0) return "the start time is missing";
    return "";
}

std::vector<std::optional<int>> RankByCorrectedTime(const std::vector<double>& correctedSeconds,
                                                    const std::vector<bool>& ranked) {
    std::vector<size_t> order;
    for (size_t i = 0; i < correctedSeconds.size(); ++i) {
        if (ranked[i]) order.push_back(i);
    }
    // The stable sort keeps document order among equal shown times, and a tie takes the previous
    // boat's rank. For example, 100.4, 100.2, 101 and 103, shown as 100, 100, 101 and 103, rank 1,
    // 1, 3, 4. `ranked` needs an entry for each time.
    auto shown = [&](size_t i) { return RoundHalfAway(correctedSeconds[i]); };
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return shown(a) < shown(b); });
    std::vector<std::optional<int>> ranks(correctedSeconds.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const bool tie = k > 0 && shown(order[k]) == shown(order[k - 1]);
        ranks[order[k]] = tie ? *ranks[order[k - 1]] : static_cast<int>(k) + 1;
    }
    return ranks;
}

std::string FormatStartTime(TDateTime value) {
    const DateTimeParts p = DecodeDateTime(value);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    return buf;
}

}  // namespace qvr
