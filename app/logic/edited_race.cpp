/*
 * Holds the race being edited: the race record, its legs and one boat per result, each boat
 * keeping its certificate text as the result's RMS. Loading reads a whole race document before
 * replacing anything, and it collects warnings for repeated boats and for stored results that
 * cannot be valid. Saving and scoring write the whole document atomically and renew the file stamp
 * that tells whether the file changed on disk. Scoring writes the records to a document, scores it
 * with the engine, writes it back and reads it again. Boats are added in two steps, PlanBoats then
 * Apply, and what Apply returns lets Revert undo it.
 */
#include "app/logic/edited_race.h"

#include <sys/stat.h>

#include <sstream>
#include <unordered_map>

#include "app/logic/race_texts.h"
#include "engine/atomic_file.h"
#include "engine/boat.h"
#include "engine/errors.h"
#include "engine/letter_case.h"
#include "engine/race.h"
#include "engine/race_document.h"
#include "results/placing.h"
#include "results/results_file.h"

namespace qvr {

namespace {

// Saving and scoring both write this text to disk: the document as UTF-8, indented by two spaces.
std::string XmlText(const pugi::xml_document& doc) {
    std::ostringstream xml;
    doc.save(xml, "  ", pugi::format_default, pugi::encoding_utf8);
    return xml.str();
}

}  // namespace

// The certificate text is parsed once, only for the boat's identity fields, and is then kept whole
// as the result's RMS. Whatever Create throws passes to the caller; PlanBoats catches an Exception
// there to number the certificate.
RaceBoat EditedRace::ReadBoat(std::string_view ARMS) {
    const auto boat = TQVRBoat::Create(ARMS);
    RaceBoat b{boat->YachtName, boat->SailNo, boat->BIN, boat->YClass, {}};
    b.Result.RMS = std::string(ARMS);
    return b;
}

namespace {

// A boat's key for adding: yacht name, sail number and identity, letter case ignored.
std::string AddKey(std::string_view yachtName, std::string_view sailNo, std::string_view bin) {
    // The NUL separators keep the fields apart: yacht "AB" with sail "C" and yacht "A" with sail
    // "BC" give different keys.
    return FoldCase(yachtName) + '\0' + FoldCase(sailNo) + '\0' + FoldCase(bin);
}

}  // namespace

// Starts as an untitled, empty race: LoadRace with no name reads a bare race element and leaves no
// file stamp.
EditedRace::EditedRace(char decimalSeparator) : FDecimalSeparator(decimalSeparator) {
    LoadRace("");
}

std::string EditedRace::Caption() const {
    return FFileName.empty() ? "Untitled" : "Race " + FFileName;
}

// Size, modification time in nanoseconds, inode and device are compared together, so a change in
// any of them counts. An empty path or a failing stat gives no stamp.
std::optional<EditedRace::FileStamp> EditedRace::StampOf(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{
        static_cast<long long>(info.st_size),
        static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000LL + info.st_mtim.tv_nsec,
        static_cast<unsigned long long>(info.st_ino), static_cast<unsigned long long>(info.st_dev)};
}

// A file that cannot be stat'ed, or a race with no file name, reads as unchanged. Otherwise any
// difference from the stamp of the last load or save counts.
bool EditedRace::FileChangedOnDisk() const {
    const auto now = StampOf(FFileName);
    return now && now != FStamp;
}

// Rebuilds the records in the form files store them: race and legs as held, then one result per
// boat in row order, without the boats' identity fields.
RaceRecords EditedRace::Records() const {
    RaceRecords records{FRace, FLegs, {}};
    records.Results.reserve(FBoats.size());
    for (const RaceBoat& boat : FBoats) records.Results.push_back(boat.Result);
    return records;
}

// The stamp is taken before the file is read. If reading throws, the file name and stamp stay as
// they were, because both are set only after the read succeeds.
void EditedRace::LoadRace(const std::string& AFileName) {
    pugi::xml_document doc;
    std::optional<FileStamp> stamp;
    if (AFileName.empty()) {
        doc.append_child("race");
    } else {
        stamp = StampOf(AFileName);
        doc = ReadRaceFile(AFileName);
    }
    ReadRaceDocument(doc.document_element());
    SetFileName(AFileName);
    FStamp = stamp;
}

// When `boats` is given, it supplies each result's boat by index instead of parsing the
// certificate again. It must then hold at least as many boats as the document has results, or at()
// throws.
void EditedRace::ReadRaceDocument(pugi::xml_node root, const std::vector<RaceBoat>* boats) {
    RaceRecords records = qvr::ReadRaceDocument(root, FDecimalSeparator);
    std::vector<std::string> warnings;
    // Everything is read before anything is replaced: a certificate that cannot be read leaves
    // the race as it was.
    std::vector<RaceBoat> read;
    read.reserve(records.Results.size());
    // The warning fires when a key's count reaches 2, so a boat that is there three times is
    // warned about once.
    std::unordered_map<std::string, int> seen;
    // A race without a start is checked against 0.
    const TDateTime start = records.Race.Start.value_or(0);
    for (size_t i = 0; i < records.Results.size(); ++i) {
        ResultRecord& b = records.Results[i];
        RaceBoat boat = boats ? boats->at(i) : ReadBoat(b.RMS);
        const std::string shown = boat.YachtName + " " + boat.SailNo;
        // Every boat of the file is a boat of its own, in file order, also one that is there
        // twice: adding or updating by boat is for boats taken from a collection.
        if (++seen[AddKey(boat.YachtName, boat.SailNo, boat.BIN)] == 2) {
            warnings.push_back(shown +
                               " is in the race file more than once: every entry is kept "
                               "and marked; delete the one that does not belong.");
        }
        if (b.Finish) {
            // A stored result that no scoring could have written is no valid result.
            const bool stored = b.CorrectedSeconds || b.ImpliedWind;
            if (stored && !IsSaneStoredResult(b.CorrectedSeconds.value_or(0),
                                              b.ImpliedWind.value_or(0), start, *b.Finish)) {
                warnings.push_back(shown +
                                   ": the stored result is not valid (no valid result); "
                                   "score the race again.");
                b.CorrectedSeconds.reset();
                b.ImpliedWind.reset();
            }
        } else {
            // Without a finish there is nothing scored to keep; a scoring code belongs to the
            // boat, finished or not (a DNS boat has no finish).
            b.CorrectedSeconds.reset();
            b.ImpliedWind.reset();
            b.Velocity.reset();
            b.ConstructedCourseVector.reset();
        }
        boat.Result = std::move(b);
        read.push_back(std::move(boat));
    }
    // A leg without distance, course or wind direction reads as 0 there, as scoring reads it.
    for (LegRecord& leg : records.Legs) {
        leg.Distance = leg.Distance.value_or(0);
        leg.Course = leg.Course.value_or(0);
        leg.WindDirection = leg.WindDirection.value_or(0);
        leg.PredefinedCourse = leg.PredefinedCourse.value_or(0);
    }
    // Only at this point is the held race replaced, together with the warnings of this read.
    FRace = std::move(records.Race);
    FLegs = std::move(records.Legs);
    FBoats = std::move(read);
    FLoadWarnings = std::move(warnings);
}

// Every key is counted first, then every row whose key occurs more than once is marked. Both
// copies of a boat entered twice are flagged, not only the later one.
std::vector<bool> EditedRace::DuplicateRows() const {
    std::vector<std::string> keys(FBoats.size());
    std::unordered_map<std::string, int> counts;
    for (size_t row = 0; row < keys.size(); ++row) {
        keys[row] = AddKey(FBoats[row].YachtName, FBoats[row].SailNo, FBoats[row].BIN);
        ++counts[keys[row]];
    }
    std::vector<bool> duplicate(keys.size());
    for (size_t row = 0; row < keys.size(); ++row) duplicate[row] = counts[keys[row]] > 1;
    return duplicate;
}

// An empty path throws before anything is written. The stamp is renewed after the write, so this
// save does not later read as a change on disk.
void EditedRace::SaveTo(const std::string& path, bool withResults) {
    if (path.empty()) throw Exception("The race has no file name: save it under a name first");
    RaceRecords records = Records();
    if (!withResults) {
        // What scoring wrote; the race officer's entries (finish, code, points) stay.
        for (ResultRecord& result : records.Results) {
            result.CorrectedSeconds.reset();
            result.ImpliedWind.reset();
            result.Velocity.reset();
            result.ConstructedCourseVector.reset();
        }
    }
    pugi::xml_document doc;
    WriteRaceDocument(records, doc);
    WriteFileAtomically(path, XmlText(doc));
    FStamp = StampOf(path);
}

void EditedRace::SaveRace(bool withResults) { SaveTo(FFileName, withResults); }

// The name changes only after the write succeeds, so a failing write leaves the race under its old
// name.
void EditedRace::SaveRaceAs(const std::string& AFileName, bool withResults) {
    SaveTo(AFileName, withResults);
    SetFileName(AFileName);
}

void EditedRace::ScoreRace() {
    if (FFileName.empty()) throw Exception("The race has no file name: save it before scoring");
    // What the engine would only fail on deep inside, said in the race officer's words.
    if (FRace.Type.value_or(0) == 0 && FLegs.empty()) {
        throw Exception("This race has no legs: add the course legs before scoring.");
    }
    if (FRace.Type.value_or(0) != 0 && !(FRace.Distance.value_or(0) > 0)) {
        throw Exception("This race has no distance: type the race distance before scoring.");
    }
    pugi::xml_document doc;
    WriteRaceDocument(Records(), doc);
    {
        // The race is built on `doc`, and `doc` is what is written next, so the scored values
        // reach the file only through that document.
        TQVRRace race(doc.document_element());
        race.Score();
    }
    WriteFileAtomically(FFileName, XmlText(doc));
    FStamp = StampOf(FFileName);
    // The scored document is what the file now holds: it is read back from memory, each boat
    // still being the boat it was (its certificate text is unchanged).
    ReadRaceDocument(doc.document_element(), &FBoats);
}

// Plans without changing the race. Keys map to rows, and planned new boats are numbered after the
// race's rows: with 10 boats racing, the first new one is row 10. For a boat the race already
// holds twice, the first row wins. LastRow ends as the row of the last certificate, whether it was
// added, updated or left unchanged.
BoatAddition EditedRace::PlanBoats(const std::vector<std::string>& rmsTexts) const {
    BoatAddition plan;
    std::unordered_map<std::string, size_t> rows;  // key -> race row (added ones after the race's)
    for (size_t row = 0; row < FBoats.size(); ++row) {
        rows.emplace(AddKey(FBoats[row].YachtName, FBoats[row].SailNo, FBoats[row].BIN), row);
    }
    for (size_t i = 0; i < rmsTexts.size(); ++i) {
        RaceBoat boat;
        try {
            boat = ReadBoat(rmsTexts[i]);
        } catch (const Exception& e) {
            // An unreadable certificate stops the whole plan, for example with "Certificate 2 of
            // 5: " before the message.
            throw Exception("Certificate " + std::to_string(i + 1) + " of " +
                            std::to_string(rmsTexts.size()) + ": " + e.Message());
        }
        // emplace keeps an existing entry: `found` is then the earlier row, and `added` is false.
        const auto [found, added] = rows.emplace(AddKey(boat.YachtName, boat.SailNo, boat.BIN),
                                                 FBoats.size() + plan.Added.size());
        plan.LastRow = found->second;
        if (added) {
            plan.Added.push_back(std::move(boat));
        } else if (found->second >= FBoats.size()) {
            // Picked twice: the later certificate is the one the boat keeps.
            RaceBoat& earlier = plan.Added[found->second - FBoats.size()];
            earlier.YClass = boat.YClass;
            earlier.Result.RMS = boat.Result.RMS;
        } else if (const RaceBoat& racing = FBoats[found->second];
                   racing.YClass != boat.YClass || racing.Result.RMS != boat.Result.RMS) {
            plan.Updated.push_back({found->second, boat.YClass, boat.Result.RMS});
        }
    }
    return plan;
}

// Updates are applied in order, and each one first records the row's values as they are just
// before it. The added boats are then appended. Revert takes the returned values.
std::vector<BoatAddition::Update> EditedRace::Apply(const BoatAddition& addition) {
    std::vector<BoatAddition::Update> before;
    before.reserve(addition.Updated.size());
    for (const BoatAddition::Update& update : addition.Updated) {
        RaceBoat& boat = FBoats.at(update.Row);
        before.push_back({update.Row, boat.YClass, boat.Result.RMS});
        boat.YClass = update.YClass;
        boat.Result.RMS = update.RMS;
    }
    FBoats.insert(FBoats.end(), addition.Added.begin(), addition.Added.end());
    return before;
}

// Expects the addition that was applied last, with Apply's result, and no rows added or removed
// since. The added boats are cut off the end first.
void EditedRace::Revert(const BoatAddition& addition,
                        const std::vector<BoatAddition::Update>& before) {
    FBoats.resize(FBoats.size() - addition.Added.size());
    // Back to front, so that a boat updated twice ends as it first was.
    for (auto update = before.rbegin(); update != before.rend(); ++update) {
        RaceBoat& boat = FBoats.at(update->Row);
        boat.YClass = update->YClass;
        boat.Result.RMS = update->RMS;
    }
}

// Applies at once and drops what Revert would need.
void EditedRace::AddBoats(const std::vector<std::string>& rmsTexts) { Apply(PlanBoats(rmsTexts)); }

// These keys are in BoatSelection's own form, not AddKey's, so they can be passed to the
// selection.
std::vector<std::string> EditedRace::BoatKeys() const {
    std::vector<std::string> keys;
    keys.reserve(FBoats.size());
    for (const RaceBoat& boat : FBoats) {
        keys.push_back(BoatSelection::KeyOf(boat.YachtName, boat.SailNo, boat.BIN));
    }
    return keys;
}

void EditedRace::MarkBoats(BoatSelection& selection) const {
    for (const std::string& key : BoatKeys()) selection.DoSelect(key);
}

// The race counts as having results as soon as one boat has a corrected time.
bool EditedRace::HasResults() const {
    for (const RaceBoat& boat : FBoats) {
        if (boat.Result.CorrectedSeconds) return true;
    }
    return false;
}

// A boat is ranked only with a corrected time and a finish that ClassifyFinish calls Finished
// against the race start. Unranked rows still pass their corrected time, or 0, alongside their
// ranked flag.
std::vector<std::optional<int>> EditedRace::Ranks() const {
    const size_t n = FBoats.size();
    std::vector<double> corrected(n, 0);
    std::vector<bool> ranked(n, false);
    const TDateTime start = FRace.Start.value_or(0);
    for (size_t row = 0; row < n; ++row) {
        const ResultRecord& r = FBoats[row].Result;
        ranked[row] = r.CorrectedSeconds &&
                      ClassifyFinish(start, r.Finish.value_or(0)) == FinishState::Finished;
        corrected[row] = r.CorrectedSeconds.value_or(0);
    }
    return RankByCorrectedTime(corrected, ranked);
}

// Without any results every text is empty. A boat that finished but got no rank reads "no valid
// result"; any other unranked boat shows its finish state's text.
std::vector<std::string> EditedRace::RankTexts() const {
    std::vector<std::string> texts(FBoats.size());
    if (!HasResults()) return texts;
    const auto ranks = Ranks();
    const TDateTime start = FRace.Start.value_or(0);
    for (size_t row = 0; row < texts.size(); ++row) {
        if (ranks[row]) {
            texts[row] = std::to_string(*ranks[row]);
            continue;
        }
        const FinishState state = ClassifyFinish(start, FBoats[row].Result.Finish.value_or(0));
        texts[row] = state == FinishState::Finished ? "no valid result" : FinishStateText(state);
    }
    return texts;
}

bool EditedRace::FinishInRed(size_t row) const {
    return qvr::FinishInRed(FBoats.at(row).Result.Finish, FRace.Start);
}

// Points can be edited under an RDG code, or once points are present, whatever the code.
bool EditedRace::PointsEditable(size_t row) const {
    const ResultRecord& r = FBoats.at(row).Result;
    return r.Code == "RDG" || r.Points.has_value();
}

// A boat without a certificate text gets no drawing. Each leg adds wind direction minus course,
// unfolded. The vector, title and velocity are filled only for a scored drawing of a boat that has
// a stored vector.
std::optional<BoatDrawing> EditedRace::ShowBoat(size_t row, bool scored) const {
    const RaceBoat& boat = FBoats.at(row);
    if (boat.Result.RMS.empty()) return std::nullopt;
    BoatDrawing drawing;
    drawing.RMS = boat.Result.RMS;
    for (const LegRecord& leg : FLegs) {
        drawing.CourseAngles.push_back(leg.WindDirection.value_or(0) - leg.Course.value_or(0));
    }
    if (scored && boat.Result.ConstructedCourseVector) {
        drawing.CCVector = *boat.Result.ConstructedCourseVector;
        drawing.Title = boat.YachtName + " " + boat.SailNo;
        drawing.Velocity = boat.Result.Velocity.value_or(0);
    }
    return drawing;
}

}  // namespace qvr
