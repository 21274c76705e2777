/*
 * Compares two certificate records and rescores a race with one certificate swapped for another.
 * For the comparison, both records are read, and each curve present in either record becomes rows
 * keyed by wind speed, holding each side's value or none. The beat and gybe angle tables get the
 * same treatment, and only the single-number coefficients whose values differ are kept. For the
 * rescore, the race element is copied twice and the matching boat's "rms" is replaced in one copy.
 * Both copies are scored, and the boats whose rank or whole-second corrected time changed are
 * listed.
 */
#include "results/certificate_diff.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "certificates/extended_boat.h"
#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/race.h"
#include "engine/race_document.h"
#include "engine/text.h"
#include "results/placing.h"
#include "results/wind_sweep.h"

namespace qvr {
namespace {

// Index 0 goes to RaceBoatLabel. The certificate number is added only when it is non-empty after
// trimming.
std::string Label(const TQVRBoat& b) {
    std::string label = RaceBoatLabel(b.SailNo, b.YachtName, 0);
    if (!Trim(b.CertNo).empty()) label += " (certificate " + std::string(Trim(b.CertNo)) + ")";
    return label;
}

// Values by wind speed; the last of a repeated wind speed, as the engine's lookups take it.
std::map<int, double> ByWind(const TQVRBase& table) {
    std::map<int, double> values;
    const TWSArray& winds = table.WindSpeeds();
    // The loop stops at the shorter of Count() and the wind list. Assigning into the map keeps the
    // last value of a repeated wind: winds {6, 8, 8} with values {400, 380, 370} give 8 → 370.
    for (int i = 0; i < table.Count() && static_cast<size_t>(i) < winds.size(); ++i) {
        values[winds[static_cast<size_t>(i)]] = table.Values(i);
    }
    return values;
}

// A reader gives a curve the record lacks as allowances of 0: that is no curve.
const TQVRBase* Present(const TQVRBase* table) {
    // A null table, an empty array or an array of all zeros all count as absent.
    if (!table) return nullptr;
    const auto& values = table->GetArray();
    return std::any_of(values.begin(), values.end(), [](double v) { return v != 0; }) ? table
                                                                                      : nullptr;
}

CurveDifference Compare(std::string code, std::string unit, const TQVRBase* a, const TQVRBase* b) {
    a = Present(a);
    b = Present(b);
    CurveDifference c{std::move(code), std::move(unit), a != nullptr, b != nullptr, {}};
    // Both maps are merged by wind speed, and a side with no value stays empty. std::map keeps the
    // rows ascending: A with 6 and 8 and B with 8 and 10 give the rows 6 (A only), 8 (both) and 10
    // (B only).
    const std::map<int, double> va = a ? ByWind(*a) : std::map<int, double>{};
    const std::map<int, double> vb = b ? ByWind(*b) : std::map<int, double>{};
    std::map<int, ValueRow> rows;
    for (const auto& [w, v] : va) rows[w].A = v;
    for (const auto& [w, v] : vb) rows[w].B = v;
    for (auto& [w, row] : rows) {
        row.WindKnots = w;
        c.Rows.push_back(row);
    }
    return c;
}

}  // namespace

std::optional<double> ValueRow::Difference() const {
    if (!A || !B) return std::nullopt;
    return *B - *A;
}

std::optional<double> ValueRow::Percent() const {
    // The A == 0 test avoids dividing by zero. For example, A = 400 and B = 410 give 2.5.
    if (!A || !B || *A == 0) return std::nullopt;
    return (*B - *A) / *A * 100;
}

bool CurveDifference::Differs() const {
    // A curve found in only one certificate differs even when it has no rows. Otherwise a row
    // differs when one side is missing or the doubles are not exactly equal.
    return InA != InB ||
           std::any_of(Rows.begin(), Rows.end(), [](const ValueRow& r) { return r.Differs(); });
}

// Coefficients holds only differing entries, so an empty list means none differ.
bool CertificateDifference::Same() const {
    return Coefficients.empty() &&
           std::none_of(Curves.begin(), Curves.end(), [](const auto& c) { return c.Differs(); });
}

CertificateDifference CompareCertificates(std::string_view recordA, std::string_view recordB) {
    const auto a = TQVRBoat::Create<TQVRBoat2>(recordA);
    const auto b = TQVRBoat::Create<TQVRBoat2>(recordB);
    CertificateDifference d;
    d.LabelA = Label(*a);
    d.LabelB = Label(*b);
    // A's present curves come first, in A's order, each matched with B's curve of the same code.
    // An absent curve on B's side shows as InB false.
    for (const auto& curve : a->Curves()) {
        if (!Present(curve.get())) continue;
        d.Curves.push_back(
            Compare(curve->FileCode(), "s/NM", curve.get(), b->FindCurve(curve->FileCode())));
    }
    for (const auto& curve : b->Curves()) {
        // Only the codes whose curve is absent or all zeros on A's side are added here, so no code
        // is listed twice.
        if (Present(curve.get()) && !Present(a->FindCurve(curve->FileCode()))) {
            d.Curves.push_back(Compare(curve->FileCode(), "s/NM", nullptr, curve.get()));
        }
    }
    // The angle tables are always added. When both are absent, InA equals InB, there are no rows,
    // and Differs() is false.
    d.Curves.push_back(Compare("BeatAngle", "degrees", a->BeatAngles.get(), b->BeatAngles.get()));
    d.Curves.push_back(Compare("GybeAngle", "degrees", a->RunAngles.get(), b->RunAngles.get()));

    std::vector<CoefficientDifference> coefs;
    for (const TSetCoefficient& c : a->SetCoefficients()) {
        coefs.push_back({c.FileCode, c.Kind, c.Value, b->GetSN(c.FileCode)});
    }
    for (const TSetCoefficient& c : b->SetCoefficients()) {
        // B's coefficients already listed from A (matched with SameText) are skipped. The rest get
        // A's GetSN value for the same code.
        const bool listed = std::any_of(coefs.begin(), coefs.end(), [&](const auto& x) {
            return SameText(x.FileCode, c.FileCode);
        });
        if (!listed) coefs.push_back({c.FileCode, c.Kind, a->GetSN(c.FileCode), c.Value});
    }
    for (const CoefficientDifference& c : coefs) {
        // Only entries whose two values are not exactly equal are kept.
        if (c.A != c.B) d.Coefficients.push_back(c);
    }
    return d;
}

RaceWithCertificate RescoreWithCertificate(pugi::xml_node raceNode, std::string_view recordA,
                                           std::string_view recordB) {
    // Two copies keep raceNode unchanged: one is scored as it stands, the other with record B.
    pugi::xml_document asIs, replaced;
    asIs.append_copy(raceNode);
    replaced.append_copy(raceNode);
    const std::vector<pugi::xml_node> boats =
        ChildrenNamed(replaced.document_element().child("boats"), "boat");
    const auto a = TQVRBoat::Create(recordA);
    std::optional<size_t> match;
    // The first pass looks for the same trimmed record text. Only if none matches does the second
    // pass read each boat's record and compare sail number and yacht name.
    for (size_t i = 0; i < boats.size() && !match; ++i) {
        if (Trim(boats[i].attribute("rms").value()) == Trim(recordA)) match = i;
    }
    for (size_t i = 0; i < boats.size() && !match; ++i) {
        const auto b = TQVRBoat::Create(boats[i].attribute("rms").value());
        if (SameText(Trim(b->SailNo), Trim(a->SailNo)) &&
            SameText(Trim(b->YachtName), Trim(a->YachtName))) {
            match = i;
        }
    }
    if (!match)
        throw Exception("no boat of the race has the first certificate (" + Label(*a) + ")");
    // Reading B here makes a bad record raise its own reading error, not a scoring error.
    TQVRBoat::Create(recordB);  // a record that cannot be read is told as such, not as the race's
    SetAttr(boats[*match], "rms", std::string(recordB));

    TQVRRace before(asIs.document_element()), after(replaced.document_element());
    before.Score();
    after.Score();
    const size_t n = static_cast<size_t>(before.Count());
    std::vector<double> ca(n), cb(n);
    std::vector<bool> finished(n);
    for (size_t i = 0; i < n; ++i) {
        const TQVRBoat& b = before.Boats(static_cast<int>(i));
        // Times are rounded to whole seconds before ranking and comparing. Whether a boat finished
        // comes from the unchanged race, because only "rms" differs between the copies.
        ca[i] = RoundHalfAway(b.CorrectedSeconds);
        cb[i] = RoundHalfAway(after.Boats(static_cast<int>(i)).CorrectedSeconds);
        finished[i] = ClassifyFinish(before.StartTime, b.FinishTime) == FinishState::Finished;
    }
    const auto ra = RankByCorrectedTime(ca, finished), rb = RankByCorrectedTime(cb, finished);
    RaceWithCertificate result;
    result.Replaced = *match;
    for (size_t i = 0; i < n; ++i) {
        // Index i is taken as the same boat in both races. A boat is listed only if its rank or
        // its rounded time changed.
        if (ra[i] == rb[i] && ca[i] == cb[i]) continue;
        const TQVRBoat& b = after.Boats(static_cast<int>(i));
        // The stored corrected times are the unrounded ones.
        result.Changed.push_back({i, RaceBoatLabel(b.SailNo, b.YachtName, i), ra[i], rb[i],
                                  before.Boats(static_cast<int>(i)).CorrectedSeconds,
                                  b.CorrectedSeconds});
    }
    return result;
}

}  // namespace qvr
