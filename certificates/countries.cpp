/*
 * Builds the list of countries once, on the first call, from the catalogue's country rows. It
 * skips the rating authority's own rows and takes each English name from a fixed map by code.
 */
#include "certificates/countries.h"

#include <map>

#include "certificates/catalogue.h"

namespace qvr {

const std::vector<TCountry>& Countries() {
    static const std::vector<TCountry> countries = [] {
        static const std::map<std::string, std::string> names = {
            {"AUS", "Australia"},     {"AUT", "Austria"}, {"BRA", "Brazil"},
            {"BUL", "Bulgaria"},      {"CAN", "Canada"},  {"CYP", "Cyprus"},
            {"DEN", "Denmark"},       {"ESP", "Spain"},   {"EST", "Estonia"},
            {"FIN", "Finland"},       {"FRA", "France"},  {"GER", "Germany"},
            {"GRE", "Greece"},        {"HUN", "Hungary"}, {"ISR", "Israel"},
            {"JPN", "Japan"},         {"KOR", "Korea"},   {"LTU", "Lithuania"},
            {"NED", "Netherlands"},   {"NOR", "Norway"},  {"POR", "Portugal"},
            {"RSA", "South Africa"},  {"RUS", "Russia"},  {"SLO", "Slovenia"},
            {"SUI", "Switzerland"},   {"SWE", "Sweden"},  {"UKR", "Ukraine"},
            {"USA", "United States"},
        };
        std::vector<TCountry> list;
        for (const TCountryScoringOption& row : CountryScoringOptions()) {
            if (row.CountryId == "KTR") continue;
            // Only the previous entry is compared, so each run of consecutive rows of one country
            // gives one entry. A country whose rows were split by another country's rows would
            // appear twice.
            if (!list.empty() && list.back().CountryId == row.CountryId) continue;
            const auto name = names.find(row.CountryId);
            // A country added to the table without a name here still shows, by its code.
            list.push_back({row.CountryId, name != names.end() ? name->second : row.CountryId});
        }
        return list;
    }();
    return countries;
}

}  // namespace qvr
