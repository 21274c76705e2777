/*
 * Reads, checks and writes series files as JSON through rapidjson, and converts the discard rule
 * between its text and map forms. ParseSeries accepts members in any order and checks each known
 * member's kind. It validates every discard pair with CheckPair, the same check ParseDiscardRule
 * uses, and keeps unknown members as compact JSON text so that SeriesJson writes them back after
 * the known ones. RaceFilePath and StoredRacePath convert race paths between the form opened and
 * the form stored, both taken from the series file's folder.
 */
#include "results/series_file.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <filesystem>

#include "engine/atomic_file.h"
#include "engine/errors.h"
#include "engine/input_file.h"
#include "engine/json.h"
#include "engine/number_format.h"

namespace qvr {
namespace {

namespace fs = std::filesystem;

// A series file is a few hundred bytes; a thousand races fit easily.
constexpr size_t kMaxSeriesBytes = 16 * 1024 * 1024;

// Writes the value without whitespace; SeriesJson later inserts this text unchanged as a raw
// value.
std::string Compact(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string Pair(int sailed, int discards) {
    return std::to_string(sailed) + ":" + std::to_string(discards);
}

// The pair's problem, or empty when it is a rule.
std::string CheckPair(int sailed, int discards) {
    if (sailed < 1) return "races sailed must be at least 1";
    if (discards < 0) return "discards cannot be negative";
    // A boat must keep at least one score, so "4:4" fails while "4:3" passes.
    if (discards >= sailed) return "a boat must keep at least one score";
    return "";
}

}  // namespace

int DiscardsFor(const DiscardRule& rule, int racesSailed) {
    int discards = 0;
    // The map runs in ascending order of races sailed, so the last threshold at or below
    // racesSailed wins: with {4: 1, 8: 2}, 6 races give 1 and 3 races give 0.
    for (const auto& [sailed, d] : rule) {
        if (sailed <= racesSailed) discards = d;
    }
    return discards;
}

DiscardRule ParseDiscardRule(std::string_view text) {
    DiscardRule rule;
    std::string item;
    auto take = [&] {
        // Consecutive separators leave an empty item, which is skipped, so "4:1,, 8:2" and " 4:1 "
        // both parse.
        if (item.empty()) return;
        const size_t colon = item.find(':');
        int sailed = 0, discards = 0;
        // Both sides of the first colon must read as whole numbers; "4-1", with no colon, fails
        // here.
        if (colon == std::string::npos || !TryStrToInt(item.substr(0, colon), sailed) ||
            !TryStrToInt(item.substr(colon + 1), discards)) {
            throw EConvertError("discard rule: \"" + item +
                                "\" is not races sailed and discards, such as 4:1");
        }
        const std::string problem = CheckPair(sailed, discards);
        if (!problem.empty()) throw EConvertError("discard rule: " + item + ": " + problem);
        // A threshold given twice keeps the later discards.
        rule[sailed] = discards;
        item.clear();
    };
    for (char c : text) {
        if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            take();
        } else {
            item += c;
        }
    }
    // The last item has no separator after it, so it is taken here.
    take();
    return rule;
}

std::string DiscardRuleText(const DiscardRule& rule) {
    std::string text;
    for (const auto& [sailed, discards] : rule) {
        text += (text.empty() ? "" : ", ") + Pair(sailed, discards);
    }
    return text;
}

std::string DescribeDiscardRule(const DiscardRule& rule) {
    std::string text;
    for (const auto& [sailed, discards] : rule) {
        if (text.empty()) {
            // Only the first pair names its units, in singular or plural: {4: 1, 8: 2} gives "1
            // discard from 4 races sailed, 2 from 8".
            text = std::to_string(discards) + (discards == 1 ? " discard" : " discards") +
                   " from " + std::to_string(sailed) + (sailed == 1 ? " race" : " races") +
                   " sailed";
        } else {
            text += ", " + std::to_string(discards) + " from " + std::to_string(sailed);
        }
    }
    return text.empty() ? "no discards" : text;
}

SeriesDefinition ParseSeries(std::string text, const std::string& path) {
    const std::string where = path + ": ";
    rapidjson::Document doc;
    try {
        ParseJson(text, doc);
    } catch (const Exception& e) {
        throw Exception(where + e.Message());
    }
    if (!doc.IsObject()) throw Exception(where + "a series file holds one JSON object");
    SeriesDefinition series;
    bool races = false;
    // Members are handled in file order; the wrong lambda builds the message naming the member.
    for (const auto& member : doc.GetObject()) {
        const std::string name(member.name.GetString(), member.name.GetStringLength());
        const rapidjson::Value& value = member.value;
        auto wrong = [&](const char* what) {
            return Exception(where + "\"" + name + "\" must be " + what);
        };
        if (name == "name") {
            if (!value.IsString()) throw wrong("a text");
            series.Name.assign(value.GetString(), value.GetStringLength());
        } else if (name == "races") {
            if (!value.IsArray()) throw wrong("a list of race files");
            for (const auto& race : value.GetArray()) {
                // Empty strings are rejected, as is any item that is not text.
                if (!race.IsString() || race.GetStringLength() == 0) {
                    throw wrong("a list of race files");
                }
                series.Races.emplace_back(race.GetString(), race.GetStringLength());
            }
            races = true;
        } else if (name == "discards") {
            if (!value.IsObject()) throw wrong("an object of races sailed and discards");
            for (const auto& pair : value.GetObject()) {
                const std::string key(pair.name.GetString(), pair.name.GetStringLength());
                int sailed = 0;
                // The key must read as a whole number and the value must be a JSON integer; each
                // pair then passes CheckPair.
                if (!TryStrToInt(key, sailed) || !pair.value.IsInt()) {
                    throw wrong("an object of races sailed and discards, such as {\"4\": 1}");
                }
                const std::string problem = CheckPair(sailed, pair.value.GetInt());
                if (!problem.empty()) {
                    throw Exception(where + "\"discards\" " + key + ": " + problem);
                }
                series.Discards[sailed] = pair.value.GetInt();
            }
        } else if (name == "entries") {
            // A value that is not an integer, or is below 1, is rejected; without the member,
            // Entries stays empty.
            if (!value.IsInt() || value.GetInt() < 1) throw wrong("a whole number of at least 1");
            series.Entries = value.GetInt();
        } else {
            // An unknown member is kept with its value as compact text so that a rewrite does not
            // lose it.
            series.OtherMembers.emplace_back(name, Compact(value));
        }
    }
    // "races" is required, but an empty list is accepted.
    if (!races) throw Exception(where + "the series has no \"races\"");
    return series;
}

SeriesDefinition ReadSeriesFile(const std::string& path) {
    // The size limit is passed to ReadInputFile together with the record kind.
    return ParseSeries(ReadInputFile(path, InputKind::Record, kMaxSeriesBytes), path);
}

std::string SeriesJson(const SeriesDefinition& series) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 2);
    auto text = [&](const std::string& s) {
        w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
    };
    w.StartObject();
    w.Key("name");
    text(series.Name);
    w.Key("races");
    w.StartArray();
    for (const std::string& race : series.Races) text(race);
    w.EndArray();
    w.Key("discards");
    w.StartObject();
    for (const auto& [sailed, discards] : series.Discards) {
        const std::string key = std::to_string(sailed);
        w.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
        w.Int(discards);
    }
    w.EndObject();
    // Entries is written only when set, so a file without it stays without it.
    if (series.Entries) {
        w.Key("entries");
        w.Int(*series.Entries);
    }
    for (const auto& [name, value] : series.OtherMembers) {
        w.Key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
        // The stored compact text goes into the output as is.
        w.RawValue(value.c_str(), value.size(), rapidjson::kObjectType);
    }
    w.EndObject();
    // The text ends with a newline.
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

