/*
 * Gives the race editor's grids (the race's own fields, its legs and its boats) as table models
 * over the EditedRace held by RaceEditModel, together with the boats' sort proxy. RaceRecordsModel
 * holds the shared edit path. setData turns whatever an editor gives into a value of the column's
 * Kind and explains a refusal through Refused. It then pushes an undo step whose redo and undo
 * both call Store. Store writes through the subclass's Write, runs AfterStore and repaints the
 * row. The subclasses supply the columns and their data roles: display text in the user's locale,
 * EditTextRole for an editor's starting text, EditRole for the raw value and RaceSortRole for
 * sorting.
 */
#include "app/models/race_models.h"

#include <QBrush>
#include <QLocale>
#include <cmath>

#include "app/logic/race_texts.h"
#include "app/models/date_time_values.h"
#include "app/models/race_edit_model.h"
#include "engine/race_document.h"
#include "results/placing.h"

namespace qvr {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// An unset value becomes a null QVariant, which setData, the sort and NumberOf all treat as empty.
QVariant Number(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant();
}

std::optional<double> NumberOf(const QVariant& value) {
    if (value.isNull()) return std::nullopt;
    return value.toDouble();
}

std::optional<int> WholeOf(const QVariant& value) {
    if (value.isNull()) return std::nullopt;
    // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(value.toDouble()));
}

std::optional<std::string> TextOf(const QVariant& value) {
    // Only a null value is unset; an empty string that is not null stays an empty text.
    if (value.isNull()) return std::nullopt;
    return value.toString().toStdString();
}

// A number shown in a column's format and the user's separators; empty when unset.
QString Shown(const char* format, const std::optional<double>& value) {
    return value ? Text(FormatFloat(format, *value, LocaleSeparators())) : QString();
}

// The name of a predefined curve; an unknown code shows as stored.
QString CurveName(const std::optional<double>& code) {
    if (!code) return {};
    // A code that is in range indexes the name list, truncated toward zero, so 2.7 picks name 2.
    // Negative codes and codes past the list show as plain numbers.
    if (*code >= 0 && *code < static_cast<double>(PredefinedCurveNames.size())) {
        return QString::fromUtf8(PredefinedCurveNames[static_cast<size_t>(*code)]);
    }
    return Shown("", code);
}

QVariant Aligned(Qt::Alignment alignment) { return QVariant::fromValue(alignment); }
// These alignments are built once and shared by every model in this file.
const QVariant kLeft = Aligned(Qt::AlignLeft | Qt::AlignVCenter);
const QVariant kRight = Aligned(Qt::AlignRight | Qt::AlignVCenter);
const QVariant kCentre = Aligned(Qt::AlignCenter);

// A text sorts ignoring letter case; an empty one is unset and comes last.
QVariant SortText(const std::string& text) {
    // An empty text becomes null, so ComparisonSortModel puts it after the filled ones in both
    // directions.
    return text.empty() ? QVariant() : QVariant(Text(text));
}

}  // namespace

NumberSeparators LocaleSeparators() {
    const QLocale locale;
    // Both separators come from the default QLocale, so they follow the user's locale settings.
    return {locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString()};
}

char LocaleDecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    // The typed-number reader needs one byte. A decimal point longer than one UTF-16 unit, or
    // outside ASCII, falls back to '.'.
    return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode())
                                                         : '.';
}

// --- what the three share ---

RaceRecordsModel::RaceRecordsModel(RaceEditModel& edit, QObject* parent)
    : QAbstractTableModel(parent), edit_(edit) {}

int RaceRecordsModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: no rows sit under a valid parent. The count comes from each subclass's
    // RecordCount.
    return parent.isValid() ? 0 : RecordCount();
}

TypedTimeContext RaceRecordsModel::TimeContext() const {
    // A clock time alone is today's when the race has no date yet.
    return {*FromQDateTime(QDateTime(QDate::currentDate(), QTime(0, 0))), std::nullopt};
}

