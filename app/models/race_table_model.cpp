/*
 * Presents a ChangeLogTable's rows as a Qt table whose columns are field numbers taken from
 * fields_, one of which may be ComputedField, whose texts come from the computedTexts_ callback
 * rather than the table. The constructor registers the model as the table's observer and Detach
 * unhooks it. Each structural notice from the table becomes a Qt begin/end pair, with changing_
 * counting the open pairs so that RowsChanged is held back in between. Lazily filled caches for
 * computed texts and marked rows are dropped after every structural change. setData turns a
 * QVariant into a Cell for table_->SetCell, and views learn of the change only through the table's
 * RowsChanged notice.
 */
#include "app/models/race_table_model.h"

#include <QBrush>
#include <QLocale>

#include "app/logic/race_texts.h"
#include "engine/errors.h"

namespace qvr {

// Both separators may be longer than one character; they are passed whole to the table's display
// and edit texts.
NumberSeparators LocaleSeparators() {
    const QLocale locale;
    return {locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString()};
}

// Single-character, ASCII-only check: a "," passes through, while a non-ASCII or multi-unit point
// falls back to ".", since ReadTypedNumber is handed a plain char.
char LocaleDecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode())
                                                         : '.';
}

RaceTableModel::RaceTableModel(ChangeLogTable& table, std::vector<int> fields, QObject* parent)
    : QAbstractTableModel(parent), table_(&table), fields_(std::move(fields)) {
    table_->AddObserver(this);
}

RaceTableModel::~RaceTableModel() { Detach(); }

// The reset brackets the unhooking so views re-read and see zero rows, because rowCount answers 0
// once table_ is null; a second call returns at once.
void RaceTableModel::Detach() {
    if (!table_) return;
    beginResetModel();
    table_->RemoveObserver(this);
    table_ = nullptr;
    endResetModel();
}

// Finds the first column showing the field, or -1 when none does; InvalidateComputed relies on -1
// to skip the signal.
int RaceTableModel::Column(int field) const {
    for (size_t c = 0; c < fields_.size(); ++c) {
        if (fields_[c] == field) return static_cast<int>(c);
    }
    return -1;
}

int RaceTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !table_ ? 0 : static_cast<int>(table_->RowCount());
}

int RaceTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant RaceTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const auto row = static_cast<size_t>(index.row());
    const int field = Field(index.column());
    // The computed list is fetched once and kept until a structural change or InvalidateComputed.
    // Rows past its end show an empty text, and background and tooltip fall through to the shared
    // code below.
    if (field == ComputedField) {
        if (!computedCache_) {
            computedCache_ = computedTexts_ ? computedTexts_() : std::vector<std::string>();
        }
        const std::string text = row < computedCache_->size() ? (*computedCache_)[row] : "";
        switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return QString::fromStdString(text);
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
            case Qt::ForegroundRole:
                if (greyField_ && greyField_(field)) return QBrush(Qt::gray);
                return {};
            case Qt::BackgroundRole:
            case Qt::ToolTipRole:
                break;
            default:
                return {};
        }
    }
    // defined is null only for the computed column; the guard lets through only the two roles
    // below that never dereference it.
    const FieldDef* defined = field == ComputedField ? nullptr : &table_->Field(field);
    if (!defined && role != Qt::BackgroundRole && role != Qt::ToolTipRole) return {};
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(table_->DisplayText(row, field, LocaleSeparators()));
        case EditTextRole:
            // A date and time is typed in full, whatever the cell shows.
            if (defined->Type == FieldType::DateTime) {
                const auto when = table_->Number(row, field);
                return when ? QString::fromStdString(FormatDateTime(*when)) : QString();
            }
            return QString::fromStdString(table_->EditText(row, field, LocaleSeparators()));
        // An unset cell (neither text nor number) gives a null QVariant. Numbers are converted by
        // the field type: 3.0 in an Integer field gives 3, and 2.0 in a Boolean field gives true.
        case Qt::EditRole: {
            const Cell& cell = table_->Value(row, field);
            if (const auto* text = std::get_if<std::string>(&cell)) {
                return QString::fromStdString(*text);
            }
            const auto* number = std::get_if<double>(&cell);
            if (!number) return {};
            switch (defined->Type) {
                case FieldType::DateTime:
                    return ToQDateTime(*number);
                case FieldType::Integer:
                    return static_cast<int>(*number);
                case FieldType::Boolean:
                    return *number != 0;
                default:
                    return *number;
            }
        }
        case Qt::TextAlignmentRole:
            if (defined->Centred) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
            if (defined->Type == FieldType::Float) {
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            }
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            // Red is checked first, so a red cell in a grey field stays red.
            if (redCell_ && redCell_(row, field)) return QBrush(Qt::red);
            if (greyField_ && greyField_(field)) return QBrush(Qt::gray);
            return {};
        case Qt::BackgroundRole:
            // Marked rows get a coloured background and rowNote_ as their tooltip, in every column
            // including the computed one.
            if (RowMarked(row)) return QBrush(QColor(255, 224, 178));
            return {};
        case Qt::ToolTipRole:
            if (RowMarked(row)) return rowNote_;
            return {};
        default:
            return {};
    }
}

QVariant RaceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical || section < 0 || section >= columnCount() || !table_) {
        return {};
    }
    const int field = Field(section);
    switch (role) {
        case Qt::DisplayRole:
            if (field == ComputedField) return computedTitle_;
            // "~" breaks a title into two lines.
            return QString::fromStdString(table_->Field(field).Label()).replace('~', '\n');
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        case Qt::ForegroundRole:
            // The title turns blue only when markSortedTitle_ is set and the table's sort field is
            // this column's field.
            if (markSortedTitle_ && table_->SortField() == field) return QBrush(Qt::blue);
            return {};
        default:
            return {};
    }
}

