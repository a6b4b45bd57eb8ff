/*
 * Keeps the script as a vector of commands and shows it in the list widget, with one row per
 * command and an extra end row that is never part of the script, so rows below count() - 1 match
 * command indices. Each editing method first changes m_commands, then calls Rebuild to recreate
 * every row and restore the selection and caret, then calls Changed to emit scriptChanged and
 * commandsChanged. CScriptEditor makes the tool buttons and refreshes them on each commandsChanged
 * through the list's Can* queries. A drag inside the list is carried out by MoveSelectedTo, not by
 * Qt's own item move.
 */
#include "shell/autofill/script_list.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/format.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/common/theme_icons.h"

namespace quillock {
namespace {

constexpr uint32_t kMsgDeleteCommands =
    20195;  // "Do you want to delete the selected command[||s]?"
const QColor kDisabledColor(128, 128, 128);

// The tool tip of an editor command: the part after the line break of its prompt.
QString CommandTip(int id) {
  // section(…, 1) keeps everything after the first line break, later breaks included, so a prompt
  // with no break gives an empty tip.
  const QString prompt = LoadQString(static_cast<uint32_t>(id));
  return prompt.section(QLatin1Char('\n'), 1);
}

QIcon ArrowIcon(bool up) {
  return ThemeIcon(up ? "arrow-up" : "arrow-down");
}

}  // namespace

// Used for both the list rows and the insertion buttons; an unknown type gets a null icon.
QIcon ScriptCommandIcon(int type) {
  switch (type) {
    case kCmdSendKeys:
      return ThemeIcon("input-keyboard");
    case kCmdEnterText:
      return ThemeIcon("insert-text");
    case kCmdClickButton:
      return ThemeIcon("input-mouse");
    case kCmdMsgBox:
      return ThemeIcon("dialog-information");
    case kCmdSleep:
      return ThemeIcon("chronometer");
    case kCmdComment:
      return ThemeIcon("knotes");
    case kCmdSelectEntry:
      return ThemeIcon("go-jump");
    case kCmdSelectChar:
      return ThemeIcon("accessories-character-map");
    case kCmdSubScript:
      return ThemeIcon("system-run");
    default:
      return {};
  }
}

CScriptListBox::CScriptListBox(const CScriptEditContext& context, QWidget* parent)
    : QListWidget(parent), m_context(context) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragDropMode(QAbstractItemView::InternalMove);
  setDefaultDropAction(Qt::MoveAction);
  setUniformItemSizes(true);
  setTabKeyNavigation(false);
  // Selection changes go out as commandsChanged so the editor's buttons follow the selection as
  // well as the contents.
  connect(this, &QListWidget::itemSelectionChanged, this, &CScriptListBox::commandsChanged);
  connect(this, &QListWidget::itemDoubleClicked, this, [this] {
    if (!m_readOnly) EditSelected();
  });
  // With no commands, Rebuild still adds the end row, so the list always has a row for the caret
  // to sit on.
  Rebuild({}, 0);
}

void CScriptListBox::SetReadOnly(bool readOnly) {
  m_readOnly = readOnly;
  // Turning drag off in read-only mode keeps rows from being reordered by the mouse.
  setDragDropMode(readOnly ? QAbstractItemView::NoDragDrop : QAbstractItemView::InternalMove);
}

// Replaces the commands without emitting scriptChanged and puts the caret on the end row, because
// the current index is the command count.
void CScriptListBox::Load(std::u16string_view display) {
  CScriptCmdArray parsed;
  parsed.Parse(display);
  m_commands = parsed.Commands();
  Rebuild({}, static_cast<int>(m_commands.size()));
}

// Every command, the last included, is followed by CRLF; an empty script gives an empty string.
SecureString CScriptListBox::Save() const {
  SecureString script;
  for (const CScriptCmd& command : m_commands) {
    script += command.Write();
    script += u"\r\n";
  }
  return script;
}

