/*
 * Declares the Options pages built in options_pages.cpp and the backup destination list used by
 * the two file pages. Each page fixes the control ids its bindings refer to. The file pages expose
 * their list through Backups(), and the list exposes its tree, its buttons and a replaceable
 * editor, so a caller can drive Add and Edit without the destination dialog.
 */
#pragma once
// The pages of the Options sheet but the templates (options_templates_page.h).
#include <QStringList>

#include "shell/options/options_sheet.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTreeWidget;

namespace quillock {

class COptionsDisplayPage : public COptionsPage {
  Q_OBJECT
 public:
  enum : int {
    kIdAlwaysOnTop = 1022,
    kIdMinimize = 1059,
    kIdClose = 1060,
    kIdFontSize = 1281,
    kIdTips = 1453,
  };
  explicit COptionsDisplayPage(COptionsData& data, QWidget* parent = nullptr);
};

// The list of backup destinations with Add, Edit and Remove, of all files
// (path, copies, read-only mark) or of the current file (with the computer).
class CBackupTargetList : public QWidget {
  Q_OBJECT
 public:
  enum : int { kIdList = 1213, kIdAdd = 1214, kIdRemove = 1215, kIdEdit = 1216 };
  CBackupTargetList(bool oneFile, const QString& computerName, QWidget* parent = nullptr);

  void SetTargets(const QStringList& targets);
  // Each entry is a target in the text form CBackupTarget::Parse reads and the editor returns.
  const QStringList& Targets() const { return m_targets; }
  void SetReadOnly(bool readOnly);

  QTreeWidget* List() const { return m_list; }
  QPushButton* AddButton() const { return m_add; }
  QPushButton* EditButton() const { return m_edit; }
  QPushButton* RemoveButton() const { return m_remove; }

  // The destination dialog for Add and Edit; tests replace it. Returns the
  // target's text, empty for Cancel.
  using TargetEditor = std::function<QString(const QString& target, QWidget* parent)>;
  // The constructor installs the dialog editor, so a replacement must be set after construction.
  void SetTargetEditor(TargetEditor editor) { m_editor = std::move(editor); }

 private:
  void Fill();
  void UpdateButtons();
  void AddOrEdit(bool edit);
  void RemoveSelected();

  // Chooses the one-file layout (computer column, Yes/No marks) and the dialog kind used for
  // editing.
  bool m_oneFile;
  QString m_computerName;
  bool m_readOnly = false;
  // The list of record; the tree is rebuilt from it by Fill after every change.
  QStringList m_targets;
  QTreeWidget* m_list;
  QPushButton* m_add;
  QPushButton* m_edit;
  QPushButton* m_remove;
  TargetEditor m_editor;
};

class COptionsCommonFilePage : public COptionsPage {
  Q_OBJECT
 public:
  enum : int { kIdSaveFile = 1114 };
  explicit COptionsCommonFilePage(COptionsData& data, QWidget* parent = nullptr);
  void Load() override;
  bool Store() override;
  CBackupTargetList* Backups() const { return m_backups; }

 private:
  CBackupTargetList* m_backups;
};

class COptionsThisFilePage : public COptionsPage {
  Q_OBJECT
 public:
  enum : int { kIdSaveFile = 1115 };
  explicit COptionsThisFilePage(COptionsData& data, QWidget* parent = nullptr);
  void Load() override;
  bool Store() override;
  CBackupTargetList* Backups() const { return m_backups; }

 private:
  // Working copy of the file's save mode, taken from the file in the constructor and written back
  // by Store.
  int m_saveMode = kSaveUseCommon;
  CBackupTargetList* m_backups;
};

class COptionsSecurityPage : public COptionsPage {
  Q_OBJECT
 public:
  enum : int {
    kIdAutoEmptyClip = 1019,
    kIdAutoEmptyTime = 1020,
    kIdAutoLock = 1021,
    kIdScreenSaverLock = 1022,
    kIdAutoLockTime = 1023,
    kIdClipboardProtection = 1179,
    kIdKeyProtection = 1180,
  };
  explicit COptionsSecurityPage(COptionsData& data, QWidget* parent = nullptr);
  bool Store() override;
};

class COptionsSystemPage : public COptionsPage {
  Q_OBJECT
 public:
  enum : int { kIdLanguage = 1057 };
  explicit COptionsSystemPage(COptionsData& data, QWidget* parent = nullptr);
};

}  // namespace quillock
