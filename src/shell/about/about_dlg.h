#pragma once
// CAboutDlg: the About box (dialog 100): the program's icon, name and
// version, a link that checks for an update, a link to the maker's web page,
// a link to the support forum and the support e-mail address. The update and
// forum links close the box; the caller then runs their command.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace quillock {

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  enum class Next { Nothing, CheckForUpdate, SupportForum };

  explicit CAboutDlg(QWidget* parent = nullptr);

  // What the user chose on leaving the box.
  Next NextCommand() const { return m_next; }
  // Follows one of the links: "update", "forum" or "web".
  void FollowLink(const QString& link);

  QLabel* VersionLabel() const { return m_version; }
  QLineEdit* MailField() const { return m_mail; }

 private:
  Next m_next = Next::Nothing;
  QLabel* m_version;
  QLineEdit* m_mail;
};

}  // namespace quillock