bool RaceRecordsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only EditRole writes. The flags check means a read-only column refuses even an edit made by
    // code, not just one made through a view.
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    if (!(flags(index) & Qt::ItemIsEditable)) return false;
    const int row = index.row();
    const int column = index.column();
    const Kind kind = KindOf(column);
    QVariant after;
    // A null value, or a blank string in a non-Text column, clears the field. A Text column keeps
    // the string untrimmed, even when it is blank.
    if (value.isNull() || (value.typeId() == QMetaType::QString && kind != Kind::Text &&
                           value.toString().trimmed().isEmpty())) {
        after = QVariant();
    } else if (kind == Kind::Text) {
        after = value.toString();
    } else if (kind == Kind::Flag) {
        after = value.toBool();
    } else if (value.typeId() == QMetaType::QDateTime) {
        const auto when = FromQDateTime(value.toDateTime());
        if (!when) return false;
        after = *when;
    } else if (value.typeId() == QMetaType::QString) {
        // Typed text: read exactly, or refused with the reason.
        const std::string text = value.toString().trimmed().toStdString();
        try {
            // DateTime text is read against TimeContext. Number and Choice text go through the
            // number reader with the locale's decimal point. The reader's error text becomes the
            // Refused message.
            after = kind == Kind::DateTime ? ReadTypedDateTime(text, TimeContext())
                                           : ReadTypedNumber(text, LocaleDecimalSeparator());
        } catch (const std::exception& e) {
            emit Refused(QString::fromUtf8(e.what()));
            return false;
        }
    } else {
        // Any other variant, such as an int from a spin box or combo box, is read as a double.
        // Failure is refused with no message.
        bool ok = false;
        after = value.toDouble(&ok);
        if (!ok) return false;
    }
    if (after.isNull() && Required(column)) {
        // Line breaks in the title are flattened, so "Wind\nSpeed" becomes "Wind Speed" in the
        // message.
        const QString title = headerData(column, Qt::Horizontal).toString().replace('\n', ' ');
        emit Refused(tr("Field '%1' must have a value").arg(title));
        return false;
    }
    const QVariant before = Stored(row, column);
    // An unchanged value is accepted without a step, so the undo stack and the modified state stay
    // as they were.
    if (before == after) return true;
    // QUndoStack::push runs redo at once. The step captures before and after by value, so it holds
    // its own copies of both values.
    edit_.Push(
        StepName(row, column), [this, row, column, after] { Store(row, column, after); },
        [this, row, column, before] { Store(row, column, before); });
    return true;
}

void RaceRecordsModel::Store(int row, int column, const QVariant& value) {
    // The order matters: the value is written first, then whatever depends on it is updated, and
    // only then is the row repainted.
    Write(row, column, value);
    AfterStore(row, column);
    RowsChanged(row, row);
}

