// The program's icon, a sail over a performance curve, drawn rather than stored so that every
// size is sharp: the window icon and the PNG files installed for the desktop come from here.
#pragma once

#include <QIcon>
#include <QImage>

namespace qvr {

// A square picture of the icon, size pixels wide, on a transparent ground.
QImage DrawProgramIcon(int size);
// The icon at the sizes desktops ask for.
QIcon ProgramIcon();

}  // namespace qvr
