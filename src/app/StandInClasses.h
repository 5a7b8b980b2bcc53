// A plain-text document and view that the templates use when the report
// document and view are not part of the build (core of the program only).
#pragma once

#include "docview/ChildFrame.h"
#include "docview/Document.h"
#include "docview/View.h"

#include <QPlainTextEdit>

namespace tv {

class PlainTextView : public QPlainTextEdit, public View {
 public:
  explicit PlainTextView(QWidget* parent);
  QWidget* GetWidget() override { return this; }
};

class PlainTextDocument : public Document {
 public:
  bool OnOpenDocument(const QString& path) override;
};

}  // namespace tv
