// The differences between two certificates of a boat (last year's and this year's, the issued one
// and a corrected one): per curve file code present in either, per wind speed, both allowances
// with their difference in s/NM and per cent; the beat and gybe angles likewise in degrees; the
// single-number coefficients that differ. With a race, the race scored again with the second
// certificate in place of the first shows which ranks and corrected times change.
#pragma once

#include <cstddef>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "certificates/catalogue.h"

namespace qvr {

struct ValueRow {
    int WindKnots = 0;
    std::optional<double> A, B;  // none: that certificate has no value at this wind speed
    bool Differs() const { return A != B; }
    // B − A, and that as per cent of A; none when either side is missing (or A is 0).
    std::optional<double> Difference() const;
    std::optional<double> Percent() const;
};

struct CurveDifference {
    std::string Code;  // "WL", "Beat", "R90", "BeatAngle", "GybeAngle"
    std::string Unit;  // "s/NM" or "degrees"
    bool InA = false, InB = false;
    std::vector<ValueRow> Rows;  // every wind speed of either certificate, ascending
    bool Differs() const;
};

struct CoefficientDifference {
    std::string FileCode;
    TScoringKind Kind = skTOD;
    double A = 0, B = 0;  // 0: not set
};

struct CertificateDifference {
    std::string LabelA, LabelB;           // "GBR 1234 North Heron (certificate 123)"
    std::vector<CurveDifference> Curves;  // in A's order, then the codes only B has
    std::vector<CoefficientDifference> Coefficients;
    bool Same() const;
};

// Both texts are certificate records (JSON or legacy lines); reading errors are raised.
CertificateDifference CompareCertificates(std::string_view recordA, std::string_view recordB);

struct RescoredBoat {
    size_t Index = 0;
    std::string Label;
    std::optional<int> RankA, RankB;  // finished boats only
    double CorrectedA = 0, CorrectedB = 0;
};

struct RaceWithCertificate {
    size_t Replaced = 0;                // the boat whose certificate was A
    std::vector<RescoredBoat> Changed;  // boats whose rank or whole-second corrected time changes
};

// Scores the race element `race` (not changed) as it is and once more with record B in place of
// the boat whose "rms" is record A (the same text; else the same sail number and yacht name).
// Raises when no boat of the race has certificate A, or when the race cannot be scored.
RaceWithCertificate RescoreWithCertificate(pugi::xml_node race, std::string_view recordA,
                                           std::string_view recordB);

}  // namespace qvr
