/*
 * Builds a reproducible synthetic fleet of rating certificates from a seed and writes each boat as
 * a JSON record or as a fixed-width legacy line. MakeBoat seeds its own generator from the seed
 * and the boat's index, scales base allowance tables by one factor per boat with small noise,
 * breaks the WL table for some indexes, derives single numbers from the tables and picks names and
 * dates. ToJsonRecord and ToLegacyLine both read the resulting SyntheticBoat. JsonCollection and
 * LineCollection make boats 0 to count-1 and join them, the line collection with a header line,
 * CRLF endings and Windows-1252 encoding.
 */
#include "tools/fleetgen/fleet.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "engine/number_format.h"
#include "engine/utf8.h"
#include "engine/windows1252.h"

namespace qvr::fleetgen {
namespace {

// splitmix64: a small generator with the same sequence on every platform.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        // The state moves by a fixed odd step before mixing, so two generators built from the same
        // seed return the same numbers in the same order.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform(double lo, double hi) {
        // The top 53 bits over 2^53 give a fraction in [0, 1), so the result lies in [lo, hi):
        // Uniform(0.78, 1.32) never returns 1.32.
        return lo + (hi - lo) * static_cast<double>(Next() >> 11) / 9007199254740992.0;
    }
    int Int(int lo, int hi) {
        // Both ends are included: Int(1, 12) takes Next() modulo 12 and adds 1, giving 1 to 12.
        return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
    }
    template <class T>
    const T& Pick(const std::vector<T>& items) {
        // Needs a non-empty vector, since an empty one would mean a modulo by zero.
        return items[Next() % items.size()];
    }

private:
    uint64_t state_;
};

// A seven-speed certificate takes the first seven and drops 24 kn.
const std::vector<int> kSpeeds8 = {6, 8, 10, 12, 14, 16, 20, 24};
// One reaching table per angle, named R52 to R150 in this order.
const std::vector<int> kAngles = {52, 60, 75, 90, 110, 120, 135, 150};

// Allowances (s/NM) of a mid-sized cruiser-racer at 6..24 kn; a boat scales them.
const std::vector<double> kWL = {780, 640, 565, 525, 500, 485, 470, 462};
const std::vector<double> kCR = {760, 620, 545, 505, 480, 465, 447, 438};
const std::vector<double> kOC = {740, 600, 525, 486, 461, 446, 428, 418};
const std::vector<double> kBeat = {1080, 900, 800, 752, 726, 713, 704, 700};
const std::vector<double> kRun = {1150, 930, 760, 642, 562, 507, 442, 402};
// Angle tables are in degrees; Angles jitters them but the boat's factor never scales them.
const std::vector<double> kBeatAngle = {43.5, 42.0, 40.6, 39.6, 39.0, 38.7, 39.0, 39.8};
const std::vector<double> kGybeAngle = {141.0, 144.5, 149.6, 156.8, 164.7, 170.2, 175.4, 177.8};
// Reaching allowances at 6 kn by angle, and how they fall with the wind.
const std::vector<double> kReach6 = {690, 640, 602, 590, 606, 636, 715, 858};
// The 6 kn reach by angle times the wind's multiplier: R90 at 12 kn starts from 590 × 0.712 =
// 420.08 before the boat's factor.
const std::vector<double> kReachWind = {1.0, 0.85, 0.765, 0.712, 0.679, 0.659, 0.632, 0.614};

const std::vector<std::string> kNations = {"GER", "FRA", "ITA", "NED", "ESP", "GBR", "SWE", "GRE"};
const std::vector<std::string> kFirst = {"Blue",  "Wild", "Silver", "Morning", "Sea",   "North",
                                         "Salty", "Red",  "Quiet",  "Swift",   "Lucky", "Golden"};
// The non-ASCII names reach both writers: Put decodes them to characters and LineCollection
// encodes them to Windows-1252.
const std::vector<std::string> kSecond = {"Heron", "Wind",   "Dancer", "Star",       "Spirit",
                                          "Tern",  "Breeze", "Fox",    "Arrow",      "Wave",
                                          "Gull",  "Comet",  "Mañana", "Grünspecht", "Fjær"};
const std::vector<std::string> kClasses = {"Kestrel 34", "Tidewater 40", "Petrel 31",
                                           "Osprey 45",  "Marlin 36",    "Corsair 42",
                                           "Skua 28",    "Albatross 52"};
const std::vector<std::string> kYards = {"Harbour Yachts", "Northshore Boats", "Bayside Marine",
                                         "Coastal Craft"};
