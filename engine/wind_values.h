// TQVRBase, tables of values by wind speed: a boat's allowances (s/NM), its beat and gybe angles
// (degrees), a constructed-course curve. Value i belongs to WindSpeeds()[i]. The file code is the
// key under which the table is stored in a certificate and by which a boat finds it.
#pragma once

#include <rapidjson/fwd.h>

#include <string>
#include <string_view>

#include "engine/types.h"

namespace qvr {

class FixedWidthLine;

class TQVRAbstract {
public:
    virtual ~TQVRAbstract() = default;

    // Runs after every change of values or wind speeds, so that caches derived from them (the
    // splines of a curve) never outlive the data they were built from.
    virtual void Changed() {}
};

class TQVRBase : public TQVRAbstract {
public:
    // All values 0, one per wind speed. A list given as TWSList is shared, not copied.
    explicit TQVRBase(const TWSArray& AWS);
    explicit TQVRBase(TWSList AWS);
    // Over DefaultWindSpeeds (AWS is not consulted), filled from legacy certificate columns.
    TQVRBase(const TWSArray& AWS, std::string_view ARMS, int RMSBias, int Width);

    // Index outside 0..Count()-1 raises EQVRException "Invalid index".
    double Values(int Index) const;
    void SetValues(int Index, double Value);
    double operator[](int Index) const { return Values(Index); }

    int Count() const { return static_cast<int>(FValues.size()); }
    // Largest / smallest value, skipping not-a-number values; -inf / +inf for an empty table.
    double Maximum() const;
    double Minimum() const;

    const std::string& FileCode() const { return FFileCode; }
    virtual void SetFileCode(const std::string& Value) { FFileCode = Value; }

    const TWSArray& WindSpeeds() const { return *FWindSpeeds; }
    const TWSList& SharedWindSpeeds() const { return FWindSpeeds; }
    // Starts the table over: one value 0 per wind speed.
    void SetWindSpeeds(const TWSArray& Value);
    void SetWindSpeeds(TWSList Value);

    void Clear();
    // Takes the array's length, which need not match the wind speeds.
    void SetFromArray(const TQVRArray& AValues);
    const TQVRArray& GetArray() const { return FValues; }

    // Seven (at most Count()) columns of Width characters from position RMSBias of a legacy
    // certificate line; a column that is not a number raises EConvertError. Values from the
    // eighth on are left as they are.
    void SetFromRMS(std::string_view ARMS, int RMSBias, int Width);
    void SetFromRMS(const FixedWidthLine& ARMS, int RMSBias, int Width);
    // A comma list as ToCSV writes it; seven items mean DefaultWindSpeeds, any other count
    // ExtendedWindSpeeds. Unreadable items read as 0; never fails.
    void SetFromCSV(std::string_view S);
    // The array member named FileCode() (exact name) of a JSON object; no member, no change.
    void SetFromJSON(const rapidjson::Value& J);
    // The values in general number format joined by ",".
    std::string ToCSV() const;

protected:
    void CheckIndex(int Index) const;

    TQVRArray FValues;
    std::string FFileCode;
    TWSList FWindSpeeds;  // never null
};

}  // namespace qvr
