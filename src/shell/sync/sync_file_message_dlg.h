#pragma once
// CSyncFileMessageDlg: "Message" (dialog 262), shown in a mobile copy when
// synchronisation or a mobile copy is asked for: the file is a
// synchronisation file, why the command cannot run, and the choice to delete
// the connection to the main file (the copy then becomes an ordinary
// password file).
#include <QDialog>

class QCheckBox;
class QLabel;

namespace quillock {

class CMainDoc;

class CSyncFileMessageDlg : public QDialog {
  Q_OBJECT
 public:
  CSyncFileMessageDlg(CMainDoc& doc, const QString& text, QWidget* parent = nullptr);
  void SetHelpFile(const QString& file) { m_helpFile = file; }

  QCheckBox* DeleteConnectionBox() const { return m_deleteConnection; }
  QLabel* TextLabel() const { return m_text; }

  // OK with "Delete connection to main file" checked asks once more; Yes
  // makes the document an ordinary password file.
  void accept() override;

 private:
  CMainDoc& m_doc;
  QString m_helpFile;
  QLabel* m_text;
  QCheckBox* m_deleteConnection;
};

}  // namespace quillock
