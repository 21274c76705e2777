// The "Recent Files" menu: the recent-files list (app/logic/recent_files.*, which holds its rules)
// shown as one entry per file, "&<key> <path>", and kept in its file. The menu owns the list and
// its entries; it is disabled while the list is empty. Choosing an entry says which file was
// chosen; opening it is the window's business.
#pragma once

#include <QList>
#include <QMenu>
#include <QString>

#include "app/logic/recent_files.h"

class QAction;

namespace qvr {

class RecentFilesMenu : public QMenu {
    Q_OBJECT

public:
    // The list lives in listFileName; nothing is read until Load.
    RecentFilesMenu(const QString& title, const QString& listFileName, QWidget* parent = nullptr);

    // Reads the list from its file (none: an empty list); raises when the file cannot be read.
    void Load();
    // Writes the list to its file, also when empty; raises when it cannot be written.
    void Save() const;
    // Puts a file on top of the list; an empty name is a race not yet saved.
    void Add(const QString& fileName);
    const RecentFiles& Files() const { return files_; }

signals:
    void FileChosen(const QString& fileName);

private:
    void ShowEntries();
    void EntryChosen(size_t position);

    RecentFiles files_;
    const QString listFileName_;
    QList<QAction*> entries_;
};

}  // namespace qvr
