/*
 * Gathers a JSON certificate record's columns, wind speeds and one curve's allowances from
 * rapidjson's SAX events, without building a boat, and judges whether those fields can stand for
 * the record. OneRecord passes on only the first object's events: its opening brace starts capture
 * and calls RecordFields::Start, and once RecordFields' depth returns to 0 every further event
 * returns false, which stops the reader. RecordFields works by depth: at 1 it fills column texts
 * and marks first occurrences of known members, and at 2 and 3, inside the first Allowances
 * object, it checks WindSpeeds and counts each array's leading numbers. CurveCodes asks a real
 * boat, once per type.
 */
#include "sources/record_fields.h"

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <climits>
#include <span>

#include "engine/boat.h"
#include "engine/json.h"
#include "engine/text.h"
#include "sources/collection_stream.h"

namespace qvr {
namespace {

// Where the first member of each name lands; the reader looks members up by exact name.
constexpr int kLOA = RecordFields::FieldCount, kCDL = kLOA + 1, kAllowances = kLOA + 2;

struct Named {
    std::string_view name;
    int slot;
};

// LOA and CDL are only checked to be numbers or null; their values are not kept.
constexpr Named kMembers[] = {
    {"BIN", RecordFields::BIN},
    {"NatAuth", RecordFields::NatAuth},
    {"YachtName", RecordFields::YachtName},
    {"SailNo", RecordFields::SailNo},
    {"C_Type", RecordFields::CType},
    {"IssueDate", RecordFields::IssueDate},
    {"RefNo", RecordFields::RefNo},
    {"Class", RecordFields::YClass},
    {"LOA", kLOA},
    {"CDL", kCDL},
    {"Allowances", kAllowances},
};

}  // namespace

// Resets every per-record field, so one RecordFields can serve record after record; depth_ starts
// at 1 because the record's own opening brace has already been read. StartArray sets leading_ and
// numbers_ instead.
void RecordFields::Start(CollectionStream& stream, std::string_view curveCode) {
    stream_ = &stream;
    curveCode_.assign(curveCode);
    depth_ = 1;
    firstIsRms_ = false;
    firstKey_ = true;
    plain_ = true;
    member_ = mOther;
    std::fill(std::begin(seen_), std::end(seen_), false);
    for (std::string& t : text_) t.clear();
    inAllowances_ = windSpeedsSeen_ = readingWindSpeeds_ = keeping_ = false;
    fewest_ = SIZE_MAX;
    windSpeeds_.clear();
    kept_.clear();
}

bool RecordFields::Key(const char* s, rapidjson::SizeType n, bool) {
    const std::string_view key(s, n);
    if (depth_ == 1) {
        if (firstKey_) firstIsRms_ = SameText(key, "rms");
        firstKey_ = false;
        member_ = mOther;
        // An empty key skips the loop, since front() on it would be undefined; it then stays
        // mOther and its value is ignored.
        for (const Named& m : key.empty() ? std::span<const Named>() : std::span(kMembers)) {
            // Most members are none of these: the first letter rules nearly all of them out.
            if (m.name.front() != key.front() || m.name != key || seen_[m.slot]) continue;
            // Only the first member of a name is taken: a later duplicate finds seen_ set, stays
            // mOther and is ignored, so {"YachtName":"A","YachtName":"B"} gives the text A.
            seen_[m.slot] = true;
            field_ = m.slot;
            member_ = m.slot < FieldCount ? mText : m.slot == kAllowances ? mAllowances : mNumber;
            break;
        }
    } else if (depth_ == 2 && inAllowances_) {
        // Only the first WindSpeeds member is read as the wind speeds. The kept name keeps the
        // record's own spelling, which Curve later compares exactly.
        readingWindSpeeds_ = !windSpeedsSeen_ && key == "WindSpeeds";
        windSpeedsSeen_ = windSpeedsSeen_ || readingWindSpeeds_;
        keeping_ = !curveCode_.empty() && SameText(key, curveCode_);
        if (keeping_) memberName_.assign(key);
    }
    return true;
}

// A value that is none of the expected kinds where the readers look.
bool RecordFields::Other() {
    // At depth 1 an unexpected kind matters only for a known member, such as an object given for
    // YachtName; unknown members may hold anything.
    if (depth_ == 1) {
        if (member_ != mOther) plain_ = false;
    } else if (depth_ == 2 && inAllowances_) {
        plain_ = false;  // an allowance that is not an array
    } else if (depth_ == 3 && inAllowances_) {
        ElementNotNumber();
    }
    return true;
}

void RecordFields::ElementNotNumber() {
    // In WindSpeeds a non-number rules the record out; in any other allowance it only ends the run
    // of leading numbers, so [1.5, "x", 2] counts 1.
    if (readingWindSpeeds_) plain_ = false;
    leading_ = false;
}

bool RecordFields::Number(double value, bool isInt) {
    if (depth_ == 1) {
        // A number is fine for LOA, CDL and unknown members, but not as a column text or as the
        // Allowances value.
        if (member_ == mText || member_ == mAllowances) plain_ = false;
    } else if (depth_ == 2 && inAllowances_) {
        plain_ = false;
    } else if (depth_ == 3 && inAllowances_ && leading_) {
        if (readingWindSpeeds_) {
            // A list the boat readers refuse (not whole, not above 0, not ascending, beyond the
            // highest wind) goes the whole boat's way, which says why.
            if (!isInt || value <= 0 || value > MaxWindSpeed ||
                (!windSpeeds_.empty() && value <= windSpeeds_.back())) {
                plain_ = false;
                return true;
            }
            windSpeeds_.push_back(static_cast<int>(value));
        } else {
            ++numbers_;
            if (keeping_) kept_.back().second.push_back(value);
        }
    }
    return true;
}

bool RecordFields::Null() {
    // A null column or number member reads as empty or 0.
    if (depth_ == 1 && member_ != mAllowances) return true;
    return Other();
}

bool RecordFields::Bool(bool) { return Other(); }
bool RecordFields::Int(int i) { return Number(i, true); }
// A Uint above INT_MAX, and every Int64 or Uint64, counts as not whole, so such a wind speed rules
// the record out.
bool RecordFields::Uint(unsigned u) { return Number(u, u <= INT_MAX); }
bool RecordFields::Int64(int64_t i) { return Number(static_cast<double>(i), false); }
bool RecordFields::Uint64(uint64_t u) { return Number(static_cast<double>(u), false); }

bool RecordFields::Double(double d) { return Number(d, false); }

bool RecordFields::String(const char* s, rapidjson::SizeType n, bool) {
    if (depth_ == 1 && member_ == mText) {
        text_[field_].assign(s, n);
        return true;
    }
    return Other();
}

bool RecordFields::StartObject() {
    // seen_ has already turned a duplicate Allowances into mOther, so only the first Allowances
    // object is entered.
    if (depth_ == 1 && member_ == mAllowances) {
        inAllowances_ = true;
    } else {
        Other();
    }
    ++depth_;
    return true;
}

bool RecordFields::EndObject(rapidjson::SizeType) {
    --depth_;
    if (depth_ == 1) inAllowances_ = false;
    return true;
}

bool RecordFields::StartArray() {
    if (depth_ == 2 && inAllowances_) {
        leading_ = true;
        numbers_ = 0;
        if (keeping_) {
            kept_.emplace_back(memberName_, std::vector<double>());
            keptFrom_ = stream_->Captured().size() - 1;  // the bracket just taken
        }
    } else {
        Other();
    }
    ++depth_;
    return true;
}

bool RecordFields::EndArray(rapidjson::SizeType) {
    --depth_;
    // WindSpeeds is left out of fewest_, which ends as the shortest leading run among the other
    // allowance arrays, or SIZE_MAX when there are none.
    if (depth_ == 2 && inAllowances_ && !readingWindSpeeds_) {
        fewest_ = std::min(fewest_, numbers_);
        if (keeping_) ReadExactly(kept_.back().second);
    }
    return true;
}

// A kept allowance is read correctly rounded, as a boat reads its record text: each number again
// from its text in the array just read, where the reader's quick value may be a unit off.
void RecordFields::ReadExactly(std::vector<double>& values) {
    const std::string_view array = stream_->Captured().substr(keptFrom_);
    auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    // Starting at 1 skips the '[' at keptFrom_. Tokens are matched to values in order, which holds
    // because the kept values are exactly the leading numbers: "[ 1.5, 2 ]" yields the texts "1.5"
    // and "2".
    size_t p = 1;
    for (double& value : values) {
        while (p < array.size() && blank(array[p])) ++p;
        const size_t start = p;
        while (p < array.size() && array[p] != ',' && array[p] != ']' && !blank(array[p])) ++p;
        value = ExactDouble(value, array.substr(start, p - start));
        while (p < array.size() && (blank(array[p]) || array[p] == ',')) ++p;
    }
}

bool RecordFields::Plain() const {
    // Example: with six wind speeds and allowance arrays of 7 and 5 leading numbers, fewest_ is 5
    // and the record is not plain.
    return plain_ && seen_[kAllowances] && windSpeedsSeen_ && fewest_ >= windSpeeds_.size();
}

TDateTime RecordFields::IssueDateTime() const {
    return ParseIso8601(text_[IssueDate]).value_or(0.0);
}

std::unique_ptr<TQVRCurve> RecordFields::Curve(const std::string& fileCode) const {
    auto curve = std::make_unique<TQVRCurve>(ShareWindSpeeds(windSpeeds_));
    curve->SetFileCode(fileCode);
    for (const auto& [name, values] : kept_) {
        if (name != fileCode) continue;
        // Taking windSpeeds_.size() values stays in range only when Plain() held, which ensures
        // every allowance array has at least that many; extra values are dropped.
        curve->SetFromArray(TQVRArray(values.begin(), values.begin() + windSpeeds_.size()));
        break;
    }
    return curve;
}

const std::vector<std::string>& CurveCodes::Of(const std::string& cType) {
    for (const auto& [type, codes] : known_) {
        if (type == cType) return codes;
    }
    // A record with no allowances but the wind speeds: the boat makes all its curves, empty.
    rapidjson::Document stub;
    auto& allocator = stub.GetAllocator();
    stub.SetObject();
    stub.AddMember("C_Type", rapidjson::Value(cType.c_str(), allocator), allocator);
    rapidjson::Value allowances(rapidjson::kObjectType);
    allowances.AddMember("WindSpeeds", rapidjson::Value(rapidjson::kArrayType), allocator);
    stub.AddMember("Allowances", allowances, allocator);
    const std::unique_ptr<TQVRBoat> boat = make_();
    boat->SetFromJSON(stub);
    std::vector<std::string> codes;
    for (const auto& curve : boat->Curves()) codes.push_back(curve->FileCode());
    known_.emplace_back(cType, std::move(codes));
    return known_.back().second;
}

int CurveCodes::Find(const std::string& cType, std::string_view fileCode) {
    const std::vector<std::string>& codes = Of(cType);
    int found = -1;
    for (size_t i = 0; i < codes.size(); ++i) {
        // Every position is checked, so when two codes match ignoring case the later position is
        // returned.
        if (SameText(codes[i], fileCode)) found = static_cast<int>(i);
    }
    return found;
}

namespace {

// The events of one record object, and nothing after it.
class OneRecord {
public:
    // curveCode is held as a view, so its text must outlive the handler.
    OneRecord(CollectionStream& stream, std::string_view curveCode, RecordFields& fields)
        : stream_(stream), curveCode_(curveCode), fields_(fields) {}

