// Toolbar and menu icons: the desktop's icon theme where it has one, else the
// icons drawn by the program itself, so every button is clear on any desktop.
#pragma once

#include <QIcon>

namespace tv {

// The icon of a command id (an empty icon for commands without one).
QIcon CommandIcon(int id);

}  // namespace tv
