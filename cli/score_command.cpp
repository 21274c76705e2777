// qvr score: scores a race file as the module does and writes the scored document back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json_out.h"
#include "cli/text_table.h"
#include "engine/atomic_file.h"
#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/race.h"
#include "engine/race_document.h"
#include "engine/utf8.h"
#include "results/placing.h"
#include "results/scoring_code.h"

namespace qvr::cli {
namespace {

// A race document is four levels deep; anything far deeper is not indented.
constexpr int kMaxIndentedDepth = 100;

// Elapsed times are shown as the editor shows them: rounded half to even, days and clock time.
std::string ElapsedText(double seconds) {
    if (!std::isfinite(seconds)) return "?";
    const double rounded = std::nearbyint(seconds);
    const bool negative = rounded < 0;
    const long long total = std::llround(std::fabs(rounded));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%.2lld:%.2lld:%.2lld:%.2lld", negative ? "-" : "",
                  total / 86400, total / 3600 % 24, total / 60 % 60, total % 60);
    return buf;
}

// Indentation grows with the depth on every line: elements nested thousands deep (something
// beside the race that the module passes over) would be written as gigabytes of blanks. Such a
// document is written without indentation.
unsigned SaveFormat(pugi::xml_document& doc) {
    struct Deepest : pugi::xml_tree_walker {
        int depth = 0;
        bool for_each(pugi::xml_node&) override {
            depth = std::max(depth, pugi::xml_tree_walker::depth());
            return true;
        }
    } deepest;
    doc.traverse(deepest);
    return deepest.depth > kMaxIndentedDepth ? pugi::format_raw : pugi::format_default;
}

// The scored document as it is saved, gathered in one string.
class TextWriter : public pugi::xml_writer {
public:
    explicit TextWriter(size_t expected) { text.reserve(expected); }
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
    std::string text;
};

}  // namespace

pugi::xml_document ReadXmlFile(const std::string& path, size_t* bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Exception("Cannot open file \"" + path + "\": " + std::strerror(errno));
    // The document is parsed where the file was read to, and owns that memory from then on.
    struct stat file {};
    // Only a regular file is read in place; a pipe, a folder or a device goes the long way, which
    // reads what may be read and refuses the rest.
    if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
        close(fd);
        return ParseRaceDocument(path, ReadTextFile(path));
    }
    const size_t size = file.st_size > 0 ? static_cast<size_t>(file.st_size) : 0;
    char* buffer = static_cast<char*>(pugi::get_memory_allocation_function()(size + 1));
    size_t got = 0;
    bool whole = buffer != nullptr;
    while (whole) {
        const ssize_t n = read(fd, buffer + got, size + 1 - got);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        // A read that fails, or a file that grows while it is read, goes the long way.
        whole = n > 0 && got + static_cast<size_t>(n) <= size;
        if (whole) got += static_cast<size_t>(n);
    }
    close(fd);
    if (!whole) {
        if (buffer) pugi::get_memory_deallocation_function()(buffer);
        return ParseRaceDocument(path, ReadTextFile(path));
    }
    if (bytes) *bytes = got;
    pugi::xml_document doc;
    CheckRaceDocument(path, doc.load_buffer_inplace_own(buffer, got, RaceParseOptions), doc);
    return doc;
}