const std::vector<std::string> kDesigners = {"A. Lindqvist", "M. Ferrand", "P. Okafor",
                                             "J. Castell", "R. Dunmore"};
const std::vector<std::string> kClubs = {"Lakeside Sailing Club", "Harbour Yacht Club",
                                         "Northern Cruising Association", "Bay Racing Club"};
const std::vector<std::string> kSurnames = {"Berger",  "Moreau", "Rossi", "Visser",
                                            "Navarro", "Hughes", "Lund",  "Pappas"};

// Each value is base × factor × noise within 0.2 percent, rounded to a tenth; then it is held at
// least 0.5 below the one before, so 500.2 followed by 500.0 becomes 499.7. `base` needs at least
// `n` values.
std::vector<double> Scaled(const std::vector<double>& base, size_t n, double factor, Random& rnd) {
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) {
        out[i] = std::round(base[i] * factor * rnd.Uniform(0.998, 1.002) * 10) / 10;
        // Faster with more wind: keep every allowance at least half a second below the last.
        if (i > 0) out[i] = std::min(out[i], out[i - 1] - 0.5);
    }
    return out;
}

// Adds up to 0.8 degrees either way and rounds to a tenth; unlike Scaled, nothing keeps the values
// in order.
std::vector<double> Angles(const std::vector<double>& base, size_t n, Random& rnd) {
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = std::round((base[i] + rnd.Uniform(-0.8, 0.8)) * 10) / 10;
    return out;
}

std::string Number(double v) { return FloatToStr(v); }

// A field of `width` characters (legacy lines count characters, not bytes): right-aligned
// numbers, left-aligned texts, cut to fit.
void Put(std::u32string& line, int position, int width, const std::string& text, bool right) {
    // A text that fails to decode becomes an empty field; a longer one is cut to `width`
    // characters, not bytes.
    std::u32string field = DecodeUtf8(text).value_or(U"").substr(0, static_cast<size_t>(width));
    // Right-aligned fields are padded in front to the full width; left-aligned ones replace only
    // their own length and leave the line's blanks after them.
    if (right) field.insert(0, static_cast<size_t>(width) - field.size(), U' ');
    line.replace(static_cast<size_t>(position - 1), field.size(), field);
}

std::string Fixed(double v, int decimals) { return FormatFixed(v, decimals); }

}  // namespace

// Linear search by code that returns the first match; an unknown code throws std::out_of_range.
const std::vector<double>& SyntheticBoat::Table(const std::string& code) const {
    for (const auto& [c, values] : tables) {
        if (c == code) return values;
    }
    throw std::out_of_range("no table " + code);
}

// Depends on the index alone, not the seed: indexes 7, 32, 57, ... are not monotonic, 19, 44, ...
// are flat.
Quirk QuirkOf(int index) {
    if (index % 25 == 7) return Quirk::NotMonotonic;
    if (index % 25 == 19) return Quirk::Flat;
    return Quirk::None;
}

