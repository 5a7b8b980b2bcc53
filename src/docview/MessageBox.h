// Message boxes with the program's caption. Every message of the program goes
// through ShowMessage so that tests (and runs without a screen) can capture
// the text instead of blocking on a modal box.
#pragma once

#include <cstdint>

#include <QMessageBox>
#include <QString>
#include <functional>

namespace tv {

inline constexpr const char* kAppCaption = "TVEdit32";

struct MessageRequest {
  QString text;
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  // Texts that replace the standard ones of some buttons ("Save &As..." for Save).
  QList<QPair<QMessageBox::StandardButton, QString>> buttonTexts;
};

// Answers a message instead of showing it; returns the button "pressed".
using MessageHook = std::function<QMessageBox::StandardButton(const MessageRequest&)>;

// Installs a hook (empty function: show real boxes again). Returns the previous one.
MessageHook SetMessageHook(MessageHook hook);

// Shows a modal message box owned by parent (or the main window) and returns
// the button pressed. With a hook installed the hook answers instead. Without
// a hook, when the environment variable TVEDIT32_MESSAGE_LOG names a file (or
// "-" for standard error), the message is appended there and the default
// button (else the first of Ok, Cancel, No) is answered without showing a box.
QMessageBox::StandardButton ShowMessage(
    const QString& text, QMessageBox::Icon icon = QMessageBox::Warning,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton, QWidget* parent = nullptr,
    const QString& caption = QString::fromLatin1(kAppCaption));

// The same for a prepared request (button texts included).
QMessageBox::StandardButton ShowMessage(const MessageRequest& request, QWidget* parent = nullptr);

// How many messages have been shown (or answered by a hook or logged) so far:
// a caller that failed can tell whether the user was already told why.
uint64_t MessagesShown();

}  // namespace tv
