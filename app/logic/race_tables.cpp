/*
 * Builds the editor's three ChangeLogTables from field definitions, hooks text and calculation
 * callbacks onto them, and turns their rows into RaceRecords. Rslt's calculated fields (elapsed
 * time, allowances by wind speed) come from each row's finish and constructed-course vector and
 * from the Race table's start; the class observes Race and refreshes Rslt's calculated fields only
 * when that start really changes. SetFieldsReadOnly sets Rslt's read-only flags, and
 * RsltFieldsWritable saves and restores them around a scope.
 */
#include "app/logic/race_tables.h"

#include <cmath>
#include <cstdio>

#include "app/logic/race_texts.h"
#include "engine/race_document.h"

namespace qvr {
namespace {

// The order must match RaceField, since fields are read by those positions.
std::vector<FieldDef> RaceFields() {
    using T = FieldType;
    return {
        {"RaceName", T::Text, 100, false, false, {}, "Race Name", "", "", false},
        {"StartTime", T::DateTime, 0, false, false, {}, "Start Time", "", "", false},
        {"ScoringType", T::Integer, 0, false, false, {}, "Scoring", "", "", false},
        {"Distance", T::Float, 0, false, false, {}, "Distance", "", "", false},
        {"UseBoatIW",
         T::Boolean,
         0,
         false,
         false,
         {},
         "Use individual boat IW for corrected time",
         "",
         "",
         false},
    };
}

// The order must match LegsField.
std::vector<FieldDef> LegsFields() {
    using T = FieldType;
    return {
        {"Distance", T::Float, 0, true, false, 0.0, "Distance", "##0.00", "#0.##", false},
        {"Course", T::Float, 0, true, false, 0.0, "Course", "#0.0°", "#0.#", false},
        {"WindDirection", T::Float, 0, true, false, 0.0, "Wind~Direction", "#0.0°", "#0.#", false},
        {"WindSpeed", T::Float, 0, false, false, {}, "Wind~Speed", "#0.00000", "#0.#####", false},
        {"PDCourse", T::Integer, 0, false, false, 0.0, "Predefined~Curve", "", "", false},
    };
}

// The order must match RsltField; the allowance fields come between ImpliedWind and RMS as the
// enum has them.
std::vector<FieldDef> RsltFields() {
    using T = FieldType;
    std::vector<FieldDef> fields = {
        {"BIN", T::Text, 50, false, false, {}, "", "", "", false},
        {"SailNo", T::Text, 50, false, false, {}, "SailNo", "", "", false},
        {"YachtName", T::Text, 50, false, false, {}, "Yacht Name", "", "", false},
        {"YClass", T::Text, 20, false, false, {}, "Class", "", "", false},
        {"FinishTime", T::DateTime, 0, false, false, {}, "Finish", "", "", false},
        {"ELTIMESTR", T::Text, 12, false, true, {}, "Elapsed", "", "", true},
        {"CorrectedSeconds", T::Float, 0, false, false, {}, "Corrected", "", "", true},
        {"ImpliedWind", T::Float, 0, false, false, {}, "Impl. Wind", "#0.00000", "", false},
    };
    // These names are what Calculate builds from knots with "H%2.2d"; an allowance for any other
    // wind speed finds no field and is skipped.
    for (const char* name : {"H06", "H08", "H10", "H12", "H14", "H16", "H20", "H24"}) {
        fields.push_back({name, T::Float, 0, false, true, {}, "", "#0.0", "", false});
    }
    fields.push_back({"RMS", T::Text, 8000, false, false, {}, "", "", "", false});
    fields.push_back({"CCVector", T::Text, 500, false, false, {}, "", "", "", false});
    fields.push_back({"Velocity", T::Float, 0, false, false, {}, "", "", "", false});
    fields.push_back({"Code", T::Text, 3, false, false, {}, "Code", "", "", true});
    fields.push_back({"Points", T::Float, 0, false, false, {}, "Points", "", "", false});
    return fields;
}

// The "Scoring" and "Predefined~Curve" cells show the curve's name; unknown codes show as stored.
std::string PredefinedCurveText(const ChangeLogTable& table, size_t row, int field,
                                const NumberSeparators& separators) {
    // The stored number indexes PredefinedCurveNames after truncation; a negative or too large
    // code shows in the general number format.
    const auto code = table.Number(row, field);
    if (!code) return "";
    if (*code >= 0 && *code < static_cast<double>(PredefinedCurveNames.size())) {
        return PredefinedCurveNames[static_cast<size_t>(*code)];
    }
    return FormatFloat("", *code, separators);
}

}  // namespace

RaceTables::RaceTables()
    : Race("Race", RaceFields()), Legs("Legs", LegsFields()), Rslt("Rslt", RsltFields()) {
    // ScoringType and PDCourse both show curve names; each lambda captures its own field index by
    // value.
    for (auto [table, field] : {std::pair{&Race, int(RaceField::ScoringType)},
                                std::pair{&Legs, int(LegsField::PDCourse)}}) {
        table->SetOnGetText(field, [field](const ChangeLogTable& t, size_t row, bool,
                                           const NumberSeparators& separators) {
            return PredefinedCurveText(t, row, field, separators);
        });
    }
    // Rslt runs Calculate on a row to fill its calculated fields.
    Rslt.SetOnCalcFields([this](ChangeLogTable::Row& row) { Calculate(row); });
    Rslt.SetOnGetText(RsltField::FinishTime,
                      [this](const ChangeLogTable&, size_t row, bool, const NumberSeparators&) {
                          // The finish is shown relative to the race start.
                          return FinishText(FinishTime(row), StartTime());
                      });
    Rslt.SetOnGetText(
        RsltField::CorrectedSeconds,
        [](const ChangeLogTable& t, size_t row, bool display, const NumberSeparators& separators) {
            const auto seconds = t.Number(row, RsltField::CorrectedSeconds);
            // The grid shows one text and the editor another for the same corrected seconds.
            return display ? CorrectedText(seconds) : CorrectedEditText(seconds, separators);
        });
    // The read-only rule holds from the start; the observer lets a change of start refresh the
    // elapsed times.
    SetFieldsReadOnly(true);
    Race.AddObserver(this);
}

// Unregisters from Race, which would otherwise call a destroyed observer.
RaceTables::~RaceTables() { Race.RemoveObserver(this); }

void RaceTables::SetFieldsReadOnly(bool readOnly) {
    for (int f = 0; f < Rslt.FieldCount(); ++f) {
        // Entered fields stay writable; calculated fields are never read-only, whatever `readOnly`
        // is.
        const bool entered =
            f == RsltField::FinishTime || f == RsltField::Code || f == RsltField::Points;
        Rslt.SetReadOnly(f, readOnly && !Rslt.Field(f).Calculated && !entered);
    }
}

std::optional<TDateTime> RaceTables::StartTime() const {
    // With no Race row there is no start, and elapsed texts are left empty.
    return Race.RowCount() > 0 ? Race.Number(0, RaceField::StartTime) : std::nullopt;
}

std::optional<TDateTime> RaceTables::FinishTime(size_t row) const {
    return Rslt.Number(row, RsltField::FinishTime);
}

bool RaceTables::FinishInRed(size_t row) const {
    return qvr::FinishInRed(FinishTime(row), StartTime());
}

bool RaceTables::PointsEditable(size_t row) const {
    // Points already held stay editable without "RDG", so a value can be cleared.
    return Rslt.Text(row, RsltField::Code) == "RDG" || !Rslt.IsNull(row, RsltField::Points);
}

void RaceTables::Calculate(ChangeLogTable::Row& row) const {
    // The finish is read from the row handed in; get_if gives null when the cell holds no number.
    const auto* finish = std::get_if<double>(&row[RsltField::FinishTime]);
    const std::string elapsed =
        ElapsedText(finish ? std::optional(*finish) : std::nullopt, StartTime());
    if (!elapsed.empty()) row[RsltField::ELTIMESTR] = elapsed;
    const auto* vector = std::get_if<std::string>(&row[RsltField::CCVector]);
    // Without a vector the allowance cells are left as they are.
    if (!vector || vector->empty()) return;
    for (const auto& [knots, allowance] : AllowancesByWindSpeed(*vector)) {
        char name[16];
        // "%2.2d" pads to two digits: 6 knots gives "H06", 20 gives "H20".
        std::snprintf(name, sizeof name, "H%2.2d", knots);
        const int field = Rslt.FieldIndex(name);
        // Only calculated fields are written, and a name with no field (index below 0) is skipped.
        if (field >= 0 && Rslt.Field(field).Calculated) row[static_cast<size_t>(field)] = allowance;
    }
}

void RaceTables::StartMayHaveChanged() {
    const auto start = StartTime();
    // Comparing with the last start seen keeps edits to the name or distance from recalculating
    // every Rslt row.
    if (start == FCalculatedStart) return;
    FCalculatedStart = start;
    // Rslt's calculated fields are refreshed only when the start has changed.
    Rslt.RefreshCalculated();
}

RaceRecords RaceTables::Records() const {
    RaceRecords records;
    // With no Race row the race record keeps its defaults.
    if (Race.RowCount() > 0) {
        RaceRecord& r = records.Race;
        r.Start = Race.Number(0, RaceField::StartTime);
        r.Distance = Race.Number(0, RaceField::Distance);
        if (const auto type = Race.Number(0, RaceField::ScoringType)) {
            // Rounded to the nearest integer: 2.6 gives type 3.
            r.Type = static_cast<int>(std::lround(*type));
        }
        if (!Race.IsNull(0, RaceField::RaceName)) r.Name = Race.Text(0, RaceField::RaceName);
        // A null UseBoatIW counts as false.
        r.UseBoatIW = Race.Number(0, RaceField::UseBoatIW).value_or(0) != 0;
    }
    for (size_t i = 0; i < Legs.RowCount(); ++i) {
        LegRecord l;
        l.Distance = Legs.Number(i, LegsField::Distance);
        l.Course = Legs.Number(i, LegsField::Course);
        l.WindDirection = Legs.Number(i, LegsField::WindDirection);
        l.WindSpeed = Legs.Number(i, LegsField::WindSpeed);
        if (const auto pd = Legs.Number(i, LegsField::PDCourse)) {
            l.PredefinedCourse = static_cast<int>(std::lround(*pd));
        }
        records.Legs.push_back(l);
    }
    records.Results.reserve(Rslt.RowCount());
    for (size_t i = 0; i < Rslt.RowCount(); ++i) {
        ResultRecord b;
        b.Finish = Rslt.Number(i, RsltField::FinishTime);
        b.CorrectedSeconds = Rslt.Number(i, RsltField::CorrectedSeconds);
        b.ImpliedWind = Rslt.Number(i, RsltField::ImpliedWind);
        b.Velocity = Rslt.Number(i, RsltField::Velocity);
        // Null text cells leave the optional fields unset rather than empty.
        if (!Rslt.IsNull(i, RsltField::CCVector)) {
            b.ConstructedCourseVector = Rslt.Text(i, RsltField::CCVector);
        }
        if (!Rslt.IsNull(i, RsltField::Code)) b.Code = Rslt.Text(i, RsltField::Code);
        b.Points = Rslt.Number(i, RsltField::Points);
        b.RMS = Rslt.Text(i, RsltField::RMS);
        records.Results.push_back(std::move(b));
    }
    return records;
}

// Records every field's flag before SetFieldsReadOnly(false) opens them all.
RsltFieldsWritable::RsltFieldsWritable(RaceTables& tables) : FRslt(tables.Rslt) {
    for (int f = 0; f < FRslt.FieldCount(); ++f) FReadOnly.push_back(FRslt.ReadOnly(f));
    tables.SetFieldsReadOnly(false);
}

RsltFieldsWritable::~RsltFieldsWritable() {
    // Restores the flags by field position, matching the list taken when the scope began.
    for (int f = 0; f < FRslt.FieldCount(); ++f)
        FRslt.SetReadOnly(f, FReadOnly[static_cast<size_t>(f)]);
}

}  // namespace qvr
