#pragma once
// CScriptListBox: the script editor of the AutoFill page. One row per
// command in its written form (disabled commands grey, comments blue, each
// with the icon of its type) and an always empty last row that marks the end.
// Commands are inserted before the row with the caret, edited in their
// dialogs, deleted, moved up and down as a block, switched off and on,
// dragged to another place, and copied, cut and pasted as script text.
//
// CScriptEditor puts the command buttons beside the list.
#include <QListWidget>
#include <QWidget>
#include <vector>

#include "autofill/script_cmd.h"
#include "shell/autofill/script_command_dlg.h"

class QToolButton;

namespace quillock {

// The editor's commands (tool tips from the string table by these numbers).
namespace scriptcmd {
constexpr int kEdit = 32855;
constexpr int kDelete = 32856;
constexpr int kMoveUp = 32859;
constexpr int kMoveDown = 32854;
constexpr int kToggle = 32860;
}  // namespace scriptcmd

// The icon of a command type.
QIcon ScriptCommandIcon(int type);

class CScriptListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit CScriptListBox(const CScriptEditContext& context, QWidget* parent = nullptr);

  // The script in display form.
  void Load(std::u16string_view display);
  SecureString Save() const;
  const std::vector<CScriptCmd>& Commands() const { return m_commands; }

  // Tests and the dialogs: the command dialog is replaced by this function
  // (it edits the command and returns whether OK was chosen).
  using CommandEditor = std::function<bool(CScriptCmd& command, QWidget* parent)>;
  void SetCommandEditor(CommandEditor editor) { m_editor = std::move(editor); }

  // The editor's commands; true when the script changed.
  bool InsertCommand(int type);
  bool EditSelected();
  bool DeleteSelected(bool ask = true);
  bool MoveSelected(bool up);
  bool ToggleSelected();
  void CopySelected() const;
  bool CutSelected();
  bool Paste();
  // Moves the selected commands before the row (the end row: to the end).
  bool MoveSelectedTo(int row);

  // Whether a command applies now.
  bool CanEdit() const;
  bool CanDelete() const;
  bool CanMove(bool up) const;
  // Qt::Checked: every selected command is disabled; PartiallyChecked: some.
  Qt::CheckState DisabledState() const;

  // The selected command rows (never the end row), in order.
  std::vector<int> SelectedRows() const;
  void SetReadOnly(bool readOnly);

 signals:
  void scriptChanged();
  void commandsChanged();  // selection or contents: the buttons follow

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void startDrag(Qt::DropActions actions) override;

 private:
  void Rebuild(const std::vector<int>& select, int current);
  bool RunEditor(CScriptCmd& command);
  void Changed();

  const CScriptEditContext& m_context;
  std::vector<CScriptCmd> m_commands;
  CommandEditor m_editor;
  bool m_readOnly = false;
};

class CScriptEditor : public QWidget {
  Q_OBJECT
 public:
  explicit CScriptEditor(const CScriptEditContext& context, QWidget* parent = nullptr);
  CScriptListBox* List() const { return m_list; }
  // The button of an editor command or of a command type's insertion.
  QToolButton* Button(int command) const;
  void SetReadOnly(bool readOnly);
  void UpdateButtons();

 private:
  CScriptListBox* m_list;
  std::vector<std::pair<int, QToolButton*>> m_buttons;
  bool m_readOnly = false;
};

}  // namespace quillock
