/*
 * Looks up certificate types, families and scoring options in the catalogue's constant tables, and
 * writes a scoring option's values to JSON or XML. A failed certificate lookup falls back to a
 * default record, while a failed option lookup throws. Values set through SetSN, SetTOD or
 * SetAllTODS reach both savers only through the rounding of TOD, TOT and Handicaps.
 */
#include "certificates/catalogue.h"

#include <cmath>

#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/text.h"

namespace qvr {

// e.g. 3.14159 at 2 decimals: 314.159 + 0.5 gives 314.659, truncated to 314, so 3.14. -3.146 gives
// -314.6 - 0.5 = -315.1, truncated to -315, so -3.15.
double RoundToStep(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double steps = std::trunc(value / (1 / scale) + (value >= 0 ? 0.5 : -0.5));
    return steps / scale;
}

// The loop never stops early, so if two rows shared a type the later one would be returned. A miss
// leaves the default record.
TKTRCertificate TKTRCertificate::Get(TCertType C) {
    TKTRCertificate result;
    for (const auto& row : CertificateTypes()) {
        if (row.CertType == C) result = row;
    }
    return result;
}

TKTRCertificate TKTRCertificate::Get(uint8_t ADBCode) {
    TKTRCertificate result;
    for (const auto& row : CertificateTypes()) {
        if (row.DBCode == ADBCode) result = row;
    }
    return result;
}

TKTRCertificate TKTRCertificate::Get(std::string_view ACode) {
    const std::string_view code = Trim(ACode);
    TKTRCertificate result;
    for (const auto& row : CertificateTypes()) {
        if (SameText(row.Code, code) || SameText(row.RMSCode, code)) result = row;
    }
    return result;
}

TCertFamily TKTRCertificate::IntToFamily(int I) {
    // e.g. 4 gives famMu, while 6 or -1 give famUnknown. The cast is only reached for ordinals the
    // enum declares.
    return I >= famUnknown && I <= famNS ? static_cast<TCertFamily>(I) : famUnknown;
}

TCertFamily TKTRCertificate::StrToFamily(std::string_view ACode) {
    int number = 0;
    // A text that parses as a number is never compared with the codes, so "9" gives famUnknown.
    if (TryStrToInt(ACode, number)) return IntToFamily(number);
    TCertFamily result = famUnknown;
    for (int f = famUnknown; f <= famNS; ++f) {
        if (SameText(FamilyCodes[static_cast<size_t>(f)], ACode)) {
            result = static_cast<TCertFamily>(f);
        }
    }
    return result;
}

const TWSArray& TKTRCertificate::WindSpeeds(int AYear) {
    // e.g. 0 is read as 2024 and gives ExtendedWindSpeeds, while 2023 gives DefaultWindSpeeds.
    return (AYear == 0 ? CurrentVPPYear : AYear) >= 2024 ? ExtendedWindSpeeds : DefaultWindSpeeds;
}

const TWAArray& TKTRCertificate::WindAngles(int /*AYear*/) const {
    return Family == famMu ? MultihullWindAngles : MonohullWindAngles;
}

bool TKTRCertificate::FullMeasurement() const {
    // The default record from a failed Get carries mkUnknown, so calling this on it throws.
    switch (Measurement) {
        case mkFull:
            return true;
        case mkPartial:
            return false;
        default:
            throw Exception("Measurement kind not known!");
    }
}

TCustomScoringOption TCustomScoringOption::Get(std::string_view ACode) {
    const TCustomScoringOption* found = nullptr;
    for (const auto& row : ScoringOptions()) {
        if (SameText(row.Code, ACode)) found = &row;
    }
    if (!found) throw Exception("Unknown scoring option code \"" + std::string(ACode) + "\"");
    return *found;
}

void TCustomScoringOption::SetTOD(double ATOD) { SetSN(ATOD, 600 / ATOD); }

void TCustomScoringOption::SetAllTODS(int Index, double Value) {
    // The check runs before the cast to size_t, so a negative index is refused instead of wrapping
    // to a huge one.
    if (Index < 0 || Index >= static_cast<int>(AllTODS.size())) {
        throw EQVRException("Invalid index");
    }
    AllTODS[static_cast<size_t>(Index)] = Value;
}

void TCustomScoringOption::Nullify() {
    AllTODS.fill(0);
    FTOD = 0;
}

// e.g. an FTOD of 612.34 reads as 612.3, and an FTOT of 0.979796 as 0.9798.
double TCustomScoringOption::TOD() const { return RoundToStep(FTOD, 1); }
double TCustomScoringOption::TOT() const { return RoundToStep(FTOT, 4); }

TQVRArray TCustomScoringOption::Handicaps() const {
    TQVRArray result;
    for (double v : AllTODS) {
        // Entries of zero or below are dropped without leaving a gap, so the entries after them
        // move up a place and the savers pair them with earlier wind speeds.
        if (v > 0) result.push_back(RoundToStep(v, 1));
    }
    return result;
}

namespace {

// The kinds to write: the requested ones (or `fallback` when none are), within those offered.
TScoringKinds KindsToWrite(TScoringKinds requested, TScoringKinds fallback, TScoringKinds offered) {
    // e.g. requested {TOT} against offered {TOD, QVR} gives the empty set, and nothing is written.
    return (requested.Empty() ? fallback : requested) & offered;
}

}  // namespace

void TCustomScoringOption::SaveToJSON(const TWSArray& WS, rapidjson::Value& Root,
                                      rapidjson::Document::AllocatorType& Allocator,
                                      TScoringKinds AKinds) const {
    const TScoringKinds kinds = KindsToWrite(AKinds, ScoringKinds, ScoringKinds);
    for (TScoringKind kind : AllScoringKinds) {
        if (!kinds.Contains(kind)) continue;
        rapidjson::Value name(FileCodes[kind].c_str(), Allocator);
        rapidjson::Value value;
        if (kind == skTOD) {
            value.SetDouble(TOD());
        } else if (kind == skTOT) {
            value.SetDouble(TOT());
        } else {
            const TQVRArray h = Handicaps();
            value.SetArray();
            // One entry per wind speed: speeds past the handicaps get 0.0, and handicaps past the
            // speeds are left out.
            for (size_t j = 0; j < WS.size(); ++j) {
                value.PushBack(j < h.size() ? RoundToStep(h[j], 1) : 0.0, Allocator);
            }
        }
        Root.AddMember(name, value, Allocator);
    }
}

void TCustomScoringOption::SaveToXML(pugi::xml_node Node, const TWSArray& WS,
                                     TScoringKinds CountryKinds, const std::string& AName) const {
    pugi::xml_node option = Node.append_child("option");
    option.append_attribute("code").set_value(Code.c_str());
    option.append_attribute("name").set_value((AName.empty() ? Name : AName).c_str());
    const TScoringKinds kinds = KindsToWrite(CountryKinds, AllKinds, ScoringKinds);
    for (TScoringKind kind : AllScoringKinds) {
        if (!kinds.Contains(kind)) continue;
        pugi::xml_node child = option.append_child(ScoringKindTags[kind]);
        child.append_attribute("filecode").set_value(FileCodes[kind].c_str());
        if (kind == skTOD) {
            child.text().set(FloatToStr(TOD()).c_str());
        } else if (kind == skTOT) {
            child.text().set(FloatToStr(TOT()).c_str());
        } else {
            const TQVRArray h = Handicaps();
            for (size_t j = 0; j < WS.size(); ++j) {
                pugi::xml_node hNode = child.append_child("H");
                hNode.append_attribute("windspeed").set_value(WS[j]);
                // Speeds past the handicaps still get an H element with its windspeed but no text.
                if (j < h.size()) hNode.text().set(FloatToStr(h[j]).c_str());
            }
        }
    }
}

}  // namespace qvr
