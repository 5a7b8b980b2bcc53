// The window of a dialog: a title bar with Close only.
#pragma once

class QDialog;

namespace tv {

// Gives a dialog the window of one: it asks for no Minimize or Maximize
// button, and has a fixed size, since some window managers offer Maximize
// for every resizable window whatever the window asks.
void UseDialogWindow(QDialog& dialog);

}  // namespace tv
