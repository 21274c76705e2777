// What a grid's model shows, column by column, for tests to compare with what is expected.
#pragma once

#include <QAbstractItemModel>
#include <QStringList>

namespace qvr::testing {

// A column's texts (or another role's values as text), row by row.
inline QStringList ColumnTexts(const QAbstractItemModel& model, int column,
                               int role = Qt::DisplayRole) {
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.index(r, column).data(role).toString();
    return texts;
}

}  // namespace qvr::testing
