#include "app/widgets/record_grid.h"

#include <QColor>
#include <QHeaderView>
#include <QPalette>
#include <QTableView>

namespace qvr {

void SetUpRecordGrid(QTableView& view) {
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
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

}  // namespace qvr