void RaceRecordsModel::RowsChanged(int first, int last) {
    // Guards against an empty range, and against a model with no columns, where index() would be
    // invalid.
    if (first > last || columnCount() == 0) return;
    emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

void RaceRecordsModel::Reload() {
    // The data lives in the race, not in the model, so an empty reset is enough to make views read
    // everything again.
    beginResetModel();
    endResetModel();
}

// --- the race fields ---

int RaceFieldsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

RaceRecordsModel::Kind RaceFieldsModel::KindOf(int column) const {
    // The kind decides how setData reads input. Scoring is a Choice and is read like a number.
    // Distance falls to the default, Number.
    switch (column) {
        case Name:
            return Kind::Text;
        case Start:
            return Kind::DateTime;
        case Scoring:
            return Kind::Choice;
        case UseBoatIW:
            return Kind::Flag;
        default:
            return Kind::Number;
    }
}

QVariant RaceFieldsModel::Stored(int, int column) const {
    const RaceRecord& r = edit_.Race().Race();
    switch (column) {
        case Name:
            return r.Name ? QVariant(Text(*r.Name)) : QVariant();
        case Start:
            return Number(r.Start);
        case Scoring:
            // No type is a constructed course, as scoring reads it.
            return static_cast<double>(r.Type.value_or(0));
        case Distance:
            return Number(r.Distance);
        case UseBoatIW:
            return r.UseBoatIW;
        default:
            return {};
    }
}

void RaceFieldsModel::Write(int, int column, const QVariant& value) {
    RaceRecord& r = edit_.Race().Race();
    switch (column) {
        case Name:
            r.Name = TextOf(value);
            break;
        case Start:
            r.Start = NumberOf(value);
            break;
        case Scoring:
            // The curve code is stored as a whole number; WholeOf rounds the value it is given.
            r.Type = WholeOf(value);
            break;
        case Distance:
            r.Distance = NumberOf(value);
            break;
        case UseBoatIW:
            // A null value stores false.
            r.UseBoatIW = value.toBool();
            break;
        default:
            break;
    }
}

void RaceFieldsModel::AfterStore(int, int column) {
    // The start decides finishes, elapsed times and who finished.
    if (column == Start) edit_.Boats().StartChanged();
}

QString RaceFieldsModel::StepName(int, int column) const {
    static const char* const names[] = {"Race name", "Start time", "Scoring", "Distance",
                                        "Individual boat IW"};
    // The names follow the column enum's order. setData's index check keeps column within that
    // range.
    return tr(names[column]);
}

TypedTimeContext RaceFieldsModel::TimeContext() const {
    // A clock time alone keeps the race's date.
    const auto start = edit_.Race().Race().Start;
    // A clock time typed alone takes the race start's date. With no start, today's date is used.
    return start ? TypedTimeContext{*start, std::nullopt} : RaceRecordsModel::TimeContext();
}

QVariant RaceFieldsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const RaceRecord& r = edit_.Race().Race();
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case EditTextRole:
            switch (column) {
                case Name:
                    return Text(r.Name.value_or(""));
                case Start:
                    return r.Start ? Text(FormatDateTime(*r.Start)) : QString();
                case Scoring:
                    return CurveName(r.Type ? std::optional<double>(*r.Type) : std::nullopt);
                case Distance:
                    return Shown("", r.Distance);
                default:
                    // The remaining column is UseBoatIW, which gives its bool for both roles.
                    return r.UseBoatIW;
            }
        case Qt::EditRole:
            switch (column) {
                case Start:
                    // The date editor gets a QDateTime. The curve combo gets an int code, 0 when
                    // unset, matching Stored.
                    return r.Start ? QVariant(ToQDateTime(*r.Start)) : QVariant();
                case Scoring:
                    return r.Type.value_or(0);
                default:
                    return Stored(0, column);
            }
        default:
            return {};
    }
}

Qt::ItemFlags RaceFieldsModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// --- the legs ---

int RaceLegsModel::RecordCount() const { return static_cast<int>(edit_.Race().Legs().size()); }

int RaceLegsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

RaceRecordsModel::Kind RaceLegsModel::KindOf(int column) const {
    return column == PDCourse ? Kind::Choice : Kind::Number;
}

QVariant RaceLegsModel::Stored(int row, int column) const {
    const LegRecord& l = edit_.Race().Legs().at(static_cast<size_t>(row));
    switch (column) {
        case Distance:
            return Number(l.Distance);
        case Course:
            return Number(l.Course);
        case WindDirection:
            return Number(l.WindDirection);
        case WindSpeed:
            return Number(l.WindSpeed);
        default:
            // The default case is PDCourse, stored as a whole code but given as a double like the
            // other columns.
            return l.PredefinedCourse ? QVariant(static_cast<double>(*l.PredefinedCourse))
                                      : QVariant();
    }
}

void RaceLegsModel::Write(int row, int column, const QVariant& value) {
    LegRecord& l = edit_.Race().Legs().at(static_cast<size_t>(row));
    switch (column) {
        case Distance:
            l.Distance = NumberOf(value);
            break;
        case Course:
            l.Course = NumberOf(value);
            break;
        case WindDirection:
            l.WindDirection = NumberOf(value);
            break;
        case WindSpeed:
            l.WindSpeed = NumberOf(value);
            break;
        default:
            l.PredefinedCourse = WholeOf(value);
            break;
    }
}

