// A certificate record's own members, gathered from the JSON reader's events as the record streams
// past, without building a boat: the texts that fill the table's columns, the wind speeds, the
// allowances of the curve asked for, and whether the boat readers are sure to take the record as it
// stands. Only then do these fields stand for the boat; for any other record (a column that is not
// a text, an allowance that is not a full array of numbers, ...) the caller reads it with a whole
// boat, whose answer, a boat or an error, is the one that counts.
#pragma once

#include <rapidjson/rapidjson.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/curve.h"
#include "engine/datetime.h"
#include "engine/types.h"

namespace qvr {

class CollectionStream;
class TQVRBoat;

class RecordFields {
public:
    // The members that fill the table's columns, by their names in a record.
    enum Field { BIN, NatAuth, YachtName, SailNo, CType, IssueDate, RefNo, YClass, FieldCount };

    // Starts a record whose opening brace the reader has just taken from `stream`, which captures
    // the record's text. The allowances named `curveCode` ignoring letter case are kept (none for
    // an empty code).
    void Start(CollectionStream& stream, std::string_view curveCode);

    // The reader's events inside the record, up to its closing brace.
    bool Null();
    bool Bool(bool b);
    bool Int(int i);
    bool Uint(unsigned u);
    bool Int64(int64_t i);
    bool Uint64(uint64_t u);
    bool Double(double d);
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return Other(); }
    bool String(const char* s, rapidjson::SizeType n, bool copy);
    bool Key(const char* s, rapidjson::SizeType n, bool copy);
    bool StartObject();
    bool EndObject(rapidjson::SizeType members);
    bool StartArray();
    bool EndArray(rapidjson::SizeType elements);
    // The closing brace of the record has been read.
    bool Done() const { return depth_ == 0; }

    // The boat readers take the record as it stands and read these fields from it.
    bool Plain() const;
    // A record text whose first member is "rms" is read by a boat as a collection.
    bool FirstMemberIsRms() const { return firstIsRms_; }

    // A column's text: the member's string, empty when it is missing or null.
    const std::string& Text(Field f) const { return text_[f]; }
    // The "IssueDate" member read as a date-time, 0 when it is none.
    TDateTime IssueDateTime() const;
    const TWSArray& WindSpeeds() const { return windSpeeds_; }
    // The curve with this file code as a boat reads it from the record: the first allowances
    // member of exactly that name (kept only if Start asked for it), or zeros without one.
    std::unique_ptr<TQVRCurve> Curve(const std::string& fileCode) const;

private:
    enum Member { mOther, mText, mNumber, mAllowances };

    bool Other();
    bool Number(double value, bool isInt);
    void ElementNotNumber();
    void ReadExactly(std::vector<double>& values);

    CollectionStream* stream_ = nullptr;
    std::string curveCode_;
    int depth_ = 0;  // open containers of the record

    bool firstIsRms_ = false;
    bool firstKey_ = true;
    bool plain_ = true;
    // The record's member being read, at depth 1.
    Member member_ = mOther;
    int field_ = 0;
    bool seen_[FieldCount + 3] =
        {};  // fields, then LOA, CDL and Allowances: first of a name counts
    std::string text_[FieldCount];

    // Inside the first "Allowances" object: its member being read, at depth 2, and its array.
    bool inAllowances_ = false;
    bool windSpeedsSeen_ = false;
    bool readingWindSpeeds_ = false;
    bool keeping_ = false;  // the member is one of the kept allowances
    bool leading_ = true;   // every element so far a number (whole numbers for the wind speeds)
    size_t numbers_ = 0;    // leading numbers of the array
    size_t fewest_ = SIZE_MAX;
    TWSArray windSpeeds_;
    std::vector<std::pair<std::string, std::vector<double>>> kept_;
    std::string memberName_;
    size_t keptFrom_ = 0;  // where the kept array being read begins in the record's text
};

// The file codes of the curves a boat reads from a JSON record, in the boat's order: they depend
// on the certificate type alone, and are learnt from the boat reader itself once per type.
class CurveCodes {
public:
    using MakeBoat = std::unique_ptr<TQVRBoat> (*)();
    explicit CurveCodes(MakeBoat make) : make_(make) {}

    const std::vector<std::string>& Of(const std::string& cType);
    // The position of the curve with a file code (letter case ignored), or -1.
    int Find(const std::string& cType, std::string_view fileCode);

private:
    MakeBoat make_;
    std::vector<std::pair<std::string, std::vector<std::string>>> known_;
};

// A record text scanned alone, keeping the allowances named `curveCode`. False when the text is
// not one JSON object that the boat readers take as it stands (then `fields` says nothing).
bool ReadPlainRecord(std::string_view text, std::string_view curveCode, RecordFields& fields);

}  // namespace qvr
