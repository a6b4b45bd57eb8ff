#pragma once
// CAutoFillDlg: the AutoFill page of the entry editor. It edits the working
// copy's AutoFill settings one at a time: the settings list, the criteria of
// the target window with the finder tool, "&Find..." and the control checks,
// the action and its delay, and the script. Every change goes into the
// working copy at once; the editor stores the copy into the entry.
//
// Once a second, and after each change, it looks for the target window and
// shows whether it is there.
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "autofill/window_info.h"
#include "model/records/autofill_data.h"
#include "shell/autofill/script_command_dlg.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quillock {

class CAutoFillController;
class CEntry;
class CMainDoc;
class CScriptEditor;
class CWindowFinderTool;

// The wizard for a new setting of the entry (freshly made with the
// document's key object); true when it finished.
using AutoFillWizardRunner =
    std::function<bool(CAutoFillData& setting, CEntry& entry, QWidget* parent)>;

// "AutoFill Settings": the name of a new setting and how to begin it.
class CAddAutoFillDlg : public QDialog {
  Q_OBJECT
 public:
  CAddAutoFillDlg(const std::u16string& name, bool canCopy, QWidget* parent = nullptr);
  std::u16string Name() const;
  int Choice() const;
  QLineEdit* NameField() const { return m_name; }
  QRadioButton* ChoiceButton(int choice) const { return m_choices[choice]; }
  void accept() override;

 private:
  QLineEdit* m_name;
  QRadioButton* m_choices[3];
};

class CAutoFillDlg : public QWidget {
  Q_OBJECT
 public:
  // controller: runs "&Test" (null: the button is disabled). changed: called
  // after every change of the working copy.
  CAutoFillDlg(platform::Desktop& desktop, CAutoFillController* controller, CMainDoc* doc,
               CEntry& workingCopy, bool readOnly, std::function<void()> changed,
               AutoFillWizardRunner wizard, QWidget* parent = nullptr);
  ~CAutoFillDlg() override;

  // The choice of "Add...": 0 wizard, 1 copy of the current setting, 2 empty.
  enum AddChoice { kAddWizard = 0, kAddCopy = 1, kAddEmpty = 2 };
  // The proposed name of a new setting: "Settings" for the first, else
  // "Settings %d" with the count plus one, raised while the name is taken.
  static std::u16string ProposedName(const CAutoFillDataArray& settings);

  // The page's commands (the buttons call them; tests too).
  bool Add(const std::u16string& name, int choice);
  bool AddInteractive();
  bool Rename(const std::u16string& name);
  bool RenameInteractive();
  bool DeleteCurrent(bool ask = true);
  bool MoveCurrent(bool up);
  void Select(int index);
  // Fills the criteria from a window, as a finder drop and "&Find..." do.
  void TakeWindow(CWindowInfo& window);
  bool OpenFindWindow();
  bool OpenControls();
  // "&Test": the target window must be there (else message 20089).
  bool Test();
  // Looks for the target window now.
  void LookForWindow();

  int CurrentIndex() const { return m_index; }
  WindowHandle Target() const { return m_target; }
  const CAutoFillData& Working() const { return *m_work; }

  // Widgets, for tests.
  QComboBox* SettingsList() const { return m_settings; }
  QCheckBox* CriterionCheck(uint32_t flag) const;
  QLineEdit* CriterionEdit(uint32_t flag) const;
  QComboBox* ActionList() const { return m_action; }
  QComboBox* DelayList() const { return m_delay; }
  CScriptEditor* ScriptEditor() const { return m_script; }
  QLabel* Status() const { return m_status; }
  // Shown while the option "AutoFill" is off.
  QLabel* MonitorOffNote() const { return m_monitorOff; }
  QPushButton* TestButton() const { return m_test; }
  QPushButton* FlashButton() const { return m_flash; }
  QPushButton* ControlsButton() const { return m_controls; }
  CWindowFinderTool* FinderTool() const { return m_finder; }

 private:
  void FillList();
  void Load();
  void Store();
  void OnEdited();
  void UpdateStates();
  void ShowControlsState();

  platform::Desktop& m_desktop;
  CAutoFillController* m_controller;
  CMainDoc* m_doc;
  CEntry& m_entry;
  bool m_readOnly;
  std::function<void()> m_changed;
  AutoFillWizardRunner m_wizard;
  CScriptEditContext m_context;

  int m_index = -1;
  std::unique_ptr<CAutoFillData> m_work;
  WindowHandle m_target = platform::kNoWindow;
  bool m_loading = false;

  QComboBox* m_settings = nullptr;
  struct Criterion {
    uint32_t flag;
    QCheckBox* check;
    QLineEdit* edit;
  };
  std::vector<Criterion> m_criteria;
  QComboBox* m_action = nullptr;
  QComboBox* m_delay = nullptr;
  CScriptEditor* m_script = nullptr;
  QLabel* m_status = nullptr;
  QLabel* m_monitorOff = nullptr;
  QPushButton* m_add = nullptr;
  QPushButton* m_rename = nullptr;
  QPushButton* m_delete = nullptr;
  QPushButton* m_up = nullptr;
  QPushButton* m_down = nullptr;
  QPushButton* m_find = nullptr;
  QPushButton* m_controls = nullptr;
  QPushButton* m_flash = nullptr;
  QPushButton* m_test = nullptr;
  CWindowFinderTool* m_finder = nullptr;
  QTimer m_timer;
};

}  // namespace quillock
