#pragma once
// The Quick Access dialogs: "Quick Access" for one data object (the
// quick-access button of an editor row) and "Quick Access" for one item's
// menu text in the Organize dialog.
#include <QDialog>
#include <string>

#include "shell/dialogs/object_text_dlg.h"

class QLineEdit;

namespace quillock {

class CDataObject;

// Dialog 175: whether the object is in the menu and its menu text.
// proposed: the text was proposed just before the dialog opened, so taking
// the object out of the menu needs no question.
class CQuickAccessDlg : public CObjectTextDlg {
  Q_OBJECT
 public:
  CQuickAccessDlg(CDataObject& object, bool proposed, QWidget* parent = nullptr);
};

// The editor's quick-access procedure: proposes a menu text when the object
// has none (stored at once), then runs the dialog. True after OK.
bool RunQuickAccess(QWidget* parent, CDataObject& object, const std::u16string& proposal);

// Dialog 215: the menu text of one item (1 to 80 characters).
class CMenuTextDlg : public QDialog {
  Q_OBJECT
 public:
  CMenuTextDlg(const QString& text, QWidget* parent = nullptr);
  QString Text() const;
  QLineEdit* TextField() const { return m_text; }
  void accept() override;

 private:
  QLineEdit* m_text;
};

// Connects the dialogs to the editor's quick-access button. The application
// calls this once at start-up.
void InstallQuickAccessDialogs();

}  // namespace quillock