QString RaceLegsModel::StepName(int row, int column) const {
    static const char* const names[] = {"Distance", "Course", "Wind direction", "Wind speed",
                                        "Predefined curve"};
    // For example, WindSpeed in row 1 is named "Wind speed of leg 2".
    return tr("%1 of leg %2").arg(tr(names[column])).arg(row + 1);
}

QVariant RaceLegsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const int column = index.column();
    // Every leg column is numeric, so each role starts from the same optional value.
    const std::optional<double> value = NumberOf(Stored(index.row(), column));
    // Shown, and while typed: the leg's formats.
    static const char* const shown[] = {"##0.00", "#0.0\u00b0", "#0.0\u00b0", "#0.00000", ""};
    // The typed formats lack the unit sign the shown formats carry, so an editor does not start
    // with it. The last entry is empty because PDCourse uses CurveName instead.
    static const char* const typed[] = {"#0.##", "#0.#", "#0.#", "#0.#####", ""};
    switch (role) {
        case Qt::DisplayRole:
            return column == PDCourse ? CurveName(value) : Shown(shown[column], value);
        case EditTextRole:
            return column == PDCourse ? CurveName(value) : Shown(typed[column], value);
        case Qt::EditRole:
            // The curve combo needs an int code.
            if (column == PDCourse) return value ? QVariant(static_cast<int>(*value)) : QVariant();
            return Number(value);
        case RaceSortRole:
            return Number(value);
        case Qt::TextAlignmentRole:
            return column == PDCourse ? kLeft : kRight;
        default:
            return {};
    }
}

QVariant RaceLegsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers return nothing, so the legs grid shows no row numbers from this model.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
    static const char* const titles[] = {"Distance", "Course", "Wind\nDirection", "Wind\nSpeed",
                                         "Predefined\nCurve"};
    if (role == Qt::DisplayRole) return tr(titles[section]);
    if (role == Qt::TextAlignmentRole) return kCentre;
    return {};
}

Qt::ItemFlags RaceLegsModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void RaceLegsModel::InsertLeg(int row) {
    // Called only from RaceEditModel's undo steps. begin/end wrap the vector change so that views
    // and proxies can map their rows across it.
    beginInsertRows({}, row, row);
    edit_.Race().Legs().insert(edit_.Race().Legs().begin() + row, LegRecord{0.0, 0.0, 0.0, {}, 0});
    endInsertRows();
}

void RaceLegsModel::RemoveLeg(int row) {
    beginRemoveRows({}, row, row);
    edit_.Race().Legs().erase(edit_.Race().Legs().begin() + row);
    endRemoveRows();
}

// --- the boats ---

RaceBoatsModel::RaceBoatsModel(RaceEditModel& edit, QObject* parent)
    : RaceRecordsModel(edit, parent) {
    // Whatever changes the rows changes what is computed from them.
    connect(this, &QAbstractItemModel::rowsInserted, this, &RaceBoatsModel::Recount);
    // Whatever changes the rows also changes the cached ranks and duplicates, so they are dropped
    // here.
    connect(this, &QAbstractItemModel::rowsRemoved, this, &RaceBoatsModel::Recount);
    connect(this, &QAbstractItemModel::modelReset, this, &RaceBoatsModel::Recount);
}

int RaceBoatsModel::RecordCount() const { return static_cast<int>(edit_.Race().Boats().size()); }

int RaceBoatsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

RaceRecordsModel::Kind RaceBoatsModel::KindOf(int column) const {
    switch (column) {
        case Finish:
            return Kind::DateTime;
        case Points:
        case Corrected:
        case ImpliedWind:
            return Kind::Number;
        default:
            // The allowance columns from H06 onward are numbers, and the columns before them are
            // text. Only Finish, Code and Points can become editable; see flags.
            return column >= H06 ? Kind::Number : Kind::Text;
    }
}