SyntheticBoat MakeBoat(uint64_t seed, int index, int vppYear) {
    // The same seed gives each index its own stream, and one boat can be rebuilt without making
    // the boats before it.
    Random rnd(seed * 1000003u + static_cast<uint64_t>(index));
    SyntheticBoat b;
    // Zero picks the year from the seed: an odd seed gives 2023 and seven speeds, an even one 2024
    // and eight.
    b.vppYear = vppYear ? vppYear : (seed % 2 ? 2023 : 2024);
    const size_t n = b.vppYear >= 2024 ? 8 : 7;
    b.windSpeeds.assign(kSpeeds8.begin(), kSpeeds8.begin() + static_cast<long>(n));

    // One factor for all time tables, so every allowance of a boat is faster or slower together.
    const double factor = rnd.Uniform(0.78, 1.32);
    auto wl = Scaled(kWL, n, factor, rnd);
    // Only WL is altered, after Scaled, so it alone breaks the falling order that Scaled keeps.
    switch (QuirkOf(index)) {
        case Quirk::NotMonotonic:
            std::swap(wl[3], wl[4]);  // slower at 14 kn than at 12 kn
            break;
        case Quirk::Flat:
            // Every speed gets the 10 kn value.
            std::fill(wl.begin(), wl.end(), wl[2]);
            break;
        case Quirk::None:
            break;
    }
    // The braced list is evaluated left to right, so the generator is drawn in a fixed order;
    // reordering these calls changes every later value of the same seed.
    b.tables = {{"WL", wl},
                {"CR", Scaled(kCR, n, factor, rnd)},
                {"OC", Scaled(kOC, n, factor, rnd)},
                {"BeatAngle", Angles(kBeatAngle, n, rnd)},
                {"GybeAngle", Angles(kGybeAngle, n, rnd)},
                {"Beat", Scaled(kBeat, n, factor, rnd)},
                {"Run", Scaled(kRun, n, factor, rnd)}};
    for (size_t a = 0; a < kAngles.size(); ++a) {
        std::vector<double> reach(n);
        for (size_t i = 0; i < n; ++i) reach[i] = kReach6[a] * kReachWind[i];
        b.tables.emplace_back("R" + std::to_string(kAngles[a]), Scaled(reach, n, factor, rnd));
    }

    // Downwind boat-speed allowances at 150, 165 and 180 degrees: the run's velocity made good
    // sailed along the angle.
    for (const auto& [code, angle] : {std::pair{"DW150", 150}, {"DW165", 165}, {"DW180", 180}}) {
        std::vector<double> dw(n);
        for (size_t i = 0; i < n; ++i) {
            // The run allowance times cos(180 - angle): DW180 takes it whole, DW150 about 0.866 of
            // it. These tables reach only the JSON, since ToLegacyLine has no column for them.
            dw[i] = kRun[i] * std::cos((180 - angle) * 3.14159265358979 / 180);
        }
        b.tables.emplace_back(code, Scaled(dw, n, factor, rnd));
    }

    // Single numbers: time on distance near the course curves' allowance at 12 kn, time on time
    // as 600 over it.
    auto tod = [&](const char* code, double allowance) {
        // A time on distance is the given allowance within one percent, rounded to a tenth; coefs
        // keeps the order of the calls, which is the order of the JSON keys.
        const double value = std::round(allowance * rnd.Uniform(0.99, 1.01) * 10) / 10;
        b.coefs.emplace_back(code, value);
        return value;
    };
    auto tot = [&](const char* code, double todValue) {
        // 600 over the time on distance to four decimals: 525.0 gives 1.1429.
        b.coefs.emplace_back(code, std::round(600 / todValue * 10000) / 10000);
    };
    // Index 3 is 12 kn; wl12 is read after the quirk, so a flat boat's ILCWA follows its 10 kn
    // value.
    const double wl12 = wl[3], oc12 = b.Table("OC")[3];
    tot("TMF_Inshore", tod("ILCWA", wl12));
    tot("TMF_Offshore", tod("OSN", oc12));
    tot("APHT", tod("APHD", b.Table("CR")[3]));
    // The mean of OC at 10 and 12 kn, plus five percent; GPH has no time on time.
    tod("GPH", (b.Table("OC")[2] + b.Table("OC")[3]) / 2 * 1.05);
    const char* triple[][2] = {
        {"TND_Offshore_Low", "TN_Offshore_Low"},     {"TND_Offshore_Medium", "TN_Offshore_Medium"},
        {"TND_Offshore_High", "TN_Offshore_High"},   {"TND_Inshore_Low", "TN_Inshore_Low"},
        {"TND_Inshore_Medium", "TN_Inshore_Medium"}, {"TND_Inshore_High", "TN_Inshore_High"}};
    for (int k = 0; k < 6; ++k) {
        // The first three pairs come from OC, the rest from WL; index 1 + 2 × (k % 3) is 1, 3 or
        // 5, that is 8, 12 or 16 kn for Low, Medium and High.
        const auto& curve = b.Table(k < 3 ? "OC" : "WL");
        tot(triple[k][1], tod(triple[k][0], curve[static_cast<size_t>(1 + 2 * (k % 3))]));
    }
    tot("Pred_Up_TOT", tod("Pred_Up_TOD", b.Table("Beat")[3] * 0.8));
    tot("Pred_Down_TOT", tod("Pred_Down_TOD", b.Table("Run")[3] * 0.85));

    b.natAuth = rnd.Pick(kNations);
    b.certNo = std::to_string(100000 + (index * 7919 + static_cast<int>(seed)) % 900000);
    char bin[16];
    // Three letters of the nation and five digits, eight characters: the width of the BIN field of
    // the legacy line.
    std::snprintf(bin, sizeof bin, "%s%05d", b.natAuth.c_str(), (index * 31 + 17) % 100000);
    b.bin = bin;
    b.sailNo = b.natAuth + " " + std::to_string(1000 + index % 9000);
    b.yachtName = rnd.Pick(kFirst) + " " + rnd.Pick(kSecond);
    // From index 144 on a number follows the name: 144 gets " 2", 288 gets " 3".
    if (index >= 144) b.yachtName += " " + std::to_string(index / 144 + 1);
    b.yClass = rnd.Pick(kClasses);
    b.builder = rnd.Pick(kYards);
    b.designer = rnd.Pick(kDesigners);
    b.club = rnd.Pick(kClubs);
    b.owner = rnd.Pick(kSurnames) + " Family";
    b.address1 = std::to_string(rnd.Int(1, 120)) + " Quay Street";
    b.address2 = "Port " + rnd.Pick(kSecond);
    b.cType = index % 3 == 0 ? "CLUB" : "INTL";
    b.division = index % 2 ? "C" : "R";
    b.refNo = "SYN" + std::to_string(10000000 + index);
    b.loa = std::round(rnd.Uniform(8.5, 16.5) * 100) / 100;
    b.cdl = std::round(b.loa * rnd.Uniform(0.78, 0.86) * 1000) / 1000;
    // Days stop at 28, so every month gives a real date.
    b.issueYear = b.vppYear;
    b.issueMonth = rnd.Int(1, 12);
    b.issueDay = rnd.Int(1, 28);
    b.issueHour = rnd.Int(8, 18);
    b.issueMinute = rnd.Int(0, 59);
    b.issueSecond = rnd.Int(0, 59);
    return b;
}

