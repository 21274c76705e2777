/*
 * Holds the scoring catalogue's derived lists: the fixed legacy and preset tables, the run-time
 * scoring types built from the country rows plus the presets, and the single-number coefficient
 * list built from the scoring options. Each list is a function-local static made on its first call
 * and returned by reference afterwards, so BuildScoringTypes only has to call the two accessors.
 * Lookups scan a whole list and keep the last match, comparing text ignoring case; the coefficient
 * readers take a value from a JSON record by file code or from six characters at the code's legacy
 * column.
 */
#include "certificates/scoring_types.h"

#include <rapidjson/document.h>

#include "engine/errors.h"
#include "engine/fixed_width.h"
#include "engine/number_format.h"
#include "engine/text.h"

namespace qvr {
namespace {

// Every family; used by the presets that are not read from a certificate.
constexpr TCertFamilies kAll = {famKTR, famSY, famDH, famMu, famNS};
// Leaves out famSY and famMu; used by the certificate presets.
constexpr TCertFamilies kC = {famKTR, famDH, famNS};

std::vector<TScoringType> MakeScoringTypes() {
    std::vector<TScoringType> types;
    for (const TCountryScoringOption& row : CountryScoringOptions()) {
        // A row with an end year drops out once the current VPP year has passed it: 2022 is
        // skipped when the current year is 2024, while 2024 itself, and 0, which means no end, are
        // kept.
        if (row.UntilVPPYear > 0 && row.UntilVPPYear < CurrentVPPYear) continue;
        const TCustomScoringOption option = TCustomScoringOption::Get(row.Code);
        // An option that is only valid from a later VPP year than the current one is skipped as
        // well.
        if (CurrentVPPYear < option.VPPYearValid) continue;
        const TScoringKinds kinds =
            (row.Kinds.Empty() ? AllKinds : row.Kinds) & option.ScoringKinds;
        for (TScoringKind kind : AllScoringKinds) {
            if (!kinds.Contains(kind)) continue;
            // Entries follow AllScoringKinds order, use the row's name unless it is empty, and
            // always take the certificate origin.
            types.push_back({row.CountryId, row.Name.empty() ? option.Name : row.Name, kind,
                             option.FileCodes[kind], coCertificate, option.Families});
        }
    }
    // Presets go last, so the last-match lookups below prefer a preset over a country entry with
    // the same country and file code.
    for (const TScoringType& preset : PresetScoringTypes()) types.push_back(preset);
    return types;
}

std::vector<TSingleNumberCoef> MakeSingleNumberCoefs() {
    std::vector<TSingleNumberCoef> coefs;
    for (const TCustomScoringOption& option : ScoringOptions()) {
        // ToD before ToT within an option, and QVR kinds get no coefficient; this order fixes the
        // SCFS indexes of TQVRBoat2, which sizes SCFS from this list.
        for (TScoringKind kind : {skTOD, skTOT}) {
            if (option.ScoringKinds.Contains(kind)) coefs.push_back({option.FileCodes[kind], kind});
        }
    }
    return coefs;
}

}  // namespace

const std::vector<TLegacyScoringType>& LegacyScoringTypes() {
    // Fields per row: country, name, kind, old scoring code, file code and legacy column; a column
    // of 0 makes GetFromRMS return 0.
    static const std::vector<TLegacyScoringType> table = {
        {"", "ToD Coastal/Long Distance", skTOD, 22, "OSN", 1288},
        {"KTR", "ToD Windward/Leeward", skTOD, 26, "ILCWA", 354},
        {"", "ToT Coastal/Long Distance", skTOT, 24, "TMF_Offshore", 1268},
        {"KTR", "ToT Windward/Leeward", skTOT, 25, "TMF_Inshore", 347},
        {"", "Triple ToD Coastal/Long Distance Low", skTOD, 29, "TND_Offshore_Low", 1362},
        {"", "Triple ToD Coastal/Long Distance Medium", skTOD, 30, "TND_Offshore_Medium", 1369},
        {"", "Triple ToD Coastal/Long Distance High", skTOD, 31, "TND_Offshore_High", 1376},
        {"", "Triple ToD Windward/Leeward Low", skTOD, 32, "TND_Inshore_Low", 1383},
        {"", "Triple ToD Windward/Leeward Medium", skTOD, 33, "TND_Inshore_Medium", 1390},
        {"", "Triple ToD Windward/Leeward High", skTOD, 34, "TND_Inshore_High", 1397},
        {"", "Triple ToT Coastal/Long Distance Low", skTOT, 16, "TN_Offshore_Low", 1194},
        {"", "Triple ToT Coastal/Long Distance Medium", skTOT, 17, "TN_Offshore_Medium", 1202},
        {"", "Triple ToT Coastal/Long Distance High", skTOT, 18, "TN_Offshore_High", 1210},
        {"", "Triple ToT Windward/Leeward Low", skTOT, 19, "TN_Inshore_Low", 1218},
        {"", "Triple ToT Windward/Leeward Medium", skTOT, 20, "TN_Inshore_Medium", 1226},
        {"", "Triple ToT Windward/Leeward High", skTOT, 21, "TN_Inshore_High", 1234},
        {"", "Predominant Upwind ToD", skTOD, 11, "Pred_Up_TOD", 1432},
        {"", "Predominant Downwind ToD", skTOD, 12, "Pred_Down_TOD", 1439},
        {"", "Predominant Upwind ToT", skTOT, 13, "Pred_Up_TOT", 1446},
        {"", "Predominant Downwind ToT", skTOT, 14, "Pred_Down_TOT", 1453},
        {"", "GPH", skTOD, 23, "GPH", 340},
        {"KTR", "QVR - Windward/Leeward", skQVR, 1, "WL", 0},
        {"KTR", "QVR - Circular Random", skQVR, 2, "CR", 0},
        {"", "QVR - Coastal/Long Distance", skQVR, 3, "OC", 0},
        {"KTR", "Custom ToD", skTOD, -1, "CTOD", 0},
        {"KTR", "Custom ToT", skTOT, -2, "CTOT", 0},
        {"", "Constructed ToD", skTOD, 101, "TOD0", 0},
        {"", "Constructed ToT", skTOT, 102, "TOT0", 0},
    };
    return table;
}

const std::vector<TScoringType>& PresetScoringTypes() {
    static const std::vector<TScoringType> table = {
        {"KTR", "Constructed Course", skQVR, "0", coConstruction, kAll},
        {"KTR", "Constructed", skTOD, "TOD0", coConstruction, kAll},
        {"KTR", "Constructed", skTOT, "TOT0", coConstruction, kAll},
        {"KTR", "Custom", skTOD, "CTOD", coManual, kAll},
        {"KTR", "Custom", skTOT, "CTOT", coManual, kAll},
        {"KTR", "Weather Routing", skTOD, "WRD", coWeatherRouting, kAll},
        {"KTR", "Weather Routing", skTOT, "WRT", coWeatherRouting, kAll},
        {"", "Coastal/Long Distance", skTOD, "OSN", coCertificate, kC},
        {"", "Coastal/Long Distance", skTOT, "TMF_Offshore", coCertificate, kC},
        {"", "Triple Coastal/Long Distance Low", skTOD, "TND_Offshore_Low", coCertificate, kC},
        {"", "Triple Coastal/Long Distance Medium", skTOD, "TND_Offshore_Medium", coCertificate,
         kC},
        {"", "Triple Coastal/Long Distance High", skTOD, "TND_Offshore_High", coCertificate, kC},
        {"", "Triple Windward/Leeward Low", skTOD, "TND_Inshore_Low", coCertificate, kC},
        {"", "Triple Windward/Leeward Medium", skTOD, "TND_Inshore_Medium", coCertificate, kC},
        {"", "Triple Windward/Leeward High", skTOD, "TND_Inshore_High", coCertificate, kC},
        {"", "Triple Coastal/Long Distance Low", skTOT, "TN_Offshore_Low", coCertificate, kC},
        {"", "Triple Coastal/Long Distance Medium", skTOT, "TN_Offshore_Medium", coCertificate, kC},
        {"", "Triple Coastal/Long Distance High", skTOT, "TN_Offshore_High", coCertificate, kC},
        {"", "Triple Windward/Leeward Low", skTOT, "TN_Inshore_Low", coCertificate, kC},
        {"", "Triple Windward/Leeward Medium", skTOT, "TN_Inshore_Medium", coCertificate, kC},
        {"", "Triple Windward/Leeward High", skTOT, "TN_Inshore_High", coCertificate, kC},
        {"", "Predominant Upwind", skTOD, "Pred_Up_TOD", coCertificate, kC},
        {"", "Predominant Downwind", skTOD, "Pred_Down_TOD", coCertificate, kC},
        {"", "Predominant Upwind", skTOT, "Pred_Up_TOT", coCertificate, kC},
        {"", "Predominant Downwind", skTOT, "Pred_Down_TOT", coCertificate, kC},
        {"", "GPH", skTOD, "GPH", coCertificate, kC},
        {"", "Coastal/Long Distance", skQVR, "OC", coCertificate, kC},
    };
    return table;
}

const std::vector<TScoringType>& ScoringTypes() {
    // Built once, from CurrentVPPYear as it stands at the first call; the language makes that
    // first construction happen once even with concurrent callers.
    static const std::vector<TScoringType> types = MakeScoringTypes();
    return types;
}

const std::vector<TSingleNumberCoef>& SingleNumberCoefs() {
    static const std::vector<TSingleNumberCoef> coefs = MakeSingleNumberCoefs();
    return coefs;
}

void BuildScoringTypes() {
    // The results are discarded; the calls only trigger the two builds.
    ScoringTypes();
    SingleNumberCoefs();
}

std::string TScoringType::DisplayName() const {
    // ScoringKindNames is indexed by the kind, giving for example "ToD - GPH".
    return std::string(ScoringKindNames[Kind]) + " - " + Name;
}

TScoringType TScoringType::DisplayNameToScoringType(std::string_view Value) {
    TScoringType result;
    // Each entry's display name is built afresh for the comparison, so the cost grows with the
    // list; a default record comes back when nothing matches.
    for (const TScoringType& t : ScoringTypes()) {
        if (SameText(t.DisplayName(), Value)) result = t;
    }
    return result;
}

bool TScoringType::Locate(std::string_view ACountryId, std::string_view AFileCode,
                          TScoringType& ST) {
    const TScoringType* found = nullptr;
    for (const TScoringType& t : ScoringTypes()) {
        // found points into the static list, which outlives the call; ST is left untouched when
        // nothing matches.
        if (SameText(t.CountryId, ACountryId) && SameText(t.FileCode, AFileCode)) found = &t;
    }
    if (found) ST = *found;
    return found != nullptr;
}

TScoringType TScoringType::Locate(std::string_view ACountryId, std::string_view AFileCode) {
    TScoringType result;
    // Every failed lookup is reported, not only one for an empty code: a caller asking for an
    // unknown code must not go on with an empty entry.
    if (!Locate(ACountryId, AFileCode, result)) {
        throw Exception("Scoring code \"" + std::string(AFileCode) + "\" is unknown");
    }
    return result;
}

TLegacyScoringType TLegacyScoringType::Get(int32_t ACode) {
    TLegacyScoringType result;
    for (const auto& row : LegacyScoringTypes()) {
        // No early return: the last matching row wins, and a default record with code 0, empty
        // file code and column 0 comes back when none does.
        if (row.Code == ACode) result = row;
    }
    return result;
}

TLegacyScoringType TLegacyScoringType::Get(std::string_view AFileCode) {
    TLegacyScoringType result;
    for (const auto& row : LegacyScoringTypes()) {
        if (SameText(row.FileCode, AFileCode)) result = row;
    }
    return result;
}

double TSingleNumberCoef::GetFromJSON(const rapidjson::Value& J) const {
    // Integer members count too, converted by GetDouble; when a name repeats, FindMember gives the
    // first member.
    if (!J.IsObject()) return 0;
    const auto member = J.FindMember(FileCode.c_str());
    if (member == J.MemberEnd() || !member->value.IsNumber()) return 0;
    return member->value.GetDouble();
}

double TSingleNumberCoef::GetFromRMS(std::string_view ARMS) const {
    return GetFromRMS(FixedWidthLine(ARMS));
}

double TSingleNumberCoef::GetFromRMS(const FixedWidthLine& ARMS) const {
    // The column is looked up from the legacy table on every call; OSN, for example, reads the six
    // characters at 1288.
    const int column = TLegacyScoringType::Get(FileCode).RMSCol;
    if (column <= 0) return 0;
    double value = 0;
    return TryStrToFloat(ARMS.Field(column, 6), value) ? value : 0.0;
}

}  // namespace qvr