QVariant RaceBoatsModel::Stored(int row, int column) const {
    const RaceBoat& b = edit_.Race().Boats().at(static_cast<size_t>(row));
    switch (column) {
        case SailNo:
            return Text(b.SailNo);
        case YachtName:
            return Text(b.YachtName);
        case YClass:
            return Text(b.YClass);
        case Finish:
            return Number(b.Result.Finish);
        case Code:
            return b.Result.Code ? QVariant(Text(*b.Result.Code)) : QVariant();
        case Points:
            return Number(b.Result.Points);
        case Corrected:
            return Number(b.Result.CorrectedSeconds);
        case ImpliedWind:
            return Number(b.Result.ImpliedWind);
        default:
            // Allowance columns are read from the boat's constructed-course vector and cannot be
            // written.
            return column >= H06 ? Number(Allowance(row, column)) : QVariant();
    }
}

void RaceBoatsModel::Write(int row, int column, const QVariant& value) {
    ResultRecord& r = edit_.Race().Boats().at(static_cast<size_t>(row)).Result;
    switch (column) {
        case Finish:
            r.Finish = NumberOf(value);
            break;
        case Code:
            r.Code = TextOf(value);
            break;
        case Points:
            r.Points = NumberOf(value);
            break;
        default:
            break;  // the rest is the certificate's or the scoring's
    }
}

void RaceBoatsModel::AfterStore(int, int column) {
    // Code and Points are stored without touching the ranks. A finish changes every boat's rank,
    // so Rank is recounted and the whole column repainted.
    if (column != Finish) return;
    // A finish changes every boat's rank.
    Recount();
    if (rowCount() > 0) emit dataChanged(index(0, Rank), index(rowCount() - 1, Rank));
}

QString RaceBoatsModel::StepName(int row, int column) const {
    const QString boat = Text(edit_.Race().Boats().at(static_cast<size_t>(row)).Label());
    switch (column) {
        case Finish:
            return tr("Finish of %1").arg(boat);
        case Code:
            return tr("Code of %1").arg(boat);
        default:
            // Points is the only other column that can be edited.
            return tr("Points of %1").arg(boat);
    }
}

TypedTimeContext RaceBoatsModel::TimeContext() const {
    // A clock time alone is on the start's day, or the next when earlier than the start.
    const auto start = edit_.Race().Race().Start;
    return start ? TypedTimeContext{*start, *start} : RaceRecordsModel::TimeContext();
}

void RaceBoatsModel::Recount() {
    // The caches are dropped here and rebuilt on their next read.
    rankTexts_.reset();
    ranks_.reset();
    duplicates_.reset();
}

const std::vector<std::string>& RaceBoatsModel::RankTexts() const {
    // The caches are mutable so that const reads can fill them. Each one is computed for all rows
    // at once.
    if (!rankTexts_) rankTexts_ = edit_.Race().RankTexts();
    return *rankTexts_;
}

const std::vector<std::optional<int>>& RaceBoatsModel::Ranks() const {
    if (!ranks_) ranks_ = edit_.Race().Ranks();
    return *ranks_;
}

bool RaceBoatsModel::Duplicate(int row) const {
    if (!duplicates_) duplicates_ = edit_.Race().DuplicateRows();
    // The vector is indexed by row. Every row insert, remove or reset clears it, so its size
    // matches the row count when it is rebuilt.
    return (*duplicates_)[static_cast<size_t>(row)];
}

std::optional<double> RaceBoatsModel::Allowance(int row, int column) const {
    const auto& vector =
        edit_.Race().Boats().at(static_cast<size_t>(row)).Result.ConstructedCourseVector;
    if (!vector || vector->empty()) return std::nullopt;
    // Each allowance column maps to a wind speed in order, so column - H06 picks the speed: H12
    // gives 12.
    static constexpr int knots[] = {6, 8, 10, 12, 14, 16, 20, 24};
    // A speed missing from the vector gives an empty cell.
    for (const auto& [wind, allowance] : AllowancesByWindSpeed(*vector)) {
        if (wind == knots[column - H06]) return allowance;
    }
    return std::nullopt;
}

