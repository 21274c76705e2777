// A window's widget or action named by its role (`resultsView`, `saveAction`): the windows keep
// their parts to themselves, and tests find a part by the name it carries.
#pragma once

#include <QObject>
#include <QString>

namespace qvr {

template <class Part>
Part* Named(Part* part, const char* name) {
    part->setObjectName(QString::fromLatin1(name));
    return part;
}

}  // namespace qvr