void CScriptListBox::Rebuild(const std::vector<int>& select, int current) {
  // Blocks itemSelectionChanged while the rows are cleared and reselected, so that commandsChanged
  // goes out only once, at the end.
  const QSignalBlocker blocker(this);
  clear();
  for (const CScriptCmd& command : m_commands) {
    auto* item = new QListWidgetItem(ScriptCommandIcon(command.m_type),
                                     ToQString(command.Write().view()), this);
    // The grey of a disabled command wins over the blue of a comment.
    item->setForeground(command.m_disabled              ? QBrush(kDisabledColor)
                        : command.m_type == kCmdComment ? QBrush(Qt::blue)
                                                        : QBrush(Qt::black));
    item->setFlags(item->flags() | Qt::ItemIsDragEnabled);
  }
  // The end row can take a drop but can't be dragged, so commands can be dropped after the last
  // one.
  auto* end = new QListWidgetItem(QString(), this);
  end->setFlags((end->flags() & ~Qt::ItemIsDragEnabled) | Qt::ItemIsDropEnabled);
  // count() is at least 1 because of the end row, so the clamp always has a valid range; NoUpdate
  // moves the caret without selecting its row.
  setCurrentRow(std::clamp(current, 0, count() - 1), QItemSelectionModel::NoUpdate);
  for (int row : select) {
    // Rows that are out of range, the end row included, are skipped rather than selected.
    if (row >= 0 && row < count() - 1) item(row)->setSelected(true);
  }
  emit commandsChanged();
}

// Rows are collected in ascending order; DeleteSelected and MoveSelected depend on that order.
std::vector<int> CScriptListBox::SelectedRows() const {
  std::vector<int> rows;
  for (int row = 0; row < count() - 1; ++row) {
    if (item(row)->isSelected()) rows.push_back(row);
  }
  return rows;
}

bool CScriptListBox::CanEdit() const {
  return !m_readOnly && SelectedRows().size() == 1;
}

bool CScriptListBox::CanDelete() const {
  return !m_readOnly && !SelectedRows().empty();
}

// True as soon as one selected row has a neighbour in range that is not selected. With {0,1}
// selected, moving up fails: row 0 has no row above it and row 1's neighbour is selected. Moving
// down with 3 commands succeeds through row 2.
bool CScriptListBox::CanMove(bool up) const {
  if (m_readOnly) return false;
  const std::vector<int> rows = SelectedRows();
  const int last = static_cast<int>(m_commands.size()) - 1;
  for (int row : rows) {
    const int neighbour = up ? row - 1 : row + 1;
    if (neighbour < 0 || neighbour > last) continue;
    if (std::find(rows.begin(), rows.end(), neighbour) == rows.end()) return true;
  }
  return false;
}

Qt::CheckState CScriptListBox::DisabledState() const {
  int disabled = 0;
  const std::vector<int> rows = SelectedRows();
  for (int row : rows) disabled += m_commands[static_cast<std::size_t>(row)].m_disabled ? 1 : 0;
  if (disabled == 0) return Qt::Unchecked;
  return disabled == static_cast<int>(rows.size()) ? Qt::Checked : Qt::PartiallyChecked;
}

// An installed m_editor replaces the dialog; on cancel the command is left as it was.
bool CScriptListBox::RunEditor(CScriptCmd& command) {
  if (m_editor) return m_editor(command, this);
  CScriptCommandDlg dialog(command, m_context, this);
  if (dialog.exec() != QDialog::Accepted) return false;
  command = dialog.Command();
  return true;
}

void CScriptListBox::Changed() {
  emit scriptChanged();
  emit commandsChanged();
}

bool CScriptListBox::InsertCommand(int type) {
  // FindScriptCmdInfo returns null for a type it doesn't know, and that type is refused.
  if (m_readOnly || FindScriptCmdInfo(type) == nullptr) return false;
  CScriptCmd command(type, u"");
  if (!RunEditor(command)) return false;
  int at = currentRow();
  // When the caret is on the end row or on no row, the new command is appended.
  if (at < 0 || at > static_cast<int>(m_commands.size())) at = static_cast<int>(m_commands.size());
  m_commands.insert(m_commands.begin() + at, std::move(command));
  // The caret stays on the row it was on, now after the new command.
  Rebuild({at}, at + 1);
  Changed();
  return true;
}

