// The run-time lists of scoring types (which option, kind and certificate key each country
// offers), built once from the catalogue before any boat is created, and the table of legacy
// scoring types with their columns in the old fixed-width certificate text.
#pragma once

#include <rapidjson/fwd.h>

#include <string>
#include <string_view>
#include <vector>

#include "certificates/catalogue.h"

namespace qvr {

class FixedWidthLine;

enum TCoefsOrigin : uint8_t { coCertificate = 0, coConstruction, coManual, coWeatherRouting };

struct TScoringType {
    std::string CountryId;  // national authority, "KTR", or empty for any country
    std::string Name;       // display name without the kind
    TScoringKind Kind = skTOD;
    std::string FileCode;
    TCoefsOrigin Origin = coCertificate;
    TCertFamilies Families;

    bool CanPursuit() const { return Kind == skTOD; }
    // "<kind name> - <name>", for example "QVR - Windward/Leeward".
    std::string DisplayName() const;

    // The last entry of ScoringTypes() whose display name equals Value ignoring case; an empty
    // record when none does.
    static TScoringType DisplayNameToScoringType(std::string_view Value);
    // The last entry of that country and file code (both ignoring case).
    static bool Locate(std::string_view ACountryId, std::string_view AFileCode, TScoringType& ST);
    // The same, raising "Scoring code "%s" is unknown" when there is none.
    static TScoringType Locate(std::string_view ACountryId, std::string_view AFileCode);
};

struct TLegacyScoringType {
    std::string CountryId;
    std::string Name;
    TScoringKind Kind = skTOD;
    int32_t Code = 0;  // scoring code of the older file formats
    std::string FileCode;
    int32_t RMSCol = 0;  // 1-based position in the legacy text; 0 none

    // The last row with that code / file code (ignoring case); an empty record when none.
    static TLegacyScoringType Get(int32_t ACode);
    static TLegacyScoringType Get(std::string_view AFileCode);
};

struct TSingleNumberCoef {
    std::string FileCode;
    TScoringKind ScoringKind = skTOD;

    // The record's member of that name: a number its value; absent, null or anything else 0.
    double GetFromJSON(const rapidjson::Value& J) const;
    // Six characters at the legacy column of the file code, as a number; 0 when there is no
    // column or it does not read as one.
    double GetFromRMS(std::string_view ARMS) const;
    double GetFromRMS(const FixedWidthLine& ARMS) const;
};

const std::vector<TLegacyScoringType>& LegacyScoringTypes();
const std::vector<TScoringType>& PresetScoringTypes();

// Built on first use from the country table (467 entries with CurrentVPPYear 2024).
const std::vector<TScoringType>& ScoringTypes();
// The time-on-distance and time-on-time file codes of every scoring option (92 entries).
const std::vector<TSingleNumberCoef>& SingleNumberCoefs();
// Builds both lists now; programs call it at start-up so that no boat pays for it.
void BuildScoringTypes();

}  // namespace qvr
