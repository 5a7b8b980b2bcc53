/*
 * Routes each message request down one of three paths, in this order: an installed hook answers
 * it; else a line goes to the log named by the environment and the default answer comes back; else
 * a real modal QMessageBox runs over the given parent or the host's main window. A process-wide
 * counter is raised before any path is chosen, so a caller can compare MessagesShown before and
 * after a failing step. UseDialogWindow gives boxes and other dialogs a fixed-size frame with only
 * a title and a close control.
 */
#include "docview/MessageBox.h"

#include "docview/AppHost.h"
#include "docview/DialogWindow.h"
#include "docview/WaitCursor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLayout>
#include <QTextStream>
#include <atomic>
#include <cstdio>

namespace tv {

namespace {

// A function-local static, so the hook exists from its first use whatever order statics are built
// in.
MessageHook& Hook() {
  static MessageHook hook;
  return hook;
}

// An explicit default wins. Otherwise the first of Ok, Cancel, No that buttons offers is used:
// Yes|No gives No, and Ok|Cancel gives Ok. Yes alone gives NoButton.
QMessageBox::StandardButton DefaultAnswer(const MessageRequest& r) {
  if (r.defaultButton != QMessageBox::NoButton) return r.defaultButton;
  for (auto b : {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::No})
    if (r.buttons & b) return b;
  return QMessageBox::NoButton;
}

// Runs without a screen (tests, scripts): the message goes to a log, not a box.
bool LogMessage(const MessageRequest& r) {
  const QByteArray target = qgetenv("TVEDIT32_MESSAGE_LOG");
  if (target.isEmpty()) return false;
  // One line per message, "caption: text", in UTF-8. A text holding newlines spreads over several
  // lines.
  const QByteArray line = (r.caption + QStringLiteral(": ") + r.text).toUtf8() + '\n';
  if (target == "-") {
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
    return true;
  }
  // Returns true even when the file cannot be opened, so an unwritable log still suppresses the
  // box.
  QFile f(QString::fromLocal8Bit(target));
  if (f.open(QIODevice::Append)) f.write(line);
  return true;
}

}  // namespace

MessageHook SetMessageHook(MessageHook hook) {
  // Moving the old hook out leaves the slot empty for a moment; the assignment below fills it
  // again.
  MessageHook previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

QMessageBox::StandardButton ShowMessage(const QString& text, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton,
                                        QWidget* parent, const QString& caption) {
  MessageRequest request{text, caption, icon, buttons, defaultButton, {}};
  return ShowMessage(request, parent);
}

namespace {
std::atomic<uint64_t> g_messagesShown{0};
}  // namespace

uint64_t MessagesShown() { return g_messagesShown.load(); }

void UseDialogWindow(QDialog& dialog) {
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint);
  // With a layout, the size follows its contents but cannot be dragged. Without one, the current
  // size hint is frozen.
  if (QLayout* layout = dialog.layout())
    layout->setSizeConstraint(QLayout::SetFixedSize);
  else
    dialog.setFixedSize(dialog.sizeHint());
}

QMessageBox::StandardButton ShowMessage(const MessageRequest& request, QWidget* parent) {
  // Counted before the hook and log checks, so answered and logged messages count as shown too.
  ++g_messagesShown;
  if (Hook()) return Hook()(request);
  if (LogMessage(request)) return DefaultAnswer(request);
  // A box with no parent falls back to the host's main window. Without a host it stays unowned.
  if (!parent && AppHost::Instance()) parent = AppHost::Instance()->MainWindow();
  QMessageBox box(request.icon, request.caption, request.text, request.buttons, parent);
  UseDialogWindow(box);
  if (request.defaultButton != QMessageBox::NoButton) box.setDefaultButton(request.defaultButton);
  // A button that the box does not have is skipped, so texts for absent buttons are harmless.
  for (const auto& [button, text] : request.buttonTexts)
    if (QAbstractButton* b = box.button(button)) b->setText(text);
  // A message during a long step (opening a report) asks for an answer: an
  // arrow over the box, the busy cursor back afterwards.
  WaitCursor arrow(Qt::ArrowCursor, QApplication::overrideCursor() != nullptr);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace tv