    bool Null() { return Inside() && fields_.Null(); }
    bool Bool(bool b) { return Inside() && fields_.Bool(b); }
    bool Int(int i) { return Inside() && fields_.Int(i); }
    bool Uint(unsigned u) { return Inside() && fields_.Uint(u); }
    bool Int64(int64_t i) { return Inside() && fields_.Int64(i); }
    bool Uint64(uint64_t u) { return Inside() && fields_.Uint64(u); }
    bool Double(double d) { return Inside() && fields_.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool c) {
        return Inside() && fields_.RawNumber(s, n, c);
    }
    bool String(const char* s, rapidjson::SizeType n, bool c) {
        return Inside() && fields_.String(s, n, c);
    }
    bool Key(const char* s, rapidjson::SizeType n, bool c) {
        return Inside() && fields_.Key(s, n, c);
    }
    bool StartObject() {
        // The first StartObject is the record's own brace; it skips fields_.StartObject because
        // Start already counts it as depth 1.
        if (!started_) {
            started_ = true;
            stream_.StartCapture();
            fields_.Start(stream_, curveCode_);
            return true;
        }
        return Inside() && fields_.StartObject();
    }
    bool EndObject(rapidjson::SizeType n) { return Inside() && fields_.EndObject(n); }
    bool StartArray() { return Inside() && fields_.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { return Inside() && fields_.EndArray(n); }

private:
    bool Inside() const { return started_ && !fields_.Done(); }

    CollectionStream& stream_;
    std::string_view curveCode_;
    RecordFields& fields_;
    bool started_ = false;
};

}  // namespace

bool ReadPlainRecord(std::string_view text, std::string_view curveCode, RecordFields& fields) {
    // The text must open directly with a brace; leading blanks or a BOM are refused here.
    if (text.empty() || text.front() != '{') return false;
    CollectionStream stream(text);
    OneRecord handler(stream, curveCode, fields);
    rapidjson::Reader reader;
    reader.Parse<kJsonParseFlags>(stream, handler);
    // A parse error, an unclosed record, a field the boat readers would see differently, or a
    // first member "rms" each return false.
    return !reader.HasParseError() && fields.Done() && fields.Plain() && !fields.FirstMemberIsRms();
}

}  // namespace qvr
