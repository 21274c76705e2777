// The race editor's three tables: the race itself (`Race`, one row), the course legs (`Legs`, in
// course order) and the boats with their finish times and results (`Rslt`), with their fields,
// titles and formats, the read-only rule and the calculated elapsed time and allowances. The
// tables change only through their own operations; a thin item model reads them by position.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "app/logic/change_log_table.h"
#include "engine/datetime.h"
#include "engine/race_file.h"

namespace qvr {

// Field positions of the three tables.
struct RaceField {
    enum : int { RaceName, StartTime, ScoringType, Distance, UseBoatIW };
};
struct LegsField {
    enum : int { Distance, Course, WindDirection, WindSpeed, PDCourse };
};
struct RsltField {
    enum : int {
        BIN,
        SailNo,
        YachtName,
        YClass,
        FinishTime,
        ELTIMESTR,
        CorrectedSeconds,
        ImpliedWind,
        H06,
        H08,
        H10,
        H12,
        H14,
        H16,
        H20,
        H24,
        RMS,
        CCVector,
        Velocity,
        Code,   // the boat's scoring code ("DNF", "RDG", ...), unset for none
        Points  // the points given in redress (with "RDG")
    };
};

// The results grid's columns in order; the first RsltFrozenColumns stay when it scrolls sideways.
inline constexpr std::array<int, 17> RsltGridColumns = {
    RsltField::SailNo,      RsltField::YachtName, RsltField::YClass,    RsltField::FinishTime,
    RsltField::Code,        RsltField::Points,    RsltField::ELTIMESTR, RsltField::CorrectedSeconds,
    RsltField::ImpliedWind, RsltField::H06,       RsltField::H08,       RsltField::H10,
    RsltField::H12,         RsltField::H14,       RsltField::H16,       RsltField::H20,
    RsltField::H24};
inline constexpr int RsltFrozenColumns = 2;

class RaceTables : private TableObserver {
public:
    RaceTables();
    ~RaceTables() override;
    RaceTables(const RaceTables&) = delete;
    RaceTables& operator=(const RaceTables&) = delete;

    ChangeLogTable Race;
    ChangeLogTable Legs;
    ChangeLogTable Rslt;

    // Any table with a change log, or a row being edited or inserted.
    bool Modified() const { return Race.Modified() || Legs.Modified() || Rslt.Modified(); }

    // The read-only rule: in normal use every stored field of Rslt but those the race officer
    // enters (FinishTime, Code, Points) is read-only; SetFieldsReadOnly(false) makes them all
    // writable. Calculated fields never are read-only.
    void SetFieldsReadOnly(bool readOnly = true);

    std::optional<TDateTime> StartTime() const;
    std::optional<TDateTime> FinishTime(size_t row) const;
    // The Finish cell of a row is drawn in red (a finish not after the start).
    bool FinishInRed(size_t row) const;
    // A row's Points are entered for a boat given redress ("RDG"), and can be cleared wherever
    // they are held.
    bool PointsEditable(size_t row) const;

    // The tables as the race document's records, in table order.
    RaceRecords Records() const;

private:
    void Calculate(ChangeLogTable::Row& row) const;
    void StartMayHaveChanged();
    void RowsChanged(const ChangeLogTable&, size_t, size_t) override { StartMayHaveChanged(); }
    void Reset(const ChangeLogTable&) override { StartMayHaveChanged(); }

    std::optional<TDateTime> FCalculatedStart;
};

// Makes every field of Rslt writable for a scope (reading a document, adding boats), then puts
// back the flags as they were.
class RsltFieldsWritable {
public:
    explicit RsltFieldsWritable(RaceTables& tables);
    ~RsltFieldsWritable();
    RsltFieldsWritable(const RsltFieldsWritable&) = delete;
    RsltFieldsWritable& operator=(const RsltFieldsWritable&) = delete;

private:
    ChangeLogTable& FRslt;
    std::vector<bool> FReadOnly;
};

}  // namespace qvr
