/*
 * Checks one curve of each boat in a collection, recording a failure per row instead of stopping
 * at the first. TCollectionCheck keeps the file code across rows. An empty code is decided by the
 * first row from the first curve of its boat. If that first row cannot be read, the check stops
 * and its error is kept for FirstBoatError. CheckText tries the plain-record path through
 * RecordFields and otherwise builds a TQVRBoat2 for CheckBoat, and every path goes through Decide
 * and Report. CheckCurveAtPosition is separate and keeps no state: it checks a curve by its place
 * in a boat's own list.
 */
#include "sources/collection_check.h"

#include "certificates/extended_boat.h"
#include "engine/errors.h"

namespace qvr {
namespace {

std::unique_ptr<TQVRBoat> MakeBoat2() { return std::make_unique<TQVRBoat2>(); }

Exception NoCurve(const std::string& code) {
    return Exception("The boat has no curve \"" + code + "\"");
}

}  // namespace

TCollectionCheck::TCollectionCheck(std::string code)
    : code_(std::move(code)), deciding_(code_.empty()), codes_(MakeBoat2) {}

void TCollectionCheck::Report(size_t row, std::string boat, const std::exception& problem) {
    failures_.push_back({row, std::move(boat), DescribeError(problem)});
}

// The first boat decides an open code; false when there is nothing to check from now on.
bool TCollectionCheck::Decide(size_t row, const TQVRBoat2* boat) {
    if (stopped_) return false;
    if (!deciding_ || row != 0) return true;
    deciding_ = false;
    // A boat without curves, or the null boat passed by CheckFields, leaves code_ empty, which
    // stops every later row.
    if (boat && !boat->Curves().empty()) code_ = boat->Curves().front()->FileCode();
    stopped_ = code_.empty();
    return !stopped_;
}

void TCollectionCheck::CheckFields(size_t row, const RecordFields& fields) {
    if (!Decide(row, nullptr)) return;
    auto boat = [&] {
        return "row " + std::to_string(row + 1) + " " + fields.Text(RecordFields::SailNo) + " " +
               fields.Text(RecordFields::YachtName);
    };
    // Collections hold few certificate types, mostly in runs.
    const std::string& cType = fields.Text(RecordFields::CType);
    // The lookup repeats while lastFileCode_ is empty, so a type lacking the curve is looked up
    // again on each of its rows.
    if (cType != lastType_ || lastFileCode_.empty()) {
        const int position = codes_.Find(cType, code_);
        lastType_ = cType;
        lastFileCode_ = position < 0 ? "" : codes_.Of(cType)[static_cast<size_t>(position)];
    }
    if (lastFileCode_.empty()) return Report(row, boat(), NoCurve(code_));
    try {
        fields.Curve(lastFileCode_)->Check();
    } catch (const std::exception& e) {
        Report(row, boat(), e);
    }
}

void TCollectionCheck::CheckText(size_t row, const std::string& text) {
    if (stopped_) return;
    // While row 0 still decides the code there is no code to read a plain record with, so that row
    // is always read as a whole boat.
    if (!deciding_ && ReadPlainRecord(text, code_, fields_)) return CheckFields(row, fields_);
    std::unique_ptr<TQVRBoat2> boat;
    try {
        boat = TQVRBoat::Create<TQVRBoat2>(text);
    } catch (const std::exception& e) {
        // Only the deciding first row stops the check; a later unreadable row is one failure
        // labelled just "row N".
        if (deciding_ && row == 0) {
            firstBoatError_ = std::current_exception();
            stopped_ = true;
            return;
        }
        return Report(row, "row " + std::to_string(row + 1), e);
    }
    CheckBoat(row, *boat);
}

void TCollectionCheck::CheckBoat(size_t row, const TQVRBoat2& boat) {
    if (!Decide(row, &boat)) return;
    const std::string who =
        "row " + std::to_string(row + 1) + " " + boat.SailNo + " " + boat.YachtName;
    const TQVRCurve* curve = boat.FindCurve(code_);
    if (!curve) return Report(row, who, NoCurve(code_));
    try {
        curve->Check();
    } catch (const std::exception& e) {
        Report(row, who, e);
    }
}

std::string CheckCurveAtPosition(const std::string& record, int position, CurveCodes& codes,
                                 RecordFields& fields, std::string& who) {
    const auto at = static_cast<size_t>(position);
    const Exception none("The boat has no curve at position " + std::to_string(position + 1));
    const std::vector<std::string>& usual = codes.Of("");
    // The plain path is used only when the type's own list holds the usual code at the same
    // position, so the curve read by code is the one at that place.
    if (position >= 0 && at < usual.size() && ReadPlainRecord(record, usual[at], fields)) {
        const std::vector<std::string>& own = codes.Of(fields.Text(RecordFields::CType));
        if (at < own.size() && own[at] == usual[at]) {
            who = fields.Text(RecordFields::SailNo) + " " + fields.Text(RecordFields::YachtName);
            try {
                fields.Curve(own[at])->Check();
                return "";
            } catch (const std::exception& e) {
                return DescribeError(e);
            }
        }
    }
    try {
        const auto boat = TQVRBoat::Create(record);
        who = boat->SailNo + " " + boat->YachtName;
        // A position outside the boat's list gives "no curve at position N+1": position 2 reads
        // "position 3".
        if (position < 0 || at >= boat->Curves().size()) return DescribeError(none);
        boat->Curves()[at]->Check();
        return "";
    } catch (const std::exception& e) {
        return DescribeError(e);
    }
}

}  // namespace qvr
