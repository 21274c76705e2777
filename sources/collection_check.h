// The curve check of `qvr check`, boat by boat: the curve with one file code (letter case ignored)
// of every boat, checked as a window checks it after rebuilding the boat from its record text. A
// plain JSON record (see RecordFields) gives that one curve without a boat being built; any other
// record is read with a whole TQVRBoat2. It runs as a collection loads, so that each record is
// read once, or over the rows of a loaded table.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "sources/record_fields.h"

namespace qvr {

class TQVRBoat2;

class TCollectionCheck {
public:
    // An empty code: the first curve of the first boat, as the browser selects it.
    explicit TCollectionCheck(std::string code);

    struct Failure {
        size_t row;           // from 0
        std::string boat;     // "row N SailNo YachtName", or "row N" when the boat cannot be read
        std::string problem;  // "<kind>: <message>"
    };

    // The file code checked; empty until the first boat has decided it, and after if it has none.
    const std::string& Code() const { return code_; }
    const std::vector<Failure>& Failures() const { return failures_; }
    // What kept the first boat from deciding the curve (it could not be read); null if nothing.
    std::exception_ptr FirstBoatError() const { return firstBoatError_; }

    // Row `row` of a plain record (not one whose first member is "rms"), its fields read with
    // Code()'s allowances kept.
    void CheckFields(size_t row, const RecordFields& fields);
    // Row `row` from its record text.
    void CheckText(size_t row, const std::string& text);
    // Row `row` from the boat read from its text.
    void CheckBoat(size_t row, const TQVRBoat2& boat);

private:
    void Report(size_t row, std::string boat, const std::exception& problem);
    bool Decide(size_t row, const TQVRBoat2* boat);

    std::string code_;
    bool deciding_;
    bool stopped_ = false;
    std::exception_ptr firstBoatError_;
    std::vector<Failure> failures_;
    CurveCodes codes_;
    std::string lastType_, lastFileCode_;  // the curve's file code for the last type looked up
    RecordFields fields_;
};

// The curve at `position` (from 0) of a boat's own curve list checked, the boat rebuilt from its
// record text as the certificate browser's "Check next" rebuilds it: a TQVRBoat, whose list holds
// the curves in the order its reader made them (a legacy line orders them otherwise than a JSON
// record). A plain record gives that curve alone. `codes` must make TQVRBoat objects. Returns ""
// when the curve passes, else "<kind>: <message>"; `who` becomes "SailNo YachtName", or stays
// empty when the record cannot be read.
std::string CheckCurveAtPosition(const std::string& record, int position, CurveCodes& codes,
                                 RecordFields& fields, std::string& who);

}  // namespace qvr
