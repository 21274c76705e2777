/*
 * Overlays a second QTableView (frozen_) on the left of the main view's viewport, showing only the
 * first frozenColumns_ columns of the same model through the same selection model. Header resizes,
 * vertical scrolling and geometry changes are forwarded, so frozen_ keeps the main view's widths,
 * row heights, offset and size. The model must be set through this class's setModel, which gives
 * frozen_ the model and hides the columns it does not show.
 */
#include "app/widgets/frozen_table_view.h"

#include <QHeaderView>
#include <QScrollBar>

namespace qvr {

TFrozenTableView::TFrozenTableView(int frozenColumns, QWidget* parent)
    : QTableView(parent), frozen_(new QTableView(this)), frozenColumns_(frozenColumns) {
    // Focus and editing stay in the main view; frozen_ only displays.
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Stacks the main viewport below frozen_, so the overlay is drawn on top.
    viewport()->stackUnder(frozen_);

    // Pixel scrolling, so that both views stand at the same offset between rows.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    frozen_->setVerticalScrollMode(ScrollPerPixel);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                // Only widths of frozen columns are copied; the rest are hidden in frozen_.
                if (column >= frozenColumns_) return;
                frozen_->setColumnWidth(column, width);
                UpdateFrozenGeometry();
            });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int height) { frozen_->setRowHeight(row, height); });
    connect(horizontalHeader(), &QHeaderView::geometriesChanged, this,
            &TFrozenTableView::UpdateFrozenGeometry);
    // Synchronises the scroll bars both ways. The loop stops because setValue with the current
    // value emits nothing.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    horizontalHeader()->setSectionsClickable(true);
    frozen_->horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFrozenTableView::TitleClicked);
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFrozenTableView::TitleClicked);
}

void TFrozenTableView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    frozen_->setModel(model);
    // Must follow QTableView::setModel, which creates a new selection model. Sharing it makes a
    // selection in either view show in both.
    frozen_->setSelectionModel(selectionModel());
    frozen_->setSelectionBehavior(selectionBehavior());
    frozen_->setSelectionMode(selectionMode());
    frozen_->setWordWrap(wordWrap());
    frozen_->setShowGrid(showGrid());
    frozen_->setEditTriggers(editTriggers());
    frozen_->horizontalHeader()->setSortIndicatorShown(horizontalHeader()->isSortIndicatorShown());
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    if (model) {
        // UniqueConnection keeps a repeated setModel with the same model from connecting twice.
        connect(model, &QAbstractItemModel::modelReset, this,
                &TFrozenTableView::HideScrolledColumns, Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::columnsInserted, this,
                &TFrozenTableView::HideScrolledColumns, Qt::UniqueConnection);
    }
    HideScrolledColumns();
    frozen_->show();
}

void TFrozenTableView::HideScrolledColumns() {
    if (!model()) return;
    for (int c = 0; c < model()->columnCount(); ++c) {
        // Frozen columns take the main view's widths; every later column is hidden in frozen_.
        frozen_->setColumnHidden(c, c >= frozenColumns_);
        if (c < frozenColumns_) frozen_->setColumnWidth(c, columnWidth(c));
    }
    UpdateFrozenGeometry();
}

int TFrozenTableView::FrozenWidth() const {
    int width = 0;
    // With two frozen columns of 80 and 120 pixels, the width is 200. A column hidden in the main
    // view adds nothing, and a model with fewer columns stops the count early.
    for (int c = 0; c < frozenColumns_ && model() && c < model()->columnCount(); ++c) {
        if (!isColumnHidden(c)) width += columnWidth(c);
    }
    return width;
}

void TFrozenTableView::SetSortedColumn(int column) {
    // Each header turns its own indicator on a click; both are set again here.
    horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
    frozen_->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
}

void TFrozenTableView::UpdateFrozenGeometry() {
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // frozen_ starts at the viewport's left edge, after the vertical header, and its height covers
    // its header plus the viewport.
    frozen_->setGeometry(viewport()->x(), frameWidth(), FrozenWidth(),
                         viewport()->height() + horizontalHeader()->height());
}

void TFrozenTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    UpdateFrozenGeometry();
}

void TFrozenTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QScrollBar* across = horizontalScrollBar();
    // The horizontal offset is saved so it can be restored for a frozen cell.
    const int before = across->value();
    QTableView::scrollTo(index, hint);
    if (index.column() < frozenColumns_) {
        // The frozen columns are always in sight; only the rows move.
        across->setValue(before);
        return;
    }
    // A cell brought into sight must not end up under the frozen columns.
    const int hidden = FrozenWidth() - visualRect(index).left();
    if (hidden > 0) across->setValue(across->value() - hidden);
}

}  // namespace qvr
