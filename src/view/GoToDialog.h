// Edit > Go To (Ctrl+G): goes to a page, a line or, in a project report, a
// section by name (typed with completion over the contents' titles). What
// the user types is read by ParseGoTo: "12" is the page or line the dialog's
// choice names, "p 12" / "page 12" a page, "l 300" / "line 300" a line,
// anything else a section's title (the whole title, or a part of it that
// only one title holds; case does not matter).
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace tv {

enum class GoToKind { Page, Line, Section };

struct GoToRequest {
  GoToKind kind = GoToKind::Page;
  int64_t number = 0;    // page or line, counted from 1
  int32_t section = -1;  // index into the titles
  QString error;         // why the text names nothing; empty when it does
  bool ok() const { return error.isEmpty(); }
};

GoToRequest ParseGoTo(const QString& text, GoToKind numbers, const QStringList& titles);

class CGoToDlg : public QDialog {
  Q_OBJECT
 public:
  // `go` carries a request out and returns why it could not (empty: done).
  using Go = std::function<QString(const GoToRequest&)>;
  CGoToDlg(const QStringList& titles, Go go, QWidget* parent = nullptr);

  QLineEdit* Field() const { return m_field; }
  // The choice of what a bare number means (Section when the text is a title).
  void SetKind(GoToKind kind);
  GoToKind Kind() const;
  // The hint beside the field ("Pages 1 to 20"), set by the caller.
  void SetRanges(const QString& pages, const QString& lines);
  QString ErrorText() const;

  // Go To: reads the field, goes there and closes, or says why not and stays.
  void accept() override;

 private:
  void UpdateHint();

  QStringList m_titles;
  Go m_go;
  QRadioButton* m_page = nullptr;
  QRadioButton* m_line = nullptr;
  QRadioButton* m_section = nullptr;
  QLineEdit* m_field = nullptr;
  QLabel* m_hint = nullptr;
  QLabel* m_error = nullptr;
  QString m_pages, m_lines;
};

}  // namespace tv
