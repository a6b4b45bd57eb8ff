#pragma once
// CEditFrame: the entry editor. It works on a copy of the entry; OK and Save
// put the copy's contents into the stored entry (whose modification time
// becomes now) and mark the document modified. Pages: "Data" (the data
// objects), "AutoFill" (not for templates) and "Expiration".
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "shell/binding/dx_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QComboBox;

namespace quillock {

class CDataPage;
class CDataViewTitle;
class CEntry;
class CMainDoc;

enum EntryEditorMode : int {
  kEditorEditEntry = 0,
  kEditorDisplayEntry = 1,
  kEditorEditTemplate = 2,
};

class CEditFrame : public PDX2Dialog {
  Q_OBJECT
 public:
  enum : int {
    kIdName = 1084,
    kIdSymbol = 1191,
    kIdSelectSymbol = 1350,
    kIdFolder = 1289,
    kIdFolderButton = 1250,
    kIdTabs = 1083,
    kIdHideMain = 1100,
    kIdHelp = 9,
    kIdSave = 1249,
    kIdWizard = 1140,
    kIdAddEmptySettings = 1141,
    kIdSecurityNotes = 1142,
    kIdExpires = 1500,
    kIdExpiryDays = 1501,
    kIdReset = 1502,
  };
  static constexpr int kHelpTopicTemplate = 104;

  // entry: the stored entry (in the tree, or a new one not yet linked).
  // folder: the folder it lives in or goes to. doc may be null for templates.
  CEditFrame(CMainDoc* doc, CEntry& entry, int mode, CEntry* folder, bool readOnly,
             QWidget* parent = nullptr);
  ~CEditFrame() override;

  // True once OK or Save put the copy into the stored entry.
  bool WasStored() const { return m_stored; }
  CEntry* Folder() const { return m_folder; }
  // Whether anything was changed since opening or the last Save.
  bool IsChanged() const { return m_changed; }
  CEntry& WorkingCopy() { return *m_copy; }
  CDataPage* DataPage() const { return m_dataPage; }
  QTabWidget* Tabs() const { return m_tabs; }
  QLineEdit* NameField() const { return m_nameField; }
  QPushButton* SaveButton() const { return m_saveButton; }
  QPushButton* OkButton() const { return m_okButton; }
  QPushButton* CancelButton() const { return m_cancelButton; }

  // Save: as OK, but the editor stays open. False when a check failed.
  bool Save();
  // The lock closes the editor without asking; unsaved edits are dropped.
  bool CloseForAutoLock();

  // Dialog 268 "Edit Entry" when the editor is closed with changes.
  enum class SaveAnswer { Yes, No, Back };
  using SaveQuestionHook = SaveAnswer (*)();
  static void SetSaveQuestionHook(SaveQuestionHook hook);

  void reject() override;

 signals:
  void stored();

 protected:
  void OnInitDialog() override;
  bool ValidateMore(int id) override;
  void AfterStore(int id) override;
  void done(int result) override;
  // The lock's close request (CloseForAutoLockEventType) runs CloseForAutoLock.
  bool event(QEvent* event) override;

 private:
  QWidget* MakeAutoFillPage();
  QWidget* MakeExpiryPage();
  void ShowAutoFillSettingsPage();
  void StoreEntry();
  void MarkChanged();
  void ChooseSymbol();
  void ChooseFolder();
  void UpdateSymbol();
  void SetMainWindowHidden(bool hidden);
  SaveAnswer AskSaveChanges();

  CMainDoc* m_doc;
  CEntry& m_entry;
  std::unique_ptr<CEntry> m_copy;
  int m_mode;
  bool m_readOnly;
  CEntry* m_folder;
  bool m_stored = false;
  bool m_changed = false;
  bool m_closing = false;

  // Bound variables.
  std::u16string m_name;
  int32_t m_hideMain = 0;
  uint8_t m_expires = 0;
  int32_t m_expiryDays = 90;
  bool m_resetExpiry = false;
  int32_t m_symbol = 0;

  QLineEdit* m_nameField = nullptr;
  QLabel* m_symbolImage = nullptr;
  QToolButton* m_selectSymbol = nullptr;
  CDataViewTitle* m_folderLine = nullptr;
  QToolButton* m_folderButton = nullptr;
  QTabWidget* m_tabs = nullptr;
  CDataPage* m_dataPage = nullptr;
  QStackedWidget* m_autoFillStack = nullptr;
  QLabel* m_expiryDate = nullptr;
  QPushButton* m_okButton = nullptr;
  QPushButton* m_cancelButton = nullptr;
  QPushButton* m_saveButton = nullptr;
  QPointer<QWidget> m_hiddenMainWindow;
};

// Runs the editor. Returns true when the entry was stored (OK, or Save
// pressed before leaving); *folderInOut receives the chosen folder.
bool EditEntry(CMainDoc* doc, CEntry& entry, int mode, CEntry** folderInOut, bool readOnly,
               QWidget* parent);

// Makes the AutoFill page for an entry that has AutoFill settings (the
// AutoFill part of the program installs it); without it the editor shows a
// short note in its place. The page changes the working copy and calls
// `changed` after every change.
using AutoFillPageFactory =
    std::function<QWidget*(CMainDoc* doc, CEntry& workingCopy, bool readOnly,
                           std::function<void()> changed, QWidget* parent)>;
void SetAutoFillPageFactory(AutoFillPageFactory factory);
// The AutoFill wizard for the working copy; true when it created settings.
using AutoFillWizardHandler = std::function<bool(CEntry& workingCopy, QWidget* parent)>;
void SetAutoFillWizardHandler(AutoFillWizardHandler handler);

}  // namespace quillock
