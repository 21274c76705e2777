// The certificate catalogue: certificate types and families, the scoring options the rating
// authority publishes (single-number and performance-curve ways of scoring a race, with the
// certificate keys of their coefficients) and the options each national authority offers.
// Constant tables; lookups ignore letter case, scan the whole table, let the last match win and
// return copies.
#pragma once

#include <rapidjson/document.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"

namespace qvr {

enum TScoringKind : uint8_t { skTOD = 0, skTOT = 1, skQVR = 2 };
enum TCertType : uint8_t {
    crtUnknown = 0,
    crtSYCor,
    crtMRV,
    crtClub,
    crtSYIntl,
    crtSYClub,
    crtMuIntl,
    crtMuClub,
    crtDHIntl,
    crtDHClub,
    crtNSIntl,
    crtNSClub
};
enum TCertFamily : uint8_t { famUnknown = 0, famKTR, famSY, famDH, famMu, famNS };
enum TMeasurementKind : uint8_t { mkUnknown = 0, mkFull, mkPartial };

inline constexpr std::array<TScoringKind, 3> AllScoringKinds = {skTOD, skTOT, skQVR};

// A set of enumerators as one byte: bit n stands for the member with ordinal n.
template <class E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> members) {
        for (E m : members) bits_ = static_cast<uint8_t>(bits_ | (1u << m));
    }
    static constexpr TSet FromBits(uint8_t bits) {
        TSet s;
        s.bits_ = bits;
        return s;
    }
    constexpr bool Contains(E member) const { return (bits_ >> member) & 1u; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr uint8_t Bits() const { return bits_; }
    constexpr TSet operator&(TSet other) const { return FromBits(bits_ & other.bits_); }
    constexpr bool operator==(const TSet&) const = default;

private:
    uint8_t bits_ = 0;
};

using TScoringKinds = TSet<TScoringKind>;
using TCertFamilies = TSet<TCertFamily>;

inline constexpr TScoringKinds AllKinds = {skTOD, skTOT, skQVR};

// Family codes by TCertFamily, also used in the online download query.
inline constexpr std::array<const char*, 6> FamilyCodes = {"", "KTR", "SY", "DH", "Mu", "NS"};
// Element names of the XML form of an option, and display names, by TScoringKind.
inline constexpr std::array<const char*, 3> ScoringKindTags = {"TOD", "TOT", "QVR"};
inline constexpr std::array<const char*, 3> ScoringKindNames = {"ToD", "ToT", "QVR"};

// The VPP year assumed where a year of 0 is given; the year the country table is filtered by.
inline constexpr int CurrentVPPYear = 2024;

inline const TWAArray MonohullWindAngles = {52, 60, 75, 90, 110, 120, 135, 150};
inline const TWAArray MultihullWindAngles = {52, 60, 75, 90, 110, 120, 135, 150};

// One certificate type.
struct TKTRCertificate {
    TCertType CertType = crtUnknown;
    TCertFamily Family = famUnknown;
    std::string Code;
    std::string Name;
    std::string RMSCode;  // the type's code as certificate records write it
    uint8_t DBCode = 0;
    TMeasurementKind Measurement = mkUnknown;

    // The row of a type, of a database number, or whose Code or RMSCode equals the trimmed text
    // ignoring case. A miss gives the Init record (crtUnknown, famUnknown); never fails.
    static TKTRCertificate Get(TCertType C);
    static TKTRCertificate Get(uint8_t ADBCode);
    static TKTRCertificate Get(std::string_view ACode);

    // An integer text is IntToFamily of it; otherwise the family whose code equals the text
    // ignoring case, famUnknown if none.
    static TCertFamily StrToFamily(std::string_view ACode);
    // 0..5: the family of that ordinal; anything else famUnknown.
    static TCertFamily IntToFamily(int I);

    std::string RMSFamily() const { return FamilyCodes[Family]; }
    // Year 0 stands for CurrentVPPYear; from 2024 on eight speeds, before it seven.
    static const TWSArray& WindSpeeds(int AYear);
    const TWAArray& WindAngles(int AYear) const;
    // mkFull true, mkPartial false; mkUnknown raises "Measurement kind not known!".
    bool FullMeasurement() const;
    void Init() { *this = TKTRCertificate(); }
};

// The 11 certificate types.
const std::vector<TKTRCertificate>& CertificateTypes();

// One scoring option; AllTODS, FTOD and FTOT are 0 in the table and filled in copies.
struct TCustomScoringOption {
    TCertFamilies Families;
    std::string Code;
    std::string Name;
    TScoringKinds ScoringKinds;
    std::array<std::string, 3> FileCodes;  // by kind; empty for kinds not offered
    int32_t VPPYearValid = 0;              // first VPP year of the option; 0 always
    std::array<double, 20> AllTODS{};
    double FTOD = 0;
    double FTOT = 0;

    // The row whose Code equals ACode ignoring case; raises "Unknown scoring option code "%s"".
    static TCustomScoringOption Get(std::string_view ACode);

    void SetSN(double ATOD, double ATOT) {
        FTOD = ATOD;
        FTOT = ATOT;
    }
    // The time-on-time factor is 600 divided by the time-on-distance allowance.
    void SetTOD(double ATOD);
    // Index 0..19, else EQVRException "Invalid index".
    void SetAllTODS(int Index, double Value);
    // AllTODS and FTOD to 0; FTOT stays.
    void Nullify();
    // FTOD to 0.1 and FTOT to 0.0001, halves away from zero.
    double TOD() const;
    double TOT() const;
    // The positive AllTODS in index order, each to 0.1.
    TQVRArray Handicaps() const;

    // One member per kind (AKinds, or all the option offers when empty, within those it offers),
    // named by the kind's file code: TOD, TOT, or the handicaps padded with 0 to one per speed.
    void SaveToJSON(const TWSArray& WS, rapidjson::Value& Root,
                    rapidjson::Document::AllocatorType& Allocator, TScoringKinds AKinds) const;
    // An "option" child of Node with "code" and "name" (AName, or Name when empty), and one
    // child per kind (CountryKinds, or all when empty, within those offered).
    void SaveToXML(pugi::xml_node Node, const TWSArray& WS, TScoringKinds CountryKinds,
                   const std::string& AName) const;
};

// The 53 scoring options.
const std::vector<TCustomScoringOption>& ScoringOptions();

// One row of the country table: a national authority (or "KTR") offers a scoring option.
struct TCountryScoringOption {
    std::string CountryId;
    std::string Code;
    TScoringKinds Kinds;       // empty: every kind the option offers
    std::string Name;          // empty: the option's name
    int32_t UntilVPPYear = 0;  // applies while CurrentVPPYear is not later; 0 always
};

// The 254 country rows, countries in the rating authority's order.
const std::vector<TCountryScoringOption>& CountryScoringOptions();

// value divided by 10^-decimals, plus 0.5 (minus 0.5 below zero), truncated: halves away from
// zero; the result is the double nearest to that decimal.
double RoundToStep(double value, int decimals);

}  // namespace qvr
