#include "app/logic/edited_race.h"

#include <sys/stat.h>

#include <sstream>
#include <unordered_map>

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

std::string XmlText(const pugi::xml_document& doc) {
    std::ostringstream xml;
    doc.save(xml, "  ", pugi::format_default, pugi::encoding_utf8);
    return xml.str();
}

Cell ToCell(const std::optional<double>& value) {
    return value ? Cell(*value) : Cell(std::monostate{});
}

}  // namespace

EditedRace::BoatIdentity EditedRace::ReadIdentity(std::string_view ARMS) {
    const auto boat = TQVRBoat::Create(ARMS);
    return {boat->YachtName, boat->SailNo, boat->BIN, boat->YClass};
}

// Adds many boats at once. Rslt's rows are found by boat key instead of walking the table for
// each boat; meanwhile the rows keep their places and the sort order is put back at the end.
class EditedRace::BoatAdder {
public:
    explicit BoatAdder(RaceTables& tables)
        : FRslt(tables.Rslt),
          FWritable(tables),
          FPause(tables.Rslt),
          FSortField(FRslt.SortField()) {
        FRslt.SortBy(-1);
        for (size_t row = 0; row < FRslt.RowCount(); ++row) {
            FRows.emplace(Key(FRslt.Text(row, RsltField::YachtName),
                              FRslt.Text(row, RsltField::SailNo), FRslt.Text(row, RsltField::BIN)),
                          row);
        }
    }
    ~BoatAdder() { FRslt.SortBy(FSortField); }
    BoatAdder(const BoatAdder&) = delete;
    BoatAdder& operator=(const BoatAdder&) = delete;

    // The boat's row is current afterwards.
    void Add(const BoatIdentity& boat, std::string_view ARMS) {
        const auto [row, added] =
            FRows.emplace(Key(boat.YachtName, boat.SailNo, boat.BIN), FRslt.RowCount());
        if (added) {
            FRslt.Append();
            FRslt.SetValue(RsltField::YachtName, boat.YachtName);
            FRslt.SetValue(RsltField::SailNo, boat.SailNo);
            FRslt.SetValue(RsltField::BIN, boat.BIN);
        } else {
            FRslt.MoveTo(row->second);
            FRslt.Edit();
        }
        FRslt.SetValue(RsltField::YClass, boat.YClass);
        FRslt.SetValue(RsltField::RMS, std::string(ARMS));
        FRslt.Post();
    }

private:
    static std::string Key(std::string_view yachtName, std::string_view sailNo,
                           std::string_view bin) {
        return FoldCase(yachtName) + '\0' + FoldCase(sailNo) + '\0' + FoldCase(bin);
    }

    ChangeLogTable& FRslt;
    const RsltFieldsWritable FWritable;
    const ControlsPause FPause;
    const int FSortField;
    std::unordered_map<std::string, size_t> FRows;
};

EditedRace::EditedRace(char decimalSeparator) : FDecimalSeparator(decimalSeparator) {
    LoadRace("");
}

std::string EditedRace::Caption() const {
    return FFileName.empty() ? "Untitled" : "Race " + FFileName;
}

std::optional<EditedRace::FileStamp> EditedRace::StampOf(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{
        static_cast<long long>(info.st_size),
        static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000LL + info.st_mtim.tv_nsec,
        static_cast<unsigned long long>(info.st_ino), static_cast<unsigned long long>(info.st_dev)};
}

bool EditedRace::FileChangedOnDisk() const {
    const auto now = StampOf(FFileName);
    return now && now != FStamp;
}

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

std::vector<bool> EditedRace::DuplicateRows() const {
    const ChangeLogTable& rslt = FTables.Rslt;
    std::vector<std::string> keys(rslt.RowCount());
    std::unordered_map<std::string, int> counts;
    for (size_t row = 0; row < keys.size(); ++row) {
        keys[row] = FoldCase(BoatSelection::KeyOf(rslt.Text(row, RsltField::YachtName),
                                                  rslt.Text(row, RsltField::SailNo),
                                                  rslt.Text(row, RsltField::BIN)));
        ++counts[keys[row]];
    }
    std::vector<bool> duplicate(keys.size());
    for (size_t row = 0; row < keys.size(); ++row) duplicate[row] = counts[keys[row]] > 1;
    return duplicate;
}

