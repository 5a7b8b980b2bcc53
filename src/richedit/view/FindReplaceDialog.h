// The modeless Find and Replace dialogs. One class serves both: the Replace
// form adds "Replace with", Replace and Replace All. The dialog works on the
// view it is pointed at (setView), which the main window changes whenever
// another document becomes active, or asks a provider for the active view at
// each action (setViewProvider); a closed view is dropped automatically.
#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

#include "richedit/view/FindOptions.h"

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace tv {

class TextView;

class FindReplaceDialog : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { Find, Replace };
  explicit FindReplaceDialog(Mode mode, QWidget* parent = nullptr);

  Mode mode() const { return mode_; }
  // The view searched from now on (may be null: the buttons are then disabled).
  void setView(TextView* view);
  // Asks `provider` for the view at every action instead (null provider: setView again).
  void setViewProvider(std::function<TextView*()> provider);
  TextView* view() const;

  // The dialog's fields, for callers that prefill them (e.g. from the selection).
  void setFindText(const QString& text);
  QString findText() const;
  void setReplaceText(const QString& text);
  FindOptions options() const;
  // Find All's scope (Find form): the active report, or every open report.
  void setAllReports(bool all);
  bool allReports() const;
  // The notice of the last action ("Cannot find ...", "Passed the end; ...", "N replacements
  // made."), empty after a plain hit.
  QString notice() const;

 public slots:
  bool findNext();
  bool replace();
  qint64 replaceAll();
  // Find All (Find form): asks for every match in the view's results pane.
  void findAll();

 signals:
  // Find All was pressed: list every match of `options` in `view`.
  void findAllRequested(tv::TextView* view, const tv::FindOptions& options);
  // Find All was pressed with "All open reports": list every match of
  // `options` in every open report.
  void findAllReportsRequested(const tv::FindOptions& options);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The dialog's parts, made by the constructor in this order.
  QGridLayout* makeFields();
  QHBoxLayout* makeOptions();
  QVBoxLayout* makeButtons();
  void updateButtons();
  void showNotice(const QString& text);
  // Finds lastFind() in `v` and says what came of it (not found, wrapped).
  bool findAndTell(TextView* v);

  TextView* currentView();

  Mode mode_;
  QPointer<TextView> view_;
  std::function<TextView*()> provider_;
  QLineEdit* what_ = nullptr;
  QLineEdit* with_ = nullptr;
  QCheckBox* wholeWord_ = nullptr;
  QCheckBox* matchCase_ = nullptr;
  QRadioButton* up_ = nullptr;
  QRadioButton* down_ = nullptr;
  QPushButton* findNext_ = nullptr;
  QPushButton* replace_ = nullptr;
  QPushButton* replaceAll_ = nullptr;
  QPushButton* findAll_ = nullptr;
  QCheckBox* allReports_ = nullptr;  // Find form only
  QLabel* notice_ = nullptr;
};

}  // namespace tv
