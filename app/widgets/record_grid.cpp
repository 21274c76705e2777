/*
 * Gives the application's QTableViews a shared look. SetUpBrowseGrid adds the blue current row and
 * word wrap on top of SetUpRecordGrid. SetColumnWidthsInCharacters sizes only the columns the
 * view's model has at that moment, so it does nothing before a model is set.
 */
#include "app/widgets/record_grid.h"

#include <QColor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPalette>
#include <QTableView>
#include <algorithm>

namespace qvr {

void SetUpRecordGrid(QTableView& view) {
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font height plus 6 pixels: a 16-pixel font gives 22. The vertical header
    // is hidden, but it still sets the row heights.
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
    view.horizontalHeader()->setSortIndicatorShown(true);
}

void ShowCurrentRowInBlue(QTableView& view) {
    const QColor currentRow(0, 90, 200);
    QPalette palette = view.palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, currentRow);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    view.setPalette(palette);
}

void SetUpBrowseGrid(QTableView& view) {
    SetUpRecordGrid(view);
    ShowCurrentRowInBlue(view);
    view.setWordWrap(true);
}

void SetColumnWidthsInCharacters(QTableView& view,
                                 const std::function<int(int column)>& widthInCharacters) {
    // A character is counted as the width of the digit 0. With 7-pixel digits, a 12-character
    // column gets 12 × 7 + 10 = 94 pixels, unless its title's width plus 16 is larger.
    const int digitWidth = view.fontMetrics().horizontalAdvance('0');
    const QFontMetrics titles(view.horizontalHeader()->font());
    const QAbstractItemModel* model = view.model();
    for (int c = 0; model && c < model->columnCount(); ++c) {
        const int title =
            titles.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + 16;
        view.setColumnWidth(c, std::max(widthInCharacters(c) * digitWidth + 10, title));
    }
}

}  // namespace qvr
