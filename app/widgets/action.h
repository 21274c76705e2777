// One way for every window to make its actions: the caption, the hint shown in the status line
// and as tool tip, the keys, an icon, and whether the keys belong to the child window that has
// the focus. The action is a child of `parent`, which owns it.
#pragma once

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStyle>

namespace qvr {

struct ActionOptions {
    QString hint{};
    QList<QKeySequence> keys{};
    // Several child windows of one MDI area carry the same keys; only the one with the focus may
    // take them, else Qt finds them ambiguous and none triggers.
    bool childWindowKeys = false;
    QIcon icon{};
    bool enabled = true;
};

// A toolbar icon: the desktop theme's, else the widget style's own, so every button has one.
inline QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QString::fromLatin1(name),
                            QApplication::style()->standardIcon(fallback));
}

inline QAction* MakeAction(QObject* parent, const QString& text,
                           const ActionOptions& options = {}) {
    auto* action = new QAction(options.icon, text, parent);
    if (!options.hint.isEmpty()) {
        action->setStatusTip(options.hint);
        action->setToolTip(options.hint);
    }
    action->setShortcuts(options.keys);
    if (options.childWindowKeys) action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    action->setEnabled(options.enabled);
    return action;
}

}  // namespace qvr
