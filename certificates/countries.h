// The national authorities of the catalogue's country table, by three-letter code and English
// name, in the table's order: the countries whose certificates the web service gives out. The
// rating authority's own rows ("KTR") are no country and are not listed.
#pragma once

#include <string>
#include <vector>

namespace qvr {

struct TCountry {
    std::string CountryId;
    std::string Name;
};

const std::vector<TCountry>& Countries();

}  // namespace qvr
