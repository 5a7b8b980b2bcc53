// The program's own icon, drawn as an SVG (resource ":/tvshell/tvedit32.svg"),
// for the windows' icons, the About box and the splash window.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace tv {

// Path of the icon in the program's resources.
inline constexpr const char* kProgramIconResource = ":/tvshell/tvedit32.svg";

// The icon at every size (renders the SVG on demand).
QIcon ProgramIcon();
// The icon rendered at side × side logical pixels.
QPixmap ProgramIconPixmap(int side);

// Registers the shell module's resources (icon, help page); called by every
// function here that needs them, and harmless to call again.
void InitShellResources();

}  // namespace tv
