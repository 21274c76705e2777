// One boat as the scoring engine sees it: the identification of its rating certificate, its wind
// speeds, its beat and gybe angles, a dictionary of named performance curves, and the results of
// the current race. The boat owns its curves and angle tables, and a constructed-course score
// curve; a named curve used as score curve stays owned by the dictionary.
//
// Boats are built through Create<T>(text), which reads the certificate with the readers of T, so
// that a derived boat reads its own extensions.
#pragma once

#include <rapidjson/fwd.h>

#include <initializer_list>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/curve.h"
#include "engine/datetime.h"
#include "engine/types.h"

namespace qvr {

class JsonNumberTexts;

struct TQVRLeg;
using TQVRLegData = std::vector<TQVRLeg>;

// Boat speeds over true wind angle at one wind speed: [0] angles ascending, [1] speeds.
struct TQVRPolar {
    std::vector<double> Angles;
    std::vector<double> Speeds;
};

class TQVRBoat;
struct THeading;

// The polars of a boat's wind speeds, each built on first use and then kept for one computation:
// the constructed-course curve of one scoring, one paint of the polar diagram. Nothing is kept
// longer, so a boat read again is never drawn or scored with the polars of its old data.
class TQVRPolars {
public:
    explicit TQVRPolars(TQVRBoat& boat) : boat_(boat) {}
    // Polar(TWS) of the boat.
    const TQVRPolar& Of(int TWS);
    // The boat's Beat(), Run() and Reach(angle), each looked up once.
    TQVRCurve& Beat();
    TQVRCurve& Run();
    TQVRCurve* Reach(int AWindAngle);

private:
    TQVRBoat& boat_;
    std::vector<std::pair<size_t, TQVRPolar>> built_;  // by wind-speed index
    TQVRCurve* beat_ = nullptr;
    TQVRCurve* run_ = nullptr;
    std::vector<std::pair<int, TQVRCurve*>> reaches_;
};

class TQVRBoat {
public:
    TQVRBoat();
    virtual ~TQVRBoat();
    TQVRBoat(const TQVRBoat&) = delete;
    TQVRBoat& operator=(const TQVRBoat&) = delete;

    // A boat of type Boat read from one certificate record text (JSON or a legacy line).
    template <class Boat = TQVRBoat>
    static std::unique_ptr<Boat> Create(std::string_view ARMS) {
        auto boat = std::make_unique<Boat>();
        boat->LoadFromString(ARMS);
        return boat;
    }

    // "{" first: a JSON record; anything else: a legacy fixed-width line; empty: nothing. Every
    // failure is raised again as the general error "<kind>: <message> reading <text>".
    void LoadFromString(std::string_view S);
    // The same record read once for several boats of different kinds (a boat and its drawing):
    // the text is parsed once and each boat takes its members from it.
    static void LoadFromString(std::string_view S, std::initializer_list<TQVRBoat*> boats);
    virtual void SetFromJSON(const rapidjson::Value& J);
    // SetFromJSON of a record parsed by ParseJson with its member numbers' texts: a text member
    // holding a number reads as the number as written, as it does from the record's text.
    void SetFromParsedJSON(const rapidjson::Value& J, const JsonNumberTexts& Numbers);
    virtual void SetFromRMSText(std::string_view ARMS);

    virtual const TWAArray& GetWindAngles() const;
    const TWAArray& WindAngles() const { return GetWindAngles(); }
    const TWSArray& WindSpeeds() const { return *_FWindSpeeds; }
    // The boat's tables made from now on share the list; existing ones keep theirs.
    void SetWindSpeeds(const TWSArray& Value) { _FWindSpeeds = ShareWindSpeeds(Value); }

    // Find (letter case ignored, last match) or create the curve with a file code.
    TQVRCurve& Curve(std::string_view AFileCode);
    // The reach curve "R<angle>" for one of WindAngles(); nullptr for any other angle.
    TQVRCurve* Reach(int AWindAngle);
    TQVRCurve& Beat() { return Curve("Beat"); }
    TQVRCurve& Run() { return Curve("Run"); }
    TQVRCurve& SC_WL() { return Curve("WL"); }
    TQVRCurve& SC_CR() { return Curve("CR"); }
    TQVRCurve& SC_OC() { return Curve("OC"); }
    const std::vector<std::unique_ptr<TQVRCurve>>& Curves() const { return FCurves; }
    // The curve with a file code (letter case ignored, last match), or nullptr; creates nothing.
    TQVRCurve* FindCurve(std::string_view AFileCode) const;

    TQVRCurve* ScoreCurve() const { return FScoreCurve; }
    // Scores on one of the boat's own curves (or on none, with nullptr).
    void SetScoreCurve(TQVRCurve* ANamedCurve);
    // Scores on a curve made for this boat, which the boat owns from now on.
    void SetScoreCurve(std::unique_ptr<TQVRCurve> AConstructedCurve);