void EditedRace::ReadRaceDocument(pugi::xml_node root, const std::vector<BoatIdentity>* boats) {
    const RaceRecords records = qvr::ReadRaceDocument(root, FDecimalSeparator);
    std::vector<std::string> warnings;
    ChangeLogTable& race = FTables.Race;
    ChangeLogTable& legs = FTables.Legs;
    ChangeLogTable& rslt = FTables.Rslt;
    const ControlsPause pauseRace(race), pauseLegs(legs), pauseRslt(rslt);
    auto oldRace = race.TakeContent();
    auto oldLegs = legs.TakeContent();
    auto oldRslt = rslt.TakeContent();
    try {
        const RaceRecord& r = records.Race;
        race.Append();
        race.SetValue(RaceField::StartTime, ToCell(r.Start));
        race.SetValue(RaceField::Distance, ToCell(r.Distance));
        if (r.Type) race.SetValue(RaceField::ScoringType, static_cast<double>(*r.Type));
        if (r.Name) race.SetValue(RaceField::RaceName, *r.Name);
        race.SetValue(RaceField::UseBoatIW, r.UseBoatIW ? 1.0 : 0.0);
        race.Post();
        race.AcceptChanges();

        {
            // Every boat of the file is a row of its own, in file order, also one that is there
            // twice: adding or updating by boat is for boats taken from a collection.
            const RsltFieldsWritable writable(FTables);
            const int sortField = rslt.SortField();
            rslt.SortBy(-1);
            std::unordered_map<std::string, int> seen;
            for (size_t i = 0; i < records.Results.size(); ++i) {
                const ResultRecord& b = records.Results[i];
                const BoatIdentity boat = boats ? boats->at(i) : ReadIdentity(b.RMS);
                const std::string shown = boat.YachtName + " " + boat.SailNo;
                if (++seen[FoldCase(boat.YachtName) + '\0' + FoldCase(boat.SailNo) + '\0' +
                           FoldCase(boat.BIN)] == 2) {
                    warnings.push_back(shown +
                                       " is in the race file more than once: every entry is kept "
                                       "and marked; delete the one that does not belong.");
                }
                rslt.Append();
                rslt.SetValue(RsltField::YachtName, boat.YachtName);
                rslt.SetValue(RsltField::SailNo, boat.SailNo);
                rslt.SetValue(RsltField::BIN, boat.BIN);
                rslt.SetValue(RsltField::YClass, boat.YClass);
                rslt.SetValue(RsltField::RMS, b.RMS);
                if (b.Finish) {
                    // A stored result that no scoring could have written is no valid result.
                    const bool stored = b.CorrectedSeconds || b.ImpliedWind;
                    const bool sane = stored && IsSaneStoredResult(b.CorrectedSeconds.value_or(0),
                                                                   b.ImpliedWind.value_or(0),
                                                                   r.Start.value_or(0), *b.Finish);
                    if (stored && !sane) {
                        warnings.push_back(shown +
                                           ": the stored result is not valid (no valid result); "
                                           "score the race again.");
                    }
                    rslt.SetValue(RsltField::FinishTime, *b.Finish);
                    if (sane) {
                        rslt.SetValue(RsltField::CorrectedSeconds, ToCell(b.CorrectedSeconds));
                        rslt.SetValue(RsltField::ImpliedWind, ToCell(b.ImpliedWind));
                    }
                    rslt.SetValue(RsltField::Velocity, ToCell(b.Velocity));
                    rslt.SetValue(RsltField::CCVector, b.ConstructedCourseVector
                                                           ? Cell(*b.ConstructedCourseVector)
                                                           : Cell(std::monostate{}));
                }
                // A scoring code belongs to the boat, finished or not (a DNS boat has no finish).
                if (b.Code) rslt.SetValue(RsltField::Code, *b.Code);
                rslt.SetValue(RsltField::Points, ToCell(b.Points));
                rslt.Post();
            }
            rslt.SortBy(sortField);
        }
        rslt.AcceptChanges();

        for (const LegRecord& l : records.Legs) {
            legs.Append();
            // A leg without distance, course or wind direction reads as 0 there, as scoring
            // reads it, instead of a row that could not be stored.
            legs.SetValue(LegsField::Distance, l.Distance.value_or(0));
            legs.SetValue(LegsField::Course, l.Course.value_or(0));
            legs.SetValue(LegsField::WindDirection, l.WindDirection.value_or(0));
            legs.SetValue(LegsField::WindSpeed, ToCell(l.WindSpeed));
            legs.SetValue(LegsField::PDCourse, static_cast<double>(l.PredefinedCourse.value_or(0)));
            legs.Post();
        }
        legs.AcceptChanges();
        rslt.First();
        legs.First();
        FLoadWarnings = std::move(warnings);
        FSavedOutOfDate = false;
    } catch (...) {
        race.RestoreContent(std::move(oldRace));
        legs.RestoreContent(std::move(oldLegs));
        rslt.RestoreContent(std::move(oldRslt));
        throw;
    }
}

