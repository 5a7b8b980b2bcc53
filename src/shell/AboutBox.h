// The About box (dialog 512): the program's picture, the version line and the
// notice line; the picture button shows the credits line.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tv {

class CAboutBox : public QDialog {
  Q_OBJECT
 public:
  // The About command runs it modally with no parent: CAboutBox().exec().
  explicit CAboutBox(QWidget* parent = nullptr);

  QPushButton* PictureButton() const { return m_picture; }  // control 1016
  QLabel* VersionLabel() const { return m_version; }        // control 1024
  QLabel* NoticeLabel() const { return m_notice; }          // control 1025

 private:
  void OnPictureClicked();

  QPushButton* m_picture = nullptr;
  QLabel* m_version = nullptr;
  QLabel* m_notice = nullptr;
};

}  // namespace tv
