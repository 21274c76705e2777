// The race editor's race as Qt table models over the engine's records, which the race's editing
// session (RaceEditModel, app/models/race_edit_model.h) owns: the race fields (one row, bound to
// the fields beside the legs by a QDataWidgetMapper), the legs in course order, and the boats
// with their finish times and results (shown through RaceBoatsOrder, which sorts by a column
// title). Each model reads the record a view asks for; an edit through setData is read exactly
// from what was typed (or refused with the reason, as Refused) and becomes one undoable step.
// DisplayRole is the text shown in the user's number format, EditRole the raw value (a number, a
// QDateTime, a text, a flag; none when unset), EditTextRole the text an editor starts with,
// RaceSortRole what the rows are ordered by (none sorts last).
#pragma once

#include <QAbstractTableModel>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/edited_race.h"
#include "app/logic/number_format.h"
#include "app/logic/typed_entry.h"
#include "app/models/comparison_models.h"

namespace qvr {

class RaceEditModel;

enum RaceModelRole {
    EditTextRole = Qt::UserRole + 1,  // the text an editor starts with (a date and time in full)
    RaceSortRole = Qt::UserRole + 2,  // the value rows are ordered by; none for an unset cell
};

// The separators of the user's locale, for numbers shown in windows.
NumberSeparators LocaleSeparators();
// The user's decimal separator, when it is one plain character; else ".".
char LocaleDecimalSeparator();

// What is common to the three: reading typed values, storing them as undoable steps, telling the
// views what changed.
class RaceRecordsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // How a column's values are typed and held: a text, a number, a date and time, a position
    // in a list of names (a number), a flag.
    enum class Kind { Text, Number, DateTime, Choice, Flag };

    explicit RaceRecordsModel(RaceEditModel& edit, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // EditRole: typed text (read exactly or refused), a number, a QDateTime, a flag, or a null
    // QVariant to unset. A value equal to the stored one changes nothing and is no step.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The stored value of a cell, as steps hold it: none when unset, a double for numbers and
    // date-times, a QString, a bool.
    virtual QVariant Stored(int row, int column) const = 0;
    // Puts a stored value into the record and tells the views; what undo and redo call.
    void Store(int row, int column, const QVariant& value);
    // Every cell of these rows may have changed.
    void RowsChanged(int first, int last);
    // The records were replaced as a whole.
    void Reload();

signals:
    // What was typed was not taken, and why.
    void Refused(const QString& message);

protected:
    virtual int RecordCount() const = 0;
    virtual Kind KindOf(int column) const = 0;
    virtual void Write(int row, int column, const QVariant& value) = 0;
    // The step's name ("Finish of GER 1000").
    virtual QString StepName(int row, int column) const = 0;
    // Where a clock time typed alone belongs.
    virtual TypedTimeContext TimeContext() const;
    // After a value was stored: what else depends on it.
    virtual void AfterStore(int /*row*/, int /*column*/) {}
    // A value the column cannot be without: emptying it is refused.
    virtual bool Required(int /*column*/) const { return false; }

    RaceEditModel& edit_;
};

// The race fields: one row.
class RaceFieldsModel : public RaceRecordsModel {
    Q_OBJECT

public:
    enum Column { Name, Start, Scoring, Distance, UseBoatIW, ColumnCount };
    // The longest race name a user may type.
    static constexpr int kNameLength = 100;

    using RaceRecordsModel::RaceRecordsModel;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant Stored(int row, int column) const override;

protected:
    int RecordCount() const override { return 1; }
    Kind KindOf(int column) const override;
    void Write(int row, int column, const QVariant& value) override;
    QString StepName(int row, int column) const override;
    TypedTimeContext TimeContext() const override;
    void AfterStore(int row, int column) override;
};

// The course legs, in course order.
class RaceLegsModel : public RaceRecordsModel {
    Q_OBJECT

public:
    enum Column { Distance, Course, WindDirection, WindSpeed, PDCourse, ColumnCount };

    using RaceRecordsModel::RaceRecordsModel;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant Stored(int row, int column) const override;

    // A new leg with its defaults (distance, course and wind direction 0, no predefined curve)
    // before `row`, and a leg taken out; for the steps.
    void InsertLeg(int row);
    void RemoveLeg(int row);

protected:
    int RecordCount() const override;
    Kind KindOf(int column) const override;
    void Write(int row, int column, const QVariant& value) override;
    QString StepName(int row, int column) const override;
    bool Required(int column) const override { return column != WindSpeed && column != PDCourse; }
};

// The boats with their finish times, scoring codes and results, in race order.
class RaceBoatsModel : public RaceRecordsModel {
    Q_OBJECT

public:
    enum Column {
        SailNo,
        YachtName,
        Rank,  // computed from every boat's result
        YClass,
        Finish,
        Code,
        Points,
        Elapsed,
        Corrected,
        ImpliedWind,
        H06,
        H08,
        H10,
        H12,
        H14,
        H16,
        H20,
        H24,
        ColumnCount
    };
    // The columns that stay when the grid scrolls sideways.
    static constexpr int kFrozenColumns = 2;
    // The columns that hold results of the last scoring.
    static bool IsResultColumn(int column) {
        return column == Rank || column == Corrected || column == ImpliedWind || column >= H06;
    }

    explicit RaceBoatsModel(RaceEditModel& edit, QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant Stored(int row, int column) const override;

    // The start time changed: finishes, elapsed times and ranks read from it.
    void StartChanged();
    // The results went out of date or came back (their grey).
    void ResultsStateChanged();
    // A boat taken out and put back, for the steps.
    void RemoveBoat(int row);
    void InsertBoat(int row, const RaceBoat& boat);
    // Boats added and updated at once (one step), handing back the updated ones as they were;
    // and taken back.
    std::vector<BoatAddition::Update> AddBoats(const BoatAddition& addition);
    void TakeBackBoats(const BoatAddition& addition,
                       const std::vector<BoatAddition::Update>& before);

    // Drops what is computed from every row (ranks, boats in the race twice).
    void Recount();

protected:
    int RecordCount() const override;
    Kind KindOf(int column) const override;
    void Write(int row, int column, const QVariant& value) override;
    QString StepName(int row, int column) const override;
    TypedTimeContext TimeContext() const override;
    void AfterStore(int row, int column) override;

private:
    const std::vector<std::string>& RankTexts() const;
    const std::vector<std::optional<int>>& Ranks() const;
    bool Duplicate(int row) const;
    std::optional<double> Allowance(int row, int column) const;

    mutable std::optional<std::vector<std::string>> rankTexts_;
    mutable std::optional<std::vector<std::optional<int>>> ranks_;
    mutable std::optional<std::vector<bool>> duplicates_;
};

// The boats in the order of a clicked column title, ascending, unset values last; an edited row
// moves to its place by itself. The title of the column the rows are ordered by is drawn blue.
class RaceBoatsOrder : public ComparisonSortModel {
    Q_OBJECT

public:
    explicit RaceBoatsOrder(QObject* parent = nullptr);

    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
};

}  // namespace qvr