void EditedRace::SaveTo(const std::string& path) {
    if (path.empty()) throw Exception("The race has no file name: save it under a name first");
    const bool outOfDate = ResultsOutOfDate();
    FTables.Race.CheckBrowseMode();
    FTables.Rslt.CheckBrowseMode();
    FTables.Legs.CheckBrowseMode();
    pugi::xml_document doc;
    WriteRaceDocument(FTables.Records(), doc);
    WriteFileAtomically(path, XmlText(doc));
    FStamp = StampOf(path);
    FSavedOutOfDate = outOfDate;
    FTables.Race.AcceptChanges();
    FTables.Rslt.AcceptChanges();
    FTables.Legs.AcceptChanges();
}

void EditedRace::SaveRace() { SaveTo(FFileName); }

void EditedRace::SaveRaceAs(const std::string& AFileName) {
    SaveTo(AFileName);
    SetFileName(AFileName);
}

void EditedRace::ScoreRace() {
    if (FFileName.empty()) throw Exception("The race has no file name: save it before scoring");
    if (Modified()) throw Exception("The race has unsaved changes: save it before scoring");
    const RaceRecords records = FTables.Records();
    // What the engine would only fail on deep inside, said in the race officer's words.
    if (records.Race.Type.value_or(0) == 0 && records.Legs.empty()) {
        throw Exception("This race has no legs: add the course legs before scoring.");
    }
    if (records.Race.Type.value_or(0) != 0 && !(records.Race.Distance.value_or(0) > 0)) {
        throw Exception("This race has no distance: type the race distance before scoring.");
    }
    pugi::xml_document doc;
    WriteRaceDocument(records, doc);
    std::vector<BoatIdentity> boats;
    {
        TQVRRace race(doc.document_element());
        race.Score();
        for (int i = 0; i < race.Count(); ++i) {
            const TQVRBoat& b = race.Boats(i);
            boats.push_back({b.YachtName, b.SailNo, b.BIN, b.YClass});
        }
    }
    WriteFileAtomically(FFileName, XmlText(doc));
    FStamp = StampOf(FFileName);
    // The scored document is what the file now holds: it is read back from memory, with the
    // boats scoring has just read.
    ReadRaceDocument(doc.document_element(), &boats);
}

void EditedRace::CancelChanges() {
    FTables.Rslt.Cancel();
    FTables.Legs.Cancel();
    FTables.Race.Cancel();
    FTables.Rslt.RevertChanges();
    FTables.Legs.RevertChanges();
    FTables.Race.RevertChanges();
}