bool CScriptListBox::EditSelected() {
  if (!CanEdit()) return false;
  const int row = SelectedRows().front();
  // Works on a copy, so a cancelled dialog leaves the stored command untouched.
  CScriptCmd command = m_commands[static_cast<std::size_t>(row)];
  if (!RunEditor(command)) return false;
  m_commands[static_cast<std::size_t>(row)] = std::move(command);
  Rebuild({row}, row);
  Changed();
  return true;
}

bool CScriptListBox::DeleteSelected(bool ask) {
  if (!CanDelete()) return false;
  const std::vector<int> rows = SelectedRows();
  // FormCount picks the message's wording from the number of selected commands.
  if (ask && !AskYesNo(this, ToQString(FormCount(kMsgDeleteCommands,
                                                 static_cast<int64_t>(rows.size()))))) {
    return false;
  }
  // Erasing from the back keeps the lower indices valid: for rows {1,3}, 3 is erased first, then
  // 1.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    m_commands.erase(m_commands.begin() + *it);
  }
  // The caret goes to where the first deleted command was, which now holds the next command or the
  // end row.
  Rebuild({}, rows.front());
  Changed();
  return true;
}

bool CScriptListBox::MoveSelected(bool up) {
  if (!CanMove(up)) return false;
  std::vector<int> rows = SelectedRows();
  // selected follows the selected commands as they are swapped, so that the new selection can be
  // read back afterwards.
  std::vector<bool> selected(m_commands.size(), false);
  for (int row : rows) selected[static_cast<std::size_t>(row)] = true;
  const int last = static_cast<int>(m_commands.size()) - 1;
  auto step = [&](int row) {
    const int other = up ? row - 1 : row + 1;
    if (other < 0 || other > last || selected[static_cast<std::size_t>(other)]) return;
    std::swap(m_commands[static_cast<std::size_t>(row)],
              m_commands[static_cast<std::size_t>(other)]);
    selected[static_cast<std::size_t>(row)] = false;
    selected[static_cast<std::size_t>(other)] = true;
  };
  // Going up in ascending order lets a block move as one. For {2,3}, 2 swaps with 1, then 3 finds
  // 2 free and swaps into it, giving {1,2}. A row at the edge, or blocked by a selected row that
  // could not move, stays put: {0,2} up gives {0,1}.
  if (up) {
    for (int row : rows) step(row);
  } else {
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) step(*it);
  }
  std::vector<int> now;
  for (int row = 0; row <= last; ++row) {
    if (selected[static_cast<std::size_t>(row)]) now.push_back(row);
  }
  // The caret follows the leading edge of the move, which is the top row going up and the bottom
  // row going down.
  Rebuild(now, up ? now.front() : now.back());
  Changed();
  return true;
}

bool CScriptListBox::MoveSelectedTo(int row) {
  if (m_readOnly) return false;
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return false;
  // Clamped so that the command count, the end row, means "to the end".
  row = std::clamp(row, 0, static_cast<int>(m_commands.size()));
  std::vector<CScriptCmd> moving;
  std::vector<CScriptCmd> staying;
  int before = 0;  // staying commands in front of the drop row
  for (int i = 0; i < static_cast<int>(m_commands.size()); ++i) {
    const bool isSelected = std::find(rows.begin(), rows.end(), i) != rows.end();
    (isSelected ? moving : staying).push_back(m_commands[static_cast<std::size_t>(i)]);
    // Example: A B C D with B selected and a drop on row 3; A and C lie in front of row 3, so
    // before is 2 and the result is A C B D.
    if (!isSelected && i < row) ++before;
  }
  staying.insert(staying.begin() + before, moving.begin(), moving.end());
  // A drop inside or next to the selection can leave the order unchanged, for example {1,2}
  // dropped on row 2; in that case no signal is emitted and the call returns false.
  if (staying == m_commands) return false;
  m_commands = std::move(staying);
  std::vector<int> now;
  for (int i = 0; i < static_cast<int>(moving.size()); ++i) now.push_back(before + i);
  Rebuild(now, before);
  Changed();
  return true;
}