int ScoreCommand(const std::vector<std::string>& argv, std::ostream& out) {
    const Args args(argv, {"-o"}, {"--json"});
    if (args.Positional().size() != 1) throw UsageError("score needs exactly one RACE.xml");
    const std::string input = args.Positional()[0];
    const std::string output = args.Value("-o", input);

    size_t inputBytes = 0;
    pugi::xml_document doc = ReadXmlFile(input, &inputBytes);
    // Read before scoring: the module's document is the one to save, as the module leaves it.
    const std::string startWarning = StartTimeWarning(doc.document_element());
    TQVRRace race(doc.document_element());
    // Codes are read first: one that cannot be read stops the run before the file is written.
    const size_t count = static_cast<size_t>(race.Count());
    std::vector<ScoringCode> codes(count);
    for (size_t i = 0; i < count; ++i) {
        codes[i] = ReadBoatCode(race.Boats(static_cast<int>(i)).Node(), static_cast<int>(i)).Code;
    }
    race.Score();
    // Results make the document a little longer than it was.
    TextWriter xml(inputBytes + inputBytes / 4);
    doc.save(xml, "  ", SaveFormat(doc), pugi::encoding_utf8);
    // The file is written last, once the results have reached standard output: a run that fails
    // (status 1) leaves the race file as it was, also when the output cannot be written.
    auto save = [&] {
        out.flush();
        if (!out) return false;
        WriteFileAtomically(output, xml.text);
        return true;
    };

    // The module scores every boat; the tables rank only those that finished after the start
    // and list the others after them, marked.
    std::vector<FinishState> finish(count);
    std::vector<double> corrected(count);
    std::vector<bool> ranked(count);
    for (size_t i = 0; i < count; ++i) {
        const TQVRBoat& b = race.Boats(static_cast<int>(i));
        finish[i] = ClassifyFinish(race.StartTime, b.FinishTime);
        corrected[i] = b.CorrectedSeconds;
        ranked[i] = finish[i] == FinishState::Finished && TakesPlace(codes[i]);
    }
    const std::vector<std::optional<int>> ranks = RankByCorrectedTime(corrected, ranked);

    if (args.Flag("--json")) {
        JsonOut json;
        auto& w = json.writer;
        w.StartObject();
        w.Key("boatiwused");
        w.Bool(race.BoatIWUsed);
        w.Key("warnings");
        w.StartArray();
        if (!startWarning.empty()) json.String(startWarning);
        w.EndArray();
        w.Key("boats");
        w.StartArray();
        for (int i = 0; i < race.Count(); ++i) {
            const TQVRBoat& b = race.Boats(i);
            const size_t k = static_cast<size_t>(i);
            w.StartObject();
            auto text = [&](const char* key, const std::string& value) {
                w.Key(key);
                json.String(value);
            };
            text("yachtName", b.YachtName);
            text("sailNo", b.SailNo);
            text("finish", finish[k] == FinishState::Finished ? "finished"
                                                              : FinishStateText(finish[k]));
            text("code", ScoringCodeText(codes[k]));
            w.Key("rank");
            if (ranks[k]) {
                w.Int(*ranks[k]);
            } else {
                w.Null();
            }
            w.Key("impliedWind");
            json.Number(b.ImpliedWind);
            w.Key("velocity");
            json.Number(b.Velocity);
            w.Key("correctedSeconds");
            json.Number(b.CorrectedSeconds);
            text("correctedTime", FormatCorrectedTime(b.CorrectedSeconds));
            w.Key("constructedCourseVector");
            w.StartArray();
            if (b.ScoreCurve()) {
                for (double h : b.ScoreCurve()->GetArray()) json.Number(h);
            }
            w.EndArray();
            text("warning", b.attWarning);
            w.Key("error");
            w.Bool(b.attError == "true");
            text("errorMessage", b.attErrorMessage);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
        out << json.Text() << "\n";
        return save() ? 0 : 1;
    }

    // Ranked boats by rank, then the others in document order.
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (ranks[a] && ranks[b]) return *ranks[a] < *ranks[b];
        return ranks[a].has_value() && !ranks[b].has_value();
    });
    // Names come from the certificates: on a terminal their control characters could act.
    std::ostringstream table;
    table << (race.Predefined() ? "Predefined course " + race.FileCode : "Constructed course")
          << ", distance " << FloatToStr(race.Distance()) << " NM, "
          << (race.BoatIWUsed ? "individual implied winds" : "common wind") << "\n";
    if (!startWarning.empty()) table << "warning: " << startWarning << "\n";
    table << Pad("Rank", 5) << Pad("Sail No", 13) << Pad("Yacht", 25) << Pad("Elapsed", 12, true)
          << Pad("Wind (kn)", 11, true) << Pad("Corrected", 13, true) << "  Note\n";
    for (size_t i : order) {
        const TQVRBoat& b = race.Boats(static_cast<int>(i));
        const double elapsed = (b.FinishTime - race.StartTime) * 24 * 60 * 60;
        std::string note = !b.attErrorMessage.empty() ? b.attErrorMessage : b.attWarning;
        // A boat without a usable finish has no times to show, as on the results sheet.
        const bool shown = ranked[i];
        if (!shown) {
            const std::string mark = codes[i] != ScoringCode::None ? ScoringCodeText(codes[i])
                                                                    : FinishStateText(finish[i]);
            note = mark + (note.empty() ? "" : "; " + note);
        }
        table << Pad(ranks[i] ? std::to_string(*ranks[i]) : "", 5) << Pad(b.SailNo, 13)
              << Pad(b.YachtName, 25) << Pad(shown ? ElapsedText(elapsed) : "", 12, true)
              << Pad(shown ? FormatFixed(b.ImpliedWind, 2) : "", 11, true)
              << Pad(shown ? FormatCorrectedTime(b.CorrectedSeconds) : "", 13, true)
              << (note.empty() ? "" : "  " + note) << "\n";
    }
    out << TerminalText(table.str());
    if (!save()) return 1;
    out << TerminalText("Scored document written to " + output + "\n");
    return 0;
}

}  // namespace qvr::cli
