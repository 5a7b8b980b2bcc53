// The help window: a toolbar (Back, Forward, Contents) over a QTextBrowser.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QTextBrowser;

namespace tv {

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows the page at path (the program's own page when path does not exist)
  // and scrolls to the anchor of the topic.
  void ShowTopic(const QString& path, int topic);

  // What the window shows now: the file (or "qrc:" page) and the anchor.
  QString CurrentSource() const;
  bool ShowsOwnPage() const { return m_ownPage; }
  QTextBrowser* Browser() const { return m_browser; }
  // The line above the page that says where the suite's help was looked for
  // (hidden while the suite's help is shown).
  QLabel* NoticeLine() const { return m_notice; }

 private:
  QTextBrowser* m_browser = nullptr;
  QLabel* m_notice = nullptr;
  bool m_ownPage = false;
};

}  // namespace tv
