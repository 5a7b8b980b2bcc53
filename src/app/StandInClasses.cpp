/*
 * Gives the plain-text view a fixed-width, unwrapped font with copy and select-all commands, and
 * fills it from the file once the base document's open step succeeds.
 */
#include "app/StandInClasses.h"

#include "docview/CommandIds.h"

#include <QFile>
#include <QFontDatabase>

namespace tv {

PlainTextView::PlainTextView(QWidget* parent) : QPlainTextEdit(parent) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setLineWrapMode(QPlainTextEdit::NoWrap);
  OnCommand(cmd::kEditCopy, [this] { copy(); });
  OnCommand(cmd::kEditSelectAll, [this] { selectAll(); });
}

bool PlainTextDocument::OnOpenDocument(const QString& path) {
  if (!Document::OnOpenDocument(path)) return false;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  auto* view = dynamic_cast<PlainTextView*>(GetFirstView());
  // At most 64 << 20 bytes (64 MiB) are read, each byte becoming one Latin-1 character; without a
  // PlainTextView the open still succeeds, showing nothing.
  if (view) view->setPlainText(QString::fromLatin1(f.read(64 << 20)));
  SetModifiedFlag(false);
  return true;
}

}  // namespace tv
