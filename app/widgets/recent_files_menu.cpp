/*
 * Keeps the menu's entries in step with a RecentFiles list. The constructor, Load and Add each end
 * in ShowEntries, which relabels a fixed set of actions. Choosing an action goes through
 * EntryChosen to FileChosen. Names pass between Qt strings and the list through QFile's encodeName
 * and decodeName.
 */
#include "app/widgets/recent_files_menu.h"

#include <QAction>
#include <QFile>

namespace qvr {
namespace {

// The list holds names in the form QFile::encodeName gives for the file system. ShownName turns
// them back, both for the entry's label and for FileChosen.
std::string LocalName(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }
QString ShownName(const std::string& fileName) {
    return QFile::decodeName(QByteArray::fromStdString(fileName));
}

}  // namespace

RecentFilesMenu::RecentFilesMenu(const QString& title, const QString& listFileName, QWidget* parent)
    : QMenu(title, parent), listFileName_(listFileName) {
    setObjectName(QStringLiteral("recentFilesMenu"));
    ShowEntries();
}

void RecentFilesMenu::Load() {
    files_.Load(LocalName(listFileName_));
    ShowEntries();
}

void RecentFilesMenu::Save() const { files_.Save(LocalName(listFileName_)); }

void RecentFilesMenu::Add(const QString& fileName) {
    files_.AddRecent(LocalName(fileName));
    ShowEntries();
}

void RecentFilesMenu::EntryChosen(size_t position) {
    // Entries are made up to MaxRecent, not up to the list's length, so a trigger may name a
    // position the list no longer has; such a position is ignored.
    if (position >= files_.Count()) return;
    emit FileChosen(ShownName(files_.Paths()[position]));
}

// The entries' actions are made once and relabelled, so that an entry may be chosen while the list
// changes under it (opening a race puts it on top).
void RecentFilesMenu::ShowEntries() {
    // The actions are added only on the first call. Each lambda captures a fixed position rather
    // than a file name, so the file is looked up in files_ when the entry is chosen.
    while (entries_.size() < static_cast<qsizetype>(RecentFiles::MaxRecent)) {
        const size_t position = static_cast<size_t>(entries_.size());
        QAction* entry = addAction(QString());
        connect(entry, &QAction::triggered, this, [this, position] { EntryChosen(position); });
        entries_ << entry;
    }
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        const size_t position = static_cast<size_t>(i);
        const bool listed = position < files_.Count();
        entries_[i]->setText(listed ? ShownName(files_.Caption(position)) : QString());
        entries_[i]->setVisible(listed);
    }
    menuAction()->setEnabled(files_.Count() > 0);
}

}  // namespace qvr
