// A series' results as they are posted: rank, sail number, yacht, class, each race's points
// (codes as "DNF 13", discarded scores in parentheses), total and net, as RFC 4180 text and as
// one printable HTML page in the style of a race's published results.
#pragma once

#include <string>
#include <vector>

#include "results/series.h"

namespace qvr {

// "2", "2.5", "DNF 13", "RDG 3.5"; "(DNF 13)" when discarded.
std::string ScoreText(const RaceScore& score);
// "R1", "R2", ...: the races' column titles.
std::string RaceColumnTitle(size_t race);
// "Harbour Cup (r1.xml)", or the file alone for a race without a name.
std::string RaceTitle(const SeriesRace& race);
// What to know about the series above its table: races sailed, entries, the discards.
std::vector<std::string> SeriesFacts(const SeriesResults& series);
// Each race's warnings, "race 2: the start time is missing".
std::vector<std::string> SeriesWarnings(const SeriesResults& series);

// Header line, then one record per boat in rank order.
std::string SeriesCsv(const SeriesResults& series);
// One UTF-8 XHTML page: the series' name, the races, entries and discards, warnings, the table.
// Every name is escaped.
std::string SeriesHtml(const SeriesResults& series);

}  // namespace qvr
