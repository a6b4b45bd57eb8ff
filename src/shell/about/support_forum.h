#pragma once
// The support forum command: unless the user asked not to be asked again
// ("NoMessage"/"Forum" = 1), dialog 267 offers the forum's registration page
// or its start page; then the chosen page opens in the user's browser.
#include <QDialog>

class QCheckBox;
class QPushButton;

namespace quillock {

class CSupportForumDlg : public QDialog {
  Q_OBJECT
 public:
  enum Choice { kCancel = 0, kRegistration = 1, kForum = 2 };

  explicit CSupportForumDlg(QWidget* parent = nullptr);

  QPushButton* RegistrationButton() const { return m_registration; }
  QPushButton* ForumButton() const { return m_forum; }
  QCheckBox* DontAskBox() const { return m_dontAsk; }

 private:
  QPushButton* m_registration;
  QPushButton* m_forum;
  QCheckBox* m_dontAsk;
};

// Runs the command; true when a page was opened.
bool RunSupportForum(QWidget* parent);

}  // namespace quillock