bool CScriptListBox::ToggleSelected() {
  if (!CanDelete()) return false;
  const std::vector<int> rows = SelectedRows();
  int disabled = 0;
  for (int row : rows) disabled += m_commands[static_cast<std::size_t>(row)].m_disabled ? 1 : 0;
  // Disables when fewer than half are disabled, otherwise enables: 1 of 3 disabled disables all, 2
  // of 3 enables all, and a tie such as 1 of 2 enables.
  const bool disable = disabled < static_cast<int>(rows.size()) - disabled;
  for (int row : rows) {
    CScriptCmd& command = m_commands[static_cast<std::size_t>(row)];
    // Comments are never disabled.
    command.m_disabled = disable && command.m_type != kCmdComment;
  }
  // Keeps the same selection; currentRow() is read before Rebuild clears the rows.
  Rebuild(rows, currentRow());
  Changed();
  return true;
}

void CScriptListBox::CopySelected() const {
  QStringList lines;
  for (int row : SelectedRows()) {
    lines << ToQString(m_commands[static_cast<std::size_t>(row)].Write().view());
  }
  // Lines are joined with '\n', with no line break after the last one; with nothing selected the
  // clipboard is left as it was.
  if (!lines.isEmpty()) QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

bool CScriptListBox::CutSelected() {
  if (!CanDelete()) return false;
  CopySelected();
  // The clipboard already holds the text, so the delete doesn't ask.
  return DeleteSelected(false);
}

bool CScriptListBox::Paste() {
  if (m_readOnly) return false;
  const QString text = QApplication::clipboard()->text();
  if (text.isEmpty()) return false;
  CScriptCmdArray parsed;
  parsed.Parse(FromQString(text));
  // Clipboard text that parses to no commands inserts nothing.
  if (parsed.empty()) return false;
  int at = currentRow();
  if (at < 0 || at > static_cast<int>(m_commands.size())) at = static_cast<int>(m_commands.size());
  m_commands.insert(m_commands.begin() + at, parsed.Commands().begin(), parsed.Commands().end());
  std::vector<int> pasted;
  for (int i = 0; i < static_cast<int>(parsed.size()); ++i) pasted.push_back(at + i);
  // Pasted commands go in before the caret, as with InsertCommand, and come out selected, with the
  // caret on the first of them.
  Rebuild(pasted, at);
  Changed();
  return true;
}

void CScriptListBox::keyPressEvent(QKeyEvent* event) {
  // Only Ctrl and Shift are compared, so Alt or Meta held with a shortcut does not block it.
  const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
  const int key = event->key();
  if ((mods == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_Insert))) {
    CopySelected();
  } else if ((mods == Qt::ControlModifier && key == Qt::Key_X) ||
             (mods == Qt::ShiftModifier && key == Qt::Key_Delete)) {
    CutSelected();
  } else if ((mods == Qt::ControlModifier && key == Qt::Key_V) ||
             (mods == Qt::ShiftModifier && key == Qt::Key_Insert)) {
    Paste();
  } else if (mods == Qt::NoModifier && key == Qt::Key_Delete) {
    DeleteSelected();
  } else if (mods == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    if (!m_readOnly) EditSelected();
  } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    // Tab key navigation is off and the event is ignored, so the key reaches the parent, which
    // moves the focus.
    event->ignore();  // the dialog moves the focus on
  } else {
    QListWidget::keyPressEvent(event);
  }
}

void CScriptListBox::startDrag(Qt::DropActions actions) {
  // With only the end row selected there is nothing to drag.
  if (SelectedRows().empty()) return;
  QListWidget::startDrag(actions);
}

void CScriptListBox::dropEvent(QDropEvent* event) {
  // Drops from other widgets are refused; only reordering within this list is handled.
  if (event->source() != this) {
    event->ignore();
    return;
  }
  QModelIndex index = indexAt(event->position().toPoint());
  // A drop on empty space below the rows counts as a drop on the end row.
  int row = index.isValid() ? index.row() : count() - 1;
  // Below an item means in front of the next row; below the end row this gives the count, which
  // MoveSelectedTo clamps.
  if (index.isValid() && dropIndicatorPosition() == QAbstractItemView::BelowItem) ++row;
  // IgnoreAction keeps Qt's InternalMove from also removing the dragged items; the rows are
  // rebuilt from m_commands instead.
  event->setDropAction(Qt::IgnoreAction);  // the list moves the commands itself
  event->accept();
  MoveSelectedTo(row);
}