void RaceBoatsModel::StartChanged() {
    Recount();
    if (rowCount() == 0) return;
    // The repainted range runs from Rank to Elapsed. It covers rank, finish and elapsed time,
    // which all depend on the start.
    emit dataChanged(index(0, Rank), index(rowCount() - 1, Elapsed));
}

void RaceBoatsModel::ResultsStateChanged() {
    if (rowCount() == 0) return;
    // Only ForegroundRole is named, so views repaint colours without re-reading text.
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::ForegroundRole});
}

void RaceBoatsModel::RemoveBoat(int row) {
    beginRemoveRows({}, row, row);
    edit_.Race().Boats().erase(edit_.Race().Boats().begin() + row);
    endRemoveRows();
}

void RaceBoatsModel::InsertBoat(int row, const RaceBoat& boat) {
    beginInsertRows({}, row, row);
    edit_.Race().Boats().insert(edit_.Race().Boats().begin() + row, boat);
    endInsertRows();
}

std::vector<BoatAddition::Update> RaceBoatsModel::AddBoats(const BoatAddition& addition) {
    // Added boats are appended, so they start at the present row count.
    const int first = rowCount();
    std::vector<BoatAddition::Update> before;
    // Apply returns the earlier values of the boats it updates; the undo step keeps them for
    // TakeBackBoats. Rows are only announced when boats are added.
    if (addition.Added.empty()) {
        before = edit_.Race().Apply(addition);
    } else {
        beginInsertRows({}, first, first + static_cast<int>(addition.Added.size()) - 1);
        before = edit_.Race().Apply(addition);
        endInsertRows();
    }
    for (const BoatAddition::Update& update : addition.Updated) {
        RowsChanged(static_cast<int>(update.Row), static_cast<int>(update.Row));
    }
    return before;
}

void RaceBoatsModel::TakeBackBoats(const BoatAddition& addition,
                                   const std::vector<BoatAddition::Update>& before) {
    const int count = static_cast<int>(addition.Added.size());
    // The added boats are the last rows, so their removal is announced before Revert takes them
    // out.
    if (count > 0) beginRemoveRows({}, rowCount() - count, rowCount() - 1);
    edit_.Race().Revert(addition, before);
    if (count > 0) endRemoveRows();
    // The restored boats are repainted from the values that Apply returned.
    for (const BoatAddition::Update& update : before) {
        RowsChanged(static_cast<int>(update.Row), static_cast<int>(update.Row));
    }
}

