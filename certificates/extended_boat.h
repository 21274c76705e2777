// TQVRBoat2, the extended boat, as the certificate loader builds it: the engine's boat plus the
// single-number coefficients of every scoring option (SCFS, one per SingleNumberCoefs() entry), the
// downwind curves at 150, 165 and 180 degrees, the family's own performance curves, and the boat's
// certificate type. Build it with TQVRBoat::Create<TQVRBoat2>(text) so its readers run.
#pragma once

#include <locale>
#include <string>
#include <string_view>
#include <vector>

#include "certificates/catalogue.h"
#include "engine/boat.h"

namespace qvr {

// One single-number coefficient a certificate sets: its file code, whether it is a time-on-distance
// allowance (s/NM) or a time-on-time factor, and its value.
struct TSetCoefficient {
    std::string FileCode;
    TScoringKind Kind = skTOD;
    double Value = 0;
};

class TQVRBoat2 : public TQVRBoat {
public:
    TQVRBoat2();

    const TWAArray& GetWindAngles() const override;
    void SetFromJSON(const rapidjson::Value& J) override;
    void SetFromRMSText(std::string_view ARMS) override;

    // The catalogue row of the boat's certificate type text (the Init record when none).
    TKTRCertificate Certificate() const;
    TQVRCurve& R150() { return Curve("DW150"); }
    TQVRCurve& R165() { return Curve("DW165"); }
    TQVRCurve& R180() { return Curve("DW180"); }

    // SCFS[i]; EQVRException "Invalid index" outside it.
    double GetSN(int i) const;
    // The coefficient stored under a file code (ignoring case, last entry); 0 when no option
    // uses the code.
    double GetSN(std::string_view FC) const;

    // Every curve value by wind speed as a tab-separated table, rows separated by a single
    // carriage return, numbers with the decimal separator of `locale` (the user's).
    std::string CurvesToString(const std::locale& locale = std::locale());
    // The polar table in the Expedition layout, invariant numbers, every row ending in a line
    // feed; optionally an identification line and a low-wind row labelled LowWS interpolated at
    // LowWSOrigin knots.
    std::string ToExpedition(bool forExpedition, double LowWS, double LowWSOrigin);

    // The coefficients that are set (not 0), in the order of SingleNumberCoefs().
    std::vector<TSetCoefficient> SetCoefficients() const;
    // The same as text: file code, kind name ("ToD", "ToT") and the value in the general format
    // of data files, tab-separated, one coefficient a line, each ending in a line feed.
    std::string CoefsToString() const;

    std::vector<double> SCFS;

private:
    // The certificate lookup, cached for the type text it was made for.
    mutable std::string certificateFor_ = "\x01";
    mutable TKTRCertificate certificate_;
};

// The locale the user's environment names, for the curve table's numbers; the classic one when
// the environment names none that exists here.
std::locale UserNumberLocale();

}  // namespace qvr
