// A table view whose first N columns stay in place when it scrolls sideways: a second view laid
// over the first, sharing its model and selection model, shows only those columns; scroll bars,
// column widths, row heights and the header height are kept in step. Configure selection, word
// wrap and grid before setModel, which passes them on to the frozen view. A click on any column
// title, frozen or not, arrives as TitleClicked.
#pragma once

#include <QTableView>

namespace qvr {

class TFrozenTableView : public QTableView {
    Q_OBJECT

public:
    explicit TFrozenTableView(int frozenColumns, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    QTableView* FrozenView() const { return frozen_; }
    int FrozenColumns() const { return frozenColumns_; }
    // The width the frozen columns take on the left of the view.
    int FrozenWidth() const;
    // Marks a column's title, in either view, as the one the rows are ordered by (ascending).
    void SetSortedColumn(int column);

signals:
    void TitleClicked(int column);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void HideScrolledColumns();
    void UpdateFrozenGeometry();

    QTableView* const frozen_;
    const int frozenColumns_;
};

}  // namespace qvr
