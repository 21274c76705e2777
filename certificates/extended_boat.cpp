#include "certificates/extended_boat.h"

#include <rapidjson/document.h>

#include <string>
#include <unordered_map>

#include "certificates/scoring_types.h"
#include "engine/errors.h"
#include "engine/fixed_width.h"
#include "engine/number_format.h"
#include "engine/text.h"

namespace qvr {
namespace {

// Where each coefficient stands: the SCFS indexes of every file code, and each entry's legacy
// column. Looked up once; a record is then read in one pass over its members.
struct CoefIndex {
    // Keys view the file codes of the constant list, which lives as long as the program.
    std::unordered_map<std::string_view, std::vector<size_t>> byCode;
    std::vector<int> legacyColumn;

    CoefIndex() {
        const auto& coefs = SingleNumberCoefs();
        for (size_t i = 0; i < coefs.size(); ++i) {
            byCode[coefs[i].FileCode].push_back(i);
            legacyColumn.push_back(TLegacyScoringType::Get(coefs[i].FileCode).RMSCol);
        }
    }
};

const CoefIndex& Coefs() {
    static const CoefIndex index;
    return index;
}

}  // namespace

TQVRBoat2::TQVRBoat2() : SCFS(SingleNumberCoefs().size(), 0.0) {}

TKTRCertificate TQVRBoat2::Certificate() const {
    if (certificateFor_ != CType) {
        certificate_ = TKTRCertificate::Get(CType);
        certificateFor_ = CType;
    }
    return certificate_;
}

const TWAArray& TQVRBoat2::GetWindAngles() const {
    if (certificateFor_ != CType) Certificate();
    return certificate_.WindAngles(0);
}

void TQVRBoat2::SetFromJSON(const rapidjson::Value& J) {
    TQVRBoat::SetFromJSON(J);

    // Coefficients are members of the record itself, keyed by file code; the first member of a
    // name counts, as a lookup by name finds it, so the members are taken last to first.
    std::fill(SCFS.begin(), SCFS.end(), 0.0);
    const CoefIndex& index = Coefs();
    for (auto m = J.MemberEnd(); m != J.MemberBegin();) {
        --m;
        const auto found =
            index.byCode.find(std::string_view(m->name.GetString(), m->name.GetStringLength()));
        if (found == index.byCode.end()) continue;
        const double value = m->value.IsNumber() ? m->value.GetDouble() : 0.0;
        for (size_t i : found->second) SCFS[i] = value;
    }

    // The inherited reader has made sure that the allowances are an object.
    const rapidjson::Value& A = J.FindMember("Allowances")->value;
    R180().SetFromJSON(A);
    R165().SetFromJSON(A);
    R150().SetFromJSON(A);
    const TCertFamily family = Certificate().Family;
    for (const TCustomScoringOption& option : ScoringOptions()) {
        if (option.Families.Contains(family) && option.ScoringKinds.Contains(skQVR)) {
            Curve(option.FileCodes[skQVR]).SetFromJSON(A);
        }
    }
}

void TQVRBoat2::SetFromRMSText(std::string_view ARMS) {
    TQVRBoat::SetFromRMSText(ARMS);
    const FixedWidthLine line(ARMS);
    const CoefIndex& index = Coefs();
    for (size_t i = 0; i < SCFS.size(); ++i) {
        double value = 0;
        const int column = index.legacyColumn[i];
        SCFS[i] = column > 0 && TryStrToFloat(line.Field(column, 6), value) ? value : 0.0;
    }
}

double TQVRBoat2::GetSN(int i) const {
    if (i < 0 || i >= static_cast<int>(SCFS.size())) throw EQVRException("Invalid index");
    return SCFS[static_cast<size_t>(i)];
}

double TQVRBoat2::GetSN(std::string_view FC) const {
    const auto& coefs = SingleNumberCoefs();
    double result = 0;
    for (size_t i = 0; i < coefs.size() && i < SCFS.size(); ++i) {
        if (SameText(coefs[i].FileCode, FC)) result = SCFS[i];
    }
    return result;
}

}  // namespace qvr