    pugi::xml_node Node() const { return FNode; }
    // The race results as the attributes of the boat's element, in writing order.
    std::vector<std::pair<const char*, std::string>> ResultAttributes() const;
    // Writes them onto Node(), when the boat was read from a document.
    void WriteResult() const;
    void SetNode(pugi::xml_node ANode) { FNode = ANode; }

    // Polars and course curves. Operations that need the angle tables raise EQVRException on a
    // boat that has read no certificate.
    //
    // The polar of a wind speed of the boat ("%d is an invalid wind speed" for another).
    TQVRPolar Polar(int TWS);
    // Allowance (s/NM) at a true wind angle in wind speed WS; +inf when WS is not the boat's.
    double CalculateHandicap(double TWA, int WS);
    // The allowance at a true wind angle for every wind speed of the boat.
    void CalculateCurve(double TWA, TQVRCurve& ACurve);
    // The allowances of one leg, corrected for its current.
    void LegCurve(const TQVRLeg& Leg, TQVRCurve& ACurve);
    // The same three with the polars of one computation, each built once however often asked.
    double CalculateHandicap(double TWA, int WS, TQVRPolars& Polars);
    void CalculateCurve(double TWA, TQVRCurve& ACurve, TQVRPolars& Polars);
    void LegCurve(const TQVRLeg& Leg, TQVRCurve& ACurve, TQVRPolars& Polars);
    // The constructed-course curve of the legs: the distance-weighted mix of the leg curves, or,
    // when any leg gives a wind speed, a constant curve with its FixedWindSpeed.
    std::unique_ptr<TQVRCurve> ScratchCurve(const TQVRLegData& Legs);
    // Highest / lowest velocity of the named curves over positive allowances; -inf / +inf if none.
    double MaxVelocity() const;
    double MinVelocity() const;
    // Last / first wind speed; EQVRException for a boat without wind speeds.
    double MaxWS() const;
    double MinWS() const;

    // Optimum true wind angles when beating ("BeatAngle") and running ("GybeAngle"), degrees per
    // wind speed; none until a certificate is read.
    std::unique_ptr<TQVRBase> BeatAngles;
    std::unique_ptr<TQVRBase> RunAngles;

    // Results of the current race.
    double ImpliedWind = 0;
    double CorrectedSeconds = 0;
    double Velocity = 0;
    double QVR_TOD = 0;
    TDateTime FinishTime = 0;

    std::string BIN, NatAuth, CertNo, SailNo, YachtName, YClass, Designer, Builder, Club, Owner,
        Address1, Address2, CType, Division, RefNo;
    double CDL = 0;
    double LOA = 0;
    TDateTime IssueDate = 0;

    std::string attWarning, attError, attErrorMessage;

protected:
    // Starts the dictionary over: no curves, angle tables of zeros over the current wind speeds.
    void ResetCurves();

private:
    friend class TQVRPolars;

    // A text member of the record being read (JsonText with the record's number texts).
    std::string Text(const rapidjson::Value& J, const char* name) const;

    static void SetFromJSONText(std::string_view S, std::initializer_list<TQVRBoat*> boats);
    // The index Polar(TWS) builds from: the last of that wind speed.
    size_t PolarIndex(int TWS) const;
    // The polar of wind-speed index i; requires the angle tables.
    TQVRPolar PolarAt(size_t i, TQVRPolars& polars);
    // The allowance at a folded angle; `heading` keeps the cosines the angle needs.
    double HandicapAt(THeading& heading, size_t i, TQVRPolars& polars);
    void RequireAngleTables() const;

    TWSList _FWindSpeeds = ShareWindSpeeds({});
    std::vector<std::unique_ptr<TQVRCurve>> FCurves;
    pugi::xml_node FNode;
    TQVRCurve* FScoreCurve = nullptr;
    std::unique_ptr<TQVRCurve> FOwnedScoreCurve;
    // The number texts of the record being read, while it is read from parsed text.
    const JsonNumberTexts* FNumberTexts = nullptr;
};

// Boat speed at a true wind angle from a polar's two arrays: Lagrange interpolation through up to
// four neighbouring points. An angle above the last raises "Incorrect x value \"...\"".
double InterpolatePolar(const std::vector<double>& Angles, const std::vector<double>& Speeds,
                        double TWA);

// Readers of record members shared by the boat classes: a text member (missing or null: empty; a
// number: its text as written where `numbers` knows it, else its JSON text; any other value: its
// JSON text) and a number member (missing or null: 0).
std::string JsonText(const rapidjson::Value& object, const char* name,
                     const JsonNumberTexts* numbers = nullptr);
double JsonNumber(const rapidjson::Value& object, const char* name);

}  // namespace qvr
