/*
 * Presents a DataTable as a Qt table model that shows only the columns with a positive
 * DisplayWidth; shown_ maps each model column to its table column. Text cells appear as they are,
 * number cells as locale dates and times, and zero as no date. SetTable must come first: without a
 * table the model has no rows or columns. CertificateSortModel sorts any source model by a given
 * Less on source rows, and SourceRows gives the sorted order as source row numbers.
 */
#include "app/models/certificate_table_model.h"

#include <QDateTime>
#include <QLocale>

#include "app/models/date_time_values.h"
#include "engine/datetime.h"

namespace qvr {
namespace {

// The locale's short date with the whole year, and the time when there is one.
QString DateTimeText(TDateTime value) {
    if (value == 0) return {};  // a date not given
    const QDateTime when = ToQDateTime(value);
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A short format "M/d/yy" becomes "M/d/yyyy"; one that already holds "yyyy" is left alone, or
    // it would grow to eight y's.
    if (!format.contains("yyyy")) format.replace("yy", "yyyy");
    QString text = locale.toString(when.date(), format);
    // At exactly midnight the date stands alone.
    if (when.time() != QTime(0, 0))
        text += ' ' + locale.toString(when.time(), QLocale::ShortFormat);
    return text;
}

}  // namespace

CertificateTableModel::CertificateTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void CertificateTableModel::SetTable(DataTable* table) {
    beginResetModel();
    table_ = table;
    shown_.clear();
    // A null table leaves shown_ empty and rowCount at 0.
    if (table_) {
        for (size_t c = 0; c < table_->Columns().size(); ++c) {
            // Table order is kept: widths 5, 0, 8 give shown_ {0, 2}, so model column 1 reads
            // table column 2.
            if (table_->Columns()[c].DisplayWidth > 0) shown_.push_back(static_cast<int>(c));
        }
    }
    endResetModel();
}

const Column& CertificateTableModel::TableColumn(int column) const {
    return table_->Columns().at(static_cast<size_t>(shown_.at(static_cast<size_t>(column))));
}

int CertificateTableModel::ModelColumn(std::string_view name) const {
    for (size_t c = 0; c < shown_.size(); ++c) {
        // The first shown column with that name wins; a hidden or unknown name gives -1.
        if (TableColumn(static_cast<int>(c)).Name == name) return static_cast<int>(c);
    }
    return -1;
}

bool CertificateTableModel::Less(int a, int b, int column) const {
    // The model column is translated to its table column before the table compares the rows.
    return table_->Less(static_cast<size_t>(a), static_cast<size_t>(b),
                        shown_.at(static_cast<size_t>(column)));
}

int CertificateTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !table_ ? 0 : static_cast<int>(table_->RowCount());
}

int CertificateTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant CertificateTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    // Unchecked indexing is sound here only because checkIndex has already bounded the column by
    // columnCount.
    const int column = shown_[static_cast<size_t>(index.column())];
    const Cell& cell = table_->Value(static_cast<size_t>(index.row()), column);
    switch (role) {
        case Qt::DisplayRole:
            if (const auto* text = std::get_if<std::string>(&cell)) {
                return QString::fromStdString(*text);
            }
            // A number cell holds a date value, which DateTimeText turns into text.
            if (const auto* date = std::get_if<double>(&cell)) return DateTimeText(*date);
            return QString();
        case Qt::EditRole:
            if (const auto* text = std::get_if<std::string>(&cell)) {
                return QString::fromStdString(*text);
            }
            if (const auto* date = std::get_if<double>(&cell)) {
                // Sorting and editing get a real QDateTime; a zero date gives an empty value.
                return *date == 0 ? QVariant() : QVariant(ToQDateTime(*date));
            }
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(TableColumn(index.column()).Centred
                                           ? Qt::Alignment(Qt::AlignCenter)
                                           : Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant CertificateTableModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
    if (orientation == Qt::Vertical) {
        // Rows are numbered from 1 in the vertical header.
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    }
    if (section < 0 || section >= columnCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(TableColumn(section).Label());
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        default:
            return {};
    }
}

CertificateSortModel::CertificateSortModel(QAbstractItemModel& boats, Less less, QObject* parent)
    : QSortFilterProxyModel(parent), less_(std::move(less)) {
    // The order changes only when a title is clicked: marking a boat leaves its row in place.
    setDynamicSortFilter(false);
    setSourceModel(&boats);
}

std::vector<size_t> CertificateSortModel::SourceRows() const {
    // The r-th entry is the source row shown at proxy row r: after a sort, {2, 0, 1} means the
    // first row shown is source row 2.
    std::vector<size_t> rows(static_cast<size_t>(rowCount()));
    for (size_t r = 0; r < rows.size(); ++r) {
        rows[r] = static_cast<size_t>(mapToSource(index(static_cast<int>(r), 0)).row());
    }
    return rows;
}

bool CertificateSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // Both indexes lie in the sorted column, so the left one's column is the sort column.
    return less_(left.row(), right.row(), left.column());
}

}  // namespace qvr