// --- the editor with its buttons ----------------------------------------------------------

CScriptEditor::CScriptEditor(const CScriptEditContext& context, QWidget* parent)
    : QWidget(parent), m_list(new CScriptListBox(context, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* bar = new QHBoxLayout;
  bar->setSpacing(1);
  // Records each button with its command id, so that Button and UpdateButtons can find it; the
  // tool tip comes from that command's prompt.
  auto add = [&](int id, const QIcon& icon, auto action) {
    auto* button = new QToolButton(this);
    button->setIcon(icon);
    button->setToolTip(CommandTip(id));
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, action);
    bar->addWidget(button);
    m_buttons.emplace_back(id, button);
    return button;
  };
  // One insertion button per type from kFirstCmdType to kLastCmdType, with the tip taken from the
  // type's editorCommand.
  for (int type = kFirstCmdType; type <= kLastCmdType; ++type) {
    const ScriptCmdInfo* info = FindScriptCmdInfo(type);
    add(info->editorCommand, ScriptCommandIcon(type),
        [this, type] { m_list->InsertCommand(type); });
  }
  bar->addSpacing(10);
  add(scriptcmd::kEdit, ThemeIcon("document-edit"), [this] { m_list->EditSelected(); });
  add(scriptcmd::kDelete, ThemeIcon("edit-delete"), [this] { m_list->DeleteSelected(); });
  add(scriptcmd::kMoveUp, ArrowIcon(true), [this] { m_list->MoveSelected(true); });
  add(scriptcmd::kMoveDown, ArrowIcon(false), [this] { m_list->MoveSelected(false); });
  QToolButton* toggle =
      add(scriptcmd::kToggle, ThemeIcon("process-stop"), [this] { m_list->ToggleSelected(); });
  // Its checked state mirrors DisabledState, which UpdateButtons sets.
  toggle->setCheckable(true);
  bar->addStretch(1);
  layout->addLayout(bar);
  layout->addWidget(m_list, 1);
  connect(m_list, &CScriptListBox::commandsChanged, this, &CScriptEditor::UpdateButtons);
  UpdateButtons();
}

// Linear search; returns null for an id without a button.
QToolButton* CScriptEditor::Button(int command) const {
  for (const auto& [id, button] : m_buttons) {
    if (id == command) return button;
  }
  return nullptr;
}

void CScriptEditor::SetReadOnly(bool readOnly) {
  m_readOnly = readOnly;
  m_list->SetReadOnly(readOnly);
  UpdateButtons();
}

void CScriptEditor::UpdateButtons() {
  for (const auto& [id, button] : m_buttons) {
    // Insertion buttons take the default case and need only an enabled editor that is not
    // read-only; the other buttons also need the list's Can* check.
    bool enabled = !m_readOnly && isEnabled();
    switch (id) {
      case scriptcmd::kEdit:
        enabled = enabled && m_list->CanEdit();
        break;
      case scriptcmd::kDelete:
      case scriptcmd::kToggle:
        enabled = enabled && m_list->CanDelete();
        break;
      case scriptcmd::kMoveUp:
        enabled = enabled && m_list->CanMove(true);
        break;
      case scriptcmd::kMoveDown:
        enabled = enabled && m_list->CanMove(false);
        break;
      default:
        break;
    }
    button->setEnabled(enabled);
  }
  // Pressed when all selected commands are disabled; a mixed selection
  // shows as neither.
  QToolButton* toggle = Button(scriptcmd::kToggle);
  const Qt::CheckState state = m_list->DisabledState();
  toggle->setChecked(state == Qt::Checked);
  // A mixed selection, which is neither all disabled nor all enabled, gets its own icon, since the
  // unchecked button alone can't show it.
  toggle->setIcon(ThemeIcon(state == Qt::PartiallyChecked ? "edit-clear" : "process-stop"));
}

}  // namespace quillock