// Numbers go in as raw text from Number, so the JSON holds exactly what FloatToStr writes; the
// club goes under Address3.
std::string ToJsonRecord(const SyntheticBoat& b) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    auto text = [&](const char* key, const std::string& value) {
        w.Key(key);
        w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    };
    auto number = [&](const char* key, double value) {
        w.Key(key);
        const std::string t = Number(value);
        w.RawValue(t.c_str(), t.size(), rapidjson::kNumberType);
    };
    w.StartObject();
    text("NatAuth", b.natAuth);
    text("CertNo", b.certNo);
    text("BIN", b.bin);
    text("SailNo", b.sailNo);
    text("YachtName", b.yachtName);
    text("Class", b.yClass);
    text("Builder", b.builder);
    text("Designer", b.designer);
    text("Owner", b.owner);
    text("Address1", b.address1);
    text("Address2", b.address2);
    text("Address3", b.club);
    text("C_Type", b.cType);
    text("Division", b.division);
    text("RefNo", b.refNo);
    char date[40];
    std::snprintf(date, sizeof date, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.000Z", b.issueYear,
                  b.issueMonth, b.issueDay, b.issueHour, b.issueMinute, b.issueSecond);
    text("IssueDate", date);
    number("VPPYear", b.vppYear);
    number("LOA", b.loa);
    number("CDL", b.cdl);
    // Single numbers appear in the order MakeBoat added them.
    for (const auto& [code, value] : b.coefs) number(code.c_str(), value);
    w.Key("Allowances");
    w.StartObject();
    w.Key("WindSpeeds");
    w.StartArray();
    for (int ws : b.windSpeeds) w.Int(ws);
    w.EndArray();
    for (const auto& [code, values] : b.tables) {
        w.Key(code.c_str());
        w.StartArray();
        for (double v : values) {
            const std::string t = Number(v);
            w.RawValue(t.c_str(), t.size(), rapidjson::kNumberType);
        }
        w.EndArray();
    }
    w.EndObject();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string ToLegacyLine(const SyntheticBoat& b) {
    // Built as characters so that Put counts positions in characters; UTF-8 bytes come only at the
    // end.
    std::u32string line(1563, U' ');
    Put(line, 1, 3, b.natAuth, false);
    Put(line, 4, 6, b.certNo, false);
    Put(line, 10, 8, b.bin, false);
    Put(line, 18, 12, b.sailNo, false);
    Put(line, 30, 24, b.yachtName, false);
    Put(line, 54, 18, b.yClass, false);
    Put(line, 72, 18, b.builder, false);
    Put(line, 90, 18, b.designer, false);
    Put(line, 113, 36, b.club, false);
    Put(line, 149, 36, b.owner, false);
    Put(line, 185, 36, b.address1, false);
    Put(line, 221, 36, b.address2, false);
    Put(line, 257, 8, b.cType, false);
    Put(line, 266, 1, b.division, false);
    char date[32];
    std::snprintf(date, sizeof date, "%.2d.%.2d.%.4d %.2d:%.2d:%.2d", b.issueDay, b.issueMonth,
                  b.issueYear, b.issueHour, b.issueMinute, b.issueSecond);
    // "dd.mm.yyyy hh:mm:ss" is exactly 19 characters.
    Put(line, 273, 19, date, false);
    Put(line, 293, 6, Fixed(b.loa, 2), true);

    struct Column {
        const char* code;
        int bias, width, eighth;
    };
    // The same positions as LegacyTables in the test support: seven columns from `bias` on and the
    // 24 kn value at `eighth`.
    std::vector<Column> columns = {{"WL", 374, 7, 1460},        {"CR", 472, 7, 1467},
                                   {"OC", 570, 7, 1474},        {"BeatAngle", 619, 6, 1481},
                                   {"GybeAngle", 661, 6, 1488}, {"Beat", 703, 7, 1495},
                                   {"Run", 1144, 7, 1558}};
    static const std::vector<std::string> kReachCodes = {"R52",  "R60",  "R75",  "R90",
                                                         "R110", "R120", "R135", "R150"};
    for (int k = 0; k < 8; ++k) {
        // The reaching tables lie 49 characters apart (seven columns of seven) and their 24 kn
        // values 7 apart: R150, k = 7, starts at 1095 with its eighth at 1551.
        columns.push_back(
            {kReachCodes[static_cast<size_t>(k)].c_str(), 752 + 49 * k, 7, 1502 + 7 * k});
    }
    // Single numbers at their legacy columns.
    static const std::vector<std::pair<std::string, int>> kCoefColumns = {
        {"OSN", 1288},
        {"ILCWA", 354},
        {"TMF_Offshore", 1268},
        {"TMF_Inshore", 347},
        {"TND_Offshore_Low", 1362},
        {"TND_Offshore_Medium", 1369},
        {"TND_Offshore_High", 1376},
        {"TND_Inshore_Low", 1383},
        {"TND_Inshore_Medium", 1390},
        {"TND_Inshore_High", 1397},
        {"TN_Offshore_Low", 1194},
        {"TN_Offshore_Medium", 1202},
        {"TN_Offshore_High", 1210},
        {"TN_Inshore_Low", 1218},
        {"TN_Inshore_Medium", 1226},
        {"TN_Inshore_High", 1234},
        {"Pred_Up_TOD", 1432},
        {"Pred_Down_TOD", 1439},
        {"Pred_Up_TOT", 1446},
        {"Pred_Down_TOT", 1453},
        {"GPH", 340}};
    for (const auto& [code, column] : kCoefColumns) {
        for (const auto& [c, value] : b.coefs) {
            // Times on time (under 10) get four decimals and the rest one, so 1.1429 and 525.0
            // both fit six characters; codes missing from this list, APHD and APHT, stay out of
            // the line.
            if (c == code) Put(line, column, 6, FormatFixed(value, value < 10 ? 4 : 1), true);
        }
    }
    for (const Column& c : columns) {
        const std::vector<double>& values = b.Table(c.code);
        for (int i = 0; i < 7; ++i) {
            Put(line, c.bias + i * c.width, c.width, Fixed(values[static_cast<size_t>(i)], 1),
                true);
        }
        // Only an eight-speed boat has a 24 kn value to place.
        if (values.size() > 7) Put(line, c.eighth, 6, Fixed(values[7], 1), true);
    }
    Put(line, 1255, 6, std::to_string(b.vppYear), true);
    Put(line, 1295, 11, b.refNo, false);
    Put(line, 1307, 6, Fixed(b.cdl, 3), true);
    // Legacy lines of seven-speed certificates end before the 24 kn block.
    if (b.windSpeeds.size() < 8) line.resize(1312);
    return EncodeUtf8(line);
}

std::string JsonCollection(uint64_t seed, int count, int vppYear) {
    // Records are separated by a comma and a line break inside one "rms" array.
    std::string out = "{\"rms\":[";
    for (int i = 0; i < count; ++i) {
        if (i) out += ",\n";
        out += ToJsonRecord(MakeBoat(seed, i, vppYear));
    }
    out += "]}\n";
    return out;
}

std::string LineCollection(uint64_t seed, int count, int vppYear) {
    // The header line names the seed; each certificate line follows it with a CRLF ending.
    std::string out = "Synthetic certificate collection, seed " + std::to_string(seed) + "\r\n";
    for (int i = 0; i < count; ++i) out += ToLegacyLine(MakeBoat(seed, i, vppYear)) + "\r\n";
    // Line collections come in the Windows-1252 code page.
    return EncodeWindows1252(out);
}

}  // namespace qvr::fleetgen