void WriteSeriesFile(const std::string& path, const SeriesDefinition& series) {
    WriteFileAtomically(path, SeriesJson(series));
}

std::string RaceFilePath(const std::string& seriesPath, const std::string& race) {
    const fs::path p(race);
    // Absolute race paths are returned unchanged.
    if (p.is_absolute()) return race;
    // Relative paths are joined to the series file's folder and normalised: a series at
    // /a/b/s.qvrseries with race "../r1.xml" gives /a/r1.xml.
    return (fs::path(seriesPath).parent_path() / p).lexically_normal().string();
}

std::string StoredRacePath(const std::string& seriesPath, const std::string& raceFile) {
    // Both paths are made absolute against the current folder, so relative arguments compare on
    // equal terms.
    const fs::path folder = fs::absolute(fs::path(seriesPath)).parent_path();
    const fs::path race = fs::absolute(fs::path(raceFile)).lexically_normal();
    const fs::path relative = race.lexically_relative(folder.lexically_normal());
    // Going up to the root and down again says nothing the absolute path does not.
    size_t ups = 0;
    for (const auto& part : relative) ups += part == "..";
    // The folder's components less the root: /srv/races has "/", "srv" and "races", so its depth
    // is 2.
    const size_t depth = static_cast<size_t>(std::distance(folder.begin(), folder.end())) - 1;
    // With depth 2, a race at /other/r.xml gives "../../other/r.xml" with 2 ups, so the absolute
    // path is stored; an empty result, when the paths cannot be related, stores it too.
    if (relative.empty() || ups >= depth) return race.generic_string();
    return relative.generic_string();
}

}  // namespace qvr