void EditedRace::AddBoat(std::string_view ARMS) {
    BoatAdder(FTables).Add(ReadIdentity(ARMS), ARMS);
}

void EditedRace::AddBoats(const std::vector<std::string>& rmsTexts) {
    std::vector<BoatIdentity> boats;
    boats.reserve(rmsTexts.size());
    for (size_t i = 0; i < rmsTexts.size(); ++i) {
        try {
            boats.push_back(ReadIdentity(rmsTexts[i]));
        } catch (const Exception& e) {
            throw Exception("Certificate " + std::to_string(i + 1) + " of " +
                            std::to_string(rmsTexts.size()) + ": " + e.Message());
        }
    }
    BoatAdder adder(FTables);
    for (size_t i = 0; i < boats.size(); ++i) adder.Add(boats[i], rmsTexts[i]);
}

void EditedRace::MarkBoats(BoatSelection& selection) const {
    const ChangeLogTable& rslt = FTables.Rslt;
    for (size_t row = 0; row < rslt.RowCount(); ++row) {
        selection.DoSelect(BoatSelection::KeyOf(rslt.Text(row, RsltField::YachtName),
                                                rslt.Text(row, RsltField::SailNo),
                                                rslt.Text(row, RsltField::BIN)));
    }
}

std::vector<std::string> EditedRace::RankTexts() const {
    const ChangeLogTable& rslt = FTables.Rslt;
    const size_t n = rslt.RowCount();
    std::vector<double> corrected(n, 0);
    std::vector<bool> ranked(n, false);
    std::vector<FinishState> states(n, FinishState::NoFinish);
    bool scored = false;
    const TDateTime start = FTables.StartTime().value_or(0);
    for (size_t row = 0; row < n; ++row) {
        const auto seconds = rslt.Number(row, RsltField::CorrectedSeconds);
        scored = scored || seconds.has_value();
        states[row] = ClassifyFinish(start, FTables.FinishTime(row).value_or(0));
        ranked[row] = states[row] == FinishState::Finished && seconds.has_value();
        corrected[row] = seconds.value_or(0);
    }
    std::vector<std::string> texts(n);
    if (!scored) return texts;
    const auto ranks = RankByCorrectedTime(corrected, ranked);
    for (size_t row = 0; row < n; ++row) {
        if (ranks[row]) {
            texts[row] = std::to_string(*ranks[row]);
        } else {
            texts[row] = states[row] == FinishState::Finished ? "no valid result"
                                                              : FinishStateText(states[row]);
        }
    }
    return texts;
}

bool EditedRace::ResultsOutOfDate() const {
    const ChangeLogTable& rslt = FTables.Rslt;
    bool scored = false;
    for (size_t row = 0; row < rslt.RowCount() && !scored; ++row) {
        scored = !rslt.IsNull(row, RsltField::CorrectedSeconds);
    }
    return scored && (Modified() || FSavedOutOfDate);
}

std::optional<BoatDrawing> EditedRace::ShowBoat(size_t row) const {
    const ChangeLogTable& rslt = FTables.Rslt;
    const ChangeLogTable& legs = FTables.Legs;
    if (rslt.Text(row, RsltField::RMS).empty()) return std::nullopt;
    BoatDrawing drawing;
    drawing.RMS = rslt.Text(row, RsltField::RMS);
    for (size_t leg = 0; leg < legs.RowCount(); ++leg) {
        drawing.CourseAngles.push_back(legs.Number(leg, LegsField::WindDirection).value_or(0) -
                                       legs.Number(leg, LegsField::Course).value_or(0));
    }
    if (!Modified() && !rslt.IsNull(row, RsltField::CCVector)) {
        drawing.CCVector = rslt.Text(row, RsltField::CCVector);
        drawing.Title =
            rslt.Text(row, RsltField::YachtName) + " " + rslt.Text(row, RsltField::SailNo);
        drawing.Velocity = rslt.Number(row, RsltField::Velocity).value_or(0);
    }
    return drawing;
}

}  // namespace qvr
