#pragma once
// CRecognizeWindowDlg ("Recognize Window"): the controls of the target
// window with the texts the setting checks them for. Rows of controls that
// are not there now are grey. The selected row's check is switched with
// "Check for text:" and its text edited beside it; "&Use" takes the
// control's current text, "Fla&sh" blinks it, "R&eset" clears every check.
// The target is looked for once a second (without the control checks, which
// this dialog edits). OK replaces the setting's control checks.
#include <QDialog>
#include <QTimer>

#include "autofill/controls_list.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quillock {

class CWindowFinderTool;

class CRecognizeWindowDlg : public QDialog {
  Q_OBJECT
 public:
  // setting: its criteria find the window; OK writes its control checks.
  CRecognizeWindowDlg(platform::Desktop& desktop, CAutoFillData& setting,
                      QWidget* parent = nullptr);

  // Looks for the window and collects its controls; complain: message 20089
  // when it is not found.
  void Refresh(bool complain);
  void accept() override;
  void ResetChecks(bool ask = true);
  void UseCurrentText();

  WindowHandle Target() const { return m_target; }
  const CCLItemArray& Rows() const { return m_rows; }
  QTreeWidget* List() const { return m_list; }
  QCheckBox* CheckBox() const { return m_check; }
  QLineEdit* CheckText() const { return m_checkText; }
  QLabel* Status() const { return m_status; }
  void SelectRow(int row);

 private:
  void ShowRows();
  void OnRowChanged();
  void StoreCheckText();
  CCLItem* Current() const;

  platform::Desktop& m_desktop;
  CAutoFillData& m_setting;
  CCLItemArray m_rows;
  WindowHandle m_target = platform::kNoWindow;
  QTreeWidget* m_list = nullptr;
  QCheckBox* m_check = nullptr;
  QLineEdit* m_checkText = nullptr;
  QPushButton* m_use = nullptr;
  QPushButton* m_flash = nullptr;
  QLabel* m_status = nullptr;
  CWindowFinderTool* m_finder = nullptr;
  QTimer m_timer;
  bool m_filling = false;
};

}  // namespace quillock