Qt::ItemFlags RaceTableModel::flags(const QModelIndex& index) const {
    // Views ask about the root too.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int field = Field(index.column());
    // Editable needs four things: the column is not computed, the field is not Calculated, the
    // field is not read-only, and cellEditable_ agrees when it is set.
    if (field != ComputedField && !table_->Field(field).Calculated && !table_->ReadOnly(field) &&
        (!cellEditable_ || cellEditable_(static_cast<size_t>(index.row()), field))) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool RaceTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    // Editability is checked again so that code calling setData directly cannot write a locked
    // cell.
    if (!(flags(index) & Qt::ItemIsEditable)) return false;
    const int field = Field(index.column());
    Cell cell;
    if (value.isNull()) {
        cell = std::monostate{};
    } else if (value.metaType().id() == QMetaType::QDateTime) {
        const auto when = FromQDateTime(value.toDateTime());
        if (!when) return false;
        cell = *when;
    } else if (table_->Field(field).Type == FieldType::Text) {
        cell = value.toString().toStdString();
    } else if (value.metaType().id() == QMetaType::QString) {
        // Typed text: read exactly, or refused with the reason.
        const std::string text = value.toString().trimmed().toStdString();
        try {
            if (table_->Field(field).Type == FieldType::DateTime) {
                cell = ReadTypedDateTime(
                    text, typedTimeContext_ ? typedTimeContext_() : TypedTimeContext{});
            } else {
                cell = ReadTypedNumber(text, LocaleDecimalSeparator());
            }
        } catch (const std::exception& e) {
            // Parse errors carry their message as is; errors from SetCell below go through
            // DescribeError.
            if (onError_) onError_(QString::fromUtf8(e.what()));
            return false;
        }
    } else {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok) return false;
        cell = number;
    }
    try {
        // The table tells which rows changed; the view hears it from there.
        table_->SetCell(static_cast<size_t>(index.row()), field, std::move(cell));
        return true;
    } catch (const std::exception& e) {
        if (onError_) onError_(QString::fromStdString(DescribeError(e)));
        return false;
    }
}

// The marked-row list is fetched once and cached alongside the computed texts; rows beyond it
// count as unmarked.
bool RaceTableModel::RowMarked(size_t row) const {
    if (!rowsMarked_) return false;
    if (!markedCache_) markedCache_ = rowsMarked_();
    return row < markedCache_->size() && (*markedCache_)[row];
}

// Re-reads only the computed column, across all rows, because its texts depend on every row.
void RaceTableModel::InvalidateComputed() {
    computedCache_.reset();
    markedCache_.reset();
    const int column = Column(ComputedField);
    if (column >= 0 && rowCount() > 0) {
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
    }
}

// changing_ stays positive until the matching RowsInserted, so no dataChanged is sent while an
// insert is open.
void RaceTableModel::RowsAboutToBeInserted(const ChangeLogTable&, size_t first, size_t last) {
    ++changing_;
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(last));
}

void RaceTableModel::RowsInserted(const ChangeLogTable&, size_t, size_t) {
    computedCache_.reset();
    markedCache_.reset();
    endInsertRows();
    --changing_;
}

void RaceTableModel::RowsAboutToBeRemoved(const ChangeLogTable&, size_t first, size_t last) {
    ++changing_;
    beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
}

void RaceTableModel::RowsRemoved(const ChangeLogTable&, size_t, size_t) {
    computedCache_.reset();
    markedCache_.reset();
    endRemoveRows();
    --changing_;
}

// Moving row 2 to 5 gives destination 6; moving row 5 to 2 gives destination 2.
void RaceTableModel::RowAboutToBeMoved(const ChangeLogTable&, size_t from, size_t to) {
    // Qt counts the destination before the move: one past the final place when moving down.
    const int destination = static_cast<int>(to > from ? to + 1 : to);
    ++changing_;
    beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, destination);
}

void RaceTableModel::RowMoved(const ChangeLogTable&, size_t, size_t) {
    computedCache_.reset();
    markedCache_.reset();
    endMoveRows();
    --changing_;
}

void RaceTableModel::RowsChanged(const ChangeLogTable&, size_t first, size_t last) {
    // Changes are ignored with no columns or inside a structural change. Caches are dropped only
    // when already filled, then the whole of each row is re-sent across all columns.
    if (fields_.empty() || changing_ > 0) return;
    // A finish changes every boat's rank.
    if (computedCache_ || markedCache_) InvalidateComputed();
    emit dataChanged(index(static_cast<int>(first), 0),
                     index(static_cast<int>(last), columnCount() - 1));
}

// Pairs with Reset, which drops the caches before endResetModel so views re-read fresh values.
void RaceTableModel::AboutToReset(const ChangeLogTable&) {
    ++changing_;
    beginResetModel();
}

void RaceTableModel::Reset(const ChangeLogTable&) {
    computedCache_.reset();
    markedCache_.reset();
    endResetModel();
    --changing_;
}

// Passes the table's current row on to listeners as CursorMoved.
void RaceTableModel::CurrentRowChanged(const ChangeLogTable&, size_t row) {
    emit CursorMoved(static_cast<int>(row));
}

// Every state change is forwarded as TableStateChanged, whether or not the titles were refreshed.
void RaceTableModel::StateChanged(const ChangeLogTable&) {
    // A sort changes which title is blue.
    if (markSortedTitle_ && columnCount() > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
    emit TableStateChanged();
}

}  // namespace qvr
