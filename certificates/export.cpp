// A boat's curves as text: the tab-separated curve table and the Expedition polar table.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "certificates/export_text.h"
#include "certificates/extended_boat.h"
#include "certificates/scoring_types.h"
#include "engine/number_format.h"

namespace qvr {
namespace {

// Used as the allowance at 0 degrees, so AppendRow's 3600 / H shows a speed of 0 there.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

double CosDeg(double degrees) { return std::cos(degrees * (std::numbers::pi / 180)); }

struct PolarPoint {  // a true wind angle and the allowance (s/NM) of sailing at it
    double TWA;
    double H;
};

// Drops a point of allowance 0; a point on an angle already taken moves down a degree for
// every point it meets there.
void AddPoint(std::vector<PolarPoint>& row, double twa, double h) {
    // e.g. with 150 and then 149 already in the row, a new point at 150 meets 150 and becomes 149,
    // then meets 149 and becomes 148. The order of the row decides the outcome.
    if (h == 0) return;
    for (const PolarPoint& p : row) {
        if (p.TWA == twa) twa -= 1;
    }
    row.push_back({twa, h});
}

void AppendRow(std::string& text, double label, std::vector<PolarPoint> row) {
    // A stable sort keeps points moved onto the same angle in the order they were added.
    std::stable_sort(row.begin(), row.end(),
                     [](const PolarPoint& a, const PolarPoint& b) { return a.TWA < b.TWA; });
    text += FloatToStr(label);
    for (const PolarPoint& p : row) {
        text += '\t';
        text += PatternText(RoundToStep(p.TWA, 1), 1);
        text += '\t';
        // 3600 over the allowance in seconds per mile gives knots: 450 s/NM gives 8, and the
        // infinite allowance gives 0.
        text += PatternText(RoundToStep(3600 / p.H, 2), 2);
    }
    text += '\n';
}

}  // namespace

std::string PatternText(double value, int decimals, char separator) {
    // e.g. 8.50 becomes "8.5" and 12.00 becomes "12". Zeros are trimmed only after a point, so
    // "120" keeps its zero. The separator is swapped in last so the trimming still finds '.'.
    std::string text = FormatFixed(value + 0.0, decimals);  // + 0.0: no "-0"
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

std::string TQVRBoat2::CurvesToString(const std::locale& locale) {
    // Values use the given locale's decimal mark, e.g. a comma, while the header and labels are
    // unchanged.
    const char separator = std::use_facet<std::numpunct<char>>(locale).decimal_point();
    std::string text = "TWA/WS";
    for (int ws : WindSpeeds()) text += "\t" + std::to_string(ws);
    auto row = [&](const std::string& label, const TQVRBase* table) {
        // Each row starts with a carriage return, so no line end follows the last row.
        text += '\r';
        text += label;
        // A missing angle table still writes its label, as a row without values.
        if (!table) return;
        for (double v : table->GetArray()) {
            text += '\t';
            text += PatternText(RoundToStep(v, 1), 2, separator);
        }
    };
    row("beatangles", BeatAngles.get());
    row("beatvmg", &Beat());
    for (int angle : WindAngles()) row(std::to_string(angle), Reach(angle));
    row("runvmg", &Run());
    row("gybeangles", RunAngles.get());
    return text;
}

std::string TQVRBoat2::ToExpedition(bool forExpedition, double LowWS, double LowWSOrigin) {
    std::string text;
    if (forExpedition) text = "!" + BIN + " " + YachtName + " " + SailNo + "\n";
    if (!BeatAngles || !RunAngles) return text;

    // The extra row is labelled LowWS while its allowances are interpolated at LowWSOrigin, and
    // each speed is turned into an allowance by 3600 / v.
    if (LowWSOrigin != 0) {
        const double w = LowWSOrigin;
        const double beta = BeatAngles->Values(0);
        const double gamma = RunAngles->Values(0);
        std::vector<PolarPoint> row;
        // Beat and run are VMG allowances, and the cosine turns them into the allowance along the
        // sailed angle. e.g. a run angle of 150 multiplies by cos 30, about 0.866.
        AddPoint(row, beta, CosDeg(beta) * 3600 / Beat().InterpolateVelocity(w));
        AddPoint(row, gamma, CosDeg(180 - gamma) * 3600 / Run().InterpolateVelocity(w));
        AddPoint(row, 0, kInfinity);
        AddPoint(row, 165, 3600 / R165().InterpolateVelocity(w));
        AddPoint(row, 180, 3600 / R180().InterpolateVelocity(w));
        for (int angle : WindAngles()) {
            // A run angle below 150 leaves the 150 degree point to the downwind curve.
            if (angle == 150 && !(gamma >= 150)) {
                AddPoint(row, 150, 3600 / R150().InterpolateVelocity(w));
            } else {
                AddPoint(row, angle, 3600 / Reach(angle)->InterpolateVelocity(w));
            }
        }
        AppendRow(text, LowWS, std::move(row));
    }

    // The table rows are built the same way from the stored values at each listed speed, with no
    // interpolation.
    for (size_t i = 0; i < WindSpeeds().size(); ++i) {
        const int ii = static_cast<int>(i);
        const double beta = BeatAngles->Values(ii);
        const double gamma = RunAngles->Values(ii);
        std::vector<PolarPoint> row;
        AddPoint(row, beta, CosDeg(beta) * Beat().Values(ii));
        AddPoint(row, gamma, CosDeg(180 - gamma) * Run().Values(ii));
        AddPoint(row, 0, kInfinity);
        AddPoint(row, 165, R165().Values(ii));
        AddPoint(row, 180, R180().Values(ii));
        for (int angle : WindAngles()) {
            if (angle == 150 && !(gamma >= 150)) {
                AddPoint(row, 150, R150().Values(ii));
            } else {
                AddPoint(row, angle, Reach(angle)->Values(ii));
            }
        }
        AppendRow(text, WindSpeeds()[i], std::move(row));
    }
    return text;
}

std::vector<TSetCoefficient> TQVRBoat2::SetCoefficients() const {
    const auto& coefs = SingleNumberCoefs();
    std::vector<TSetCoefficient> set;
    // Coefficients are paired with SCFS by index, up to the shorter of the two, and zero values
    // are left out.
    for (size_t i = 0; i < coefs.size() && i < SCFS.size(); ++i) {
        if (SCFS[i] != 0) set.push_back({coefs[i].FileCode, coefs[i].ScoringKind, SCFS[i]});
    }
    return set;
}

std::string TQVRBoat2::CoefsToString() const {
    std::string text;
    for (const TSetCoefficient& c : SetCoefficients()) {
        // One tab-separated line per set coefficient: file code, kind display name, value.
        text += c.FileCode + '\t' + ScoringKindNames[c.Kind] + '\t' + FloatToStr(c.Value) + '\n';
    }
    return text;
}

std::locale UserNumberLocale() {
    // std::locale("") throws std::runtime_error when the environment names a locale that is not
    // available, and the classic locale is used then.
    try {
        return std::locale("");
    } catch (const std::runtime_error&) {
        return std::locale::classic();
    }
}

}  // namespace qvr