QVariant RaceBoatsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const int row = index.row();
    const int column = index.column();
    // operator[] is used here because the index was checked above.
    const RaceBoat& b = edit_.Race().Boats()[static_cast<size_t>(row)];
    const std::optional<TDateTime> start = edit_.Race().Race().Start;
    switch (role) {
        case Qt::DisplayRole:
            switch (column) {
                case Rank:
                    return Text(RankTexts()[static_cast<size_t>(row)]);
                case Finish:
                    return Text(FinishText(b.Result.Finish, start));
                case Points:
                    return Shown("", b.Result.Points);
                case Elapsed:
                    return Text(ElapsedText(b.Result.Finish, start));
                case Corrected:
                    return Text(CorrectedText(b.Result.CorrectedSeconds));
                case ImpliedWind:
                    return Shown("#0.00000", b.Result.ImpliedWind);
                default:
                    if (column >= H06) return Shown("#0.0", Allowance(row, column));
                    return Stored(row, column);
            }
        case EditTextRole:
            switch (column) {
                case Finish:
                    // A date and time is typed in full, whatever the cell shows.
                    return b.Result.Finish ? Text(FormatDateTime(*b.Result.Finish)) : QString();
                case Corrected:
                    return Text(CorrectedEditText(b.Result.CorrectedSeconds, LocaleSeparators()));
                default:
                    // Every other column starts editing from its display text.
                    return data(index, Qt::DisplayRole);
            }
        case Qt::EditRole:
            switch (column) {
                case Rank:
                    return Text(RankTexts()[static_cast<size_t>(row)]);
                case Finish:
                    // The finish editor gets a QDateTime, or nothing when there is no finish.
                    return b.Result.Finish ? QVariant(ToQDateTime(*b.Result.Finish)) : QVariant();
                case Elapsed:
                    return Text(ElapsedText(b.Result.Finish, start));
                default:
                    return Stored(row, column);
            }
        case RaceSortRole:
            switch (column) {
                case SailNo:
                    return SortText(b.SailNo);
                case YachtName:
                    return SortText(b.YachtName);
                case YClass:
                    return SortText(b.YClass);
                case Code:
                    return SortText(b.Result.Code.value_or(""));
                case Rank: {
                    // The ranked boats in rank order, the others after them.
                    const auto& rank = Ranks()[static_cast<size_t>(row)];
                    return rank ? QVariant(*rank) : QVariant();
                }
                case Elapsed: {
                    // Elapsed sorts by seconds, not by its text; with no finish or start the cell
                    // is empty and sorts last.
                    const auto seconds = ElapsedSeconds(b.Result.Finish, start);
                    return seconds ? QVariant(static_cast<double>(*seconds)) : QVariant();
                }
                default:
                    return Stored(row, column);
            }
        case Qt::TextAlignmentRole:
            switch (column) {
                case Rank:
                case Code:
                case Elapsed:
                case Corrected:
                    return kCentre;
                case Points:
                case ImpliedWind:
                    return kRight;
                default:
                    return column >= H06 ? kRight : kLeft;
            }
        case Qt::ForegroundRole:
            // A red finish takes precedence over the grey of out-of-date results.
            if (column == Finish && edit_.Race().FinishInRed(static_cast<size_t>(row))) {
                return QBrush(Qt::red);
            }
            // Results that no longer belong to the race.
            if (IsResultColumn(column) && edit_.ResultsOutOfDate()) return QBrush(Qt::gray);
            return {};
        case Qt::BackgroundRole:
            // Duplicates get both a background and a tooltip, on every column of the row.
            if (Duplicate(row)) return QBrush(QColor(255, 224, 178));
            return {};
        case Qt::ToolTipRole:
            if (Duplicate(row)) return tr("This boat is in the race more than once");
            return {};
        default:
            return {};
    }
}

QVariant RaceBoatsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
    // The titles follow the column enum: SailNo, YachtName, Rank and the rest, in that order.
    static const char* const titles[] = {
        "SailNo", "Yacht Name", "Rank",      "Class",      "Finish", "Code",
        "Points", "Elapsed",    "Corrected", "Impl. Wind", "H06",    "H08",
        "H10",    "H12",        "H14",       "H16",        "H20",    "H24"};
    if (role == Qt::DisplayRole) return tr(titles[section]);
    if (role == Qt::TextAlignmentRole) return kCentre;
    return {};
}

Qt::ItemFlags RaceBoatsModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The race officer enters finishes and scoring codes, and points for a boat given redress.
    const int column = index.column();
    if (column == Finish || column == Code ||
        (column == Points && edit_.Race().PointsEditable(static_cast<size_t>(index.row())))) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

// --- the boats' order ---

RaceBoatsOrder::RaceBoatsOrder(QObject* parent) : ComparisonSortModel(parent) {
    // Sorting switches to RaceSortRole. Dynamic sorting re-sorts after dataChanged, so a new
    // finish moves the boat at once.
    setSortRole(RaceSortRole);
    setDynamicSortFilter(true);
}

QVariant RaceBoatsOrder::headerData(int section, Qt::Orientation orientation, int role) const {
    // The title of the sorted column is drawn in blue.
    if (role == Qt::ForegroundRole && orientation == Qt::Horizontal && section == sortColumn()) {
        return QBrush(Qt::blue);
    }
    return ComparisonSortModel::headerData(section, orientation, role);
}

}  // namespace qvr
