/*
 * Edits one script command in a dialog whose widgets depend on the command's type. The constructor
 * builds those widgets from the command's first and second values, and Command() reads the same
 * widgets back into a new CScriptCmd, so both switches must handle the same types and touch only
 * the pointers made for that type. m_lastText names the text widget into which the special-keys
 * and Fields menus insert. The context supplies the desktop, a callback for the target window, the
 * document and the entry; any of them may be absent, and the finder, the reference list, the entry
 * tree or the Fields menu then stay empty or disabled.
 */
#include "shell/autofill/script_command_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "autofill/control_ident.h"
#include "autofill/script_handler.h"
#include "framework/format.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "shell/autofill/desktop_look.h"
#include "shell/autofill/window_finder_tool.h"
#include "shell/common/images.h"
#include "shell/common/qt_text.h"

namespace quillock {
namespace {

// Titles are consecutive by command type; the constructor adds the type's offset from
// kFirstCmdType to this id.
constexpr uint32_t kIdFirstTitle = 21455;  // "Script Command - SendKeys", ... by type
constexpr uint32_t kIdDisable = 21464;
constexpr uint32_t kIdKeys = 21465;
constexpr uint32_t kIdSpecialKeys = 21466;
constexpr uint32_t kIdFields = 21467;
constexpr uint32_t kIdTime = 21468;
constexpr uint32_t kIdTimeNote = 21469;
constexpr uint32_t kIdText = 21470;
constexpr uint32_t kIdCloseAfter = 21471;
constexpr uint32_t kIdSeconds = 21472;
constexpr uint32_t kIdEditField = 21473;
constexpr uint32_t kIdButton = 21474;
constexpr uint32_t kIdComment = 21475;
constexpr uint32_t kIdSelectEntry = 21476;
constexpr uint32_t kIdSelectUpTo = 21477;
constexpr uint32_t kIdCharacterFrom = 21478;
constexpr uint32_t kIdScript = 21479;
constexpr uint32_t kIdType = 21480;
constexpr uint32_t kIdOk = 20060;
constexpr uint32_t kIdCancel = 20061;
constexpr uint32_t kTipControl = 20090;  // "Drag this tool to a control in the target window"

// Upper bound, in milliseconds, of a Sleep command's spin box.
constexpr int kMaxSleepMs = 60000;
constexpr int kSecondsChoices[] = {3, 5, 10, 20, 30};
// Shown when a message box has no positive auto-close time; kProposedPick is the character count
// used when the stored one is out of range.
constexpr int kProposedSeconds = 5;
constexpr int kProposedPick = 2;
// The types a sub script may have: the two stored ones and the one that runs here.
const char16_t* const kScriptTypes[] = {u"sh", u"vbs", u"bat"};
const char* const kSpecialKeys[] = {"{TAB}",  "{ENTER}",  "{SHIFT}",       "{CTRL}",   "{ALT}",
                                    "{ESC}",  "{PAGEUP}", "{PAGEDOWN}",    "{INSERT}", "{DELETE}",
                                    "{HOME}", "{END}",    "{CAPSLOCK_OFF}"};

// The data objects a script can name: single-line texts, URLs, memos and references.
bool OfferedInFields(const CDataObject& object) {
  // Any other kind of data object is left out of the Fields menu.
  switch (object.GetKind()) {
    case kKindText:
    case kKindPassword:
    case kKindURL:
    case kKindMemo:
    case kKindReference:
      return true;
    default:
      return false;
  }
}

// The buddy lets the label's mnemonic move focus to its widget.
QLabel* Label(uint32_t id, QWidget* buddy) {
  auto* label = new QLabel(LoadQString(id));
  label->setBuddy(buddy);
  return label;
}

}  // namespace

CScriptCommandDlg::CScriptCommandDlg(const CScriptCmd& command, const CScriptEditContext& context,
                                     QWidget* parent)
    : QDialog(parent),
      m_context(context),
      m_original(command),
      m_type(command.m_type),
      m_quoted(command.m_quoted) {
  // Example: a type two past kFirstCmdType takes the title id kIdFirstTitle + 2.
  setWindowTitle(LoadQString(kIdFirstTitle + static_cast<uint32_t>(m_type - kFirstCmdType)));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  const QString first = ToQString(command.m_first.view());
  const QString second = ToQString(command.m_second.view());

  switch (m_type) {
    case kCmdSendKeys: {
      m_text = new QLineEdit(first);
      form->addRow(Label(kIdKeys, m_text), m_text);
      auto* row = new QHBoxLayout;
      auto* special = new QPushButton(LoadQString(kIdSpecialKeys));
      auto* menu = new QMenu(special);
      for (const char* key : kSpecialKeys) {
        const QString name = QString::fromLatin1(key);
        // Each action captures its own key name and inserts it at the cursor of m_lastText.
        menu->addAction(name, this, [this, name] { InsertText(name); });
      }
      special->setMenu(menu);
      row->addWidget(special);
      AddFieldsButton(row);
      row->addStretch(1);
      layout->addLayout(row);
      m_lastText = m_text;
      break;
    }
    case kCmdSleep: {
      m_number = new QSpinBox;
      m_number->setRange(0, kMaxSleepMs);
      // The stored value is clamped into the spin box's range: -5 shows 0 and 90000 shows 60000.
      m_number->setValue(static_cast<int>(std::min<int64_t>(
          std::max<int64_t>(ScriptNumber(command.m_first.view()), 0), kMaxSleepMs)));
      auto* row = new QHBoxLayout;
      row->addWidget(m_number);
      row->addWidget(new QLabel(LoadQString(kIdTimeNote)));
      row->addStretch(1);
      form->addRow(Label(kIdTime, m_number), row);
      break;
    }
    case kCmdMsgBox: {
      m_longText =
          new QPlainTextEdit(ToQString(EscapesToLineBreaks(command.m_first.view()).view()));
      form->addRow(Label(kIdText, m_longText), m_longText);
      auto* row = new QHBoxLayout;
      m_autoClose = new QCheckBox(LoadQString(kIdCloseAfter));
      m_choice = new QComboBox;
      for (int seconds : kSecondsChoices) m_choice->addItem(QString::number(seconds));
      const int64_t stored = ScriptNumber(command.m_second.view());
      // A stored time of 0 or less means no auto-close: the box is unchecked and 5 is proposed.
      m_autoClose->setChecked(stored > 0);
      const QString shown = QString::number(stored > 0 ? stored : kProposedSeconds);
      // A stored time missing from the choices, such as 7, is appended so that it can be shown and
      // kept.
      if (m_choice->findText(shown) < 0) m_choice->addItem(shown);
      m_choice->setCurrentText(shown);
      row->addWidget(m_autoClose);
      row->addWidget(m_choice);
      row->addWidget(new QLabel(LoadQString(kIdSeconds)));
      AddFieldsButton(row);
      row->addStretch(1);
      layout->addLayout(row);
      m_lastText = m_longText;
      break;
    }
    case kCmdEnterText:
    case kCmdClickButton: {
      const bool edit = m_type == kCmdEnterText;
      m_reference = new QComboBox;
      m_reference->setEditable(true);
      FillReferences();
      // A label reference is shown in double quotes so that Command() recognises it again and
      // strips them.
      m_reference->setCurrentText(m_quoted ? QStringLiteral("\"") + first + QStringLiteral("\"")
                                           : first);
      const platform::WindowHandle target =
          context.targetWindow ? context.targetWindow() : platform::kNoWindow;
      FinderSettings settings;
      settings.parent = target;
      settings.kindMask = edit ? kKindEdit : kKindButton;
      auto* row = new QHBoxLayout;
      row->addWidget(m_reference, 1);
      // Without a desktop there is no finder tool, and the reference can only be typed.
      if (context.desktop != nullptr) {
        m_finder = new CWindowFinderTool(*context.desktop, settings, kTipControl);
        m_finder->setEnabled(target != platform::kNoWindow);
        connect(m_finder, &CWindowFinderTool::dragEnded, this, [this, edit](quint64 window) {
          if (window == platform::kNoWindow) return;
          // The reference of the control dropped on, as the list writes it.
          for (const WalkedControl& control :
               WalkControls(*m_context.desktop, m_finder->Settings().parent)) {
            if (control.window != window) continue;
            CCtlIdent ident;
            ident.Identify(*m_context.desktop, window, edit ? kKindEdit : kKindButton);
            if (auto reference = ident.FormatReference(true, control.occurrence)) {
              m_reference->setCurrentText(ToQString(*reference));
            }
          }
        });
        row->addWidget(m_finder);
      }
      form->addRow(Label(edit ? kIdEditField : kIdButton, m_reference), row);
      if (edit) {
        m_text = new QLineEdit(second);
        form->addRow(Label(kIdText, m_text), m_text);
        auto* fields = new QHBoxLayout;
        AddFieldsButton(fields);
        fields->addStretch(1);
        layout->addLayout(fields);
        m_lastText = m_text;
      }
      break;
    }
    case kCmdComment:
      m_text = new QLineEdit(first);
      form->addRow(Label(kIdComment, m_text), m_text);
      break;
    case kCmdSelectEntry: {
      m_entries = new QTreeWidget;
      m_entries->setHeaderHidden(true);
      const int32_t storedId = static_cast<int32_t>(ScriptNumber(command.m_second.view()));
      // The tree is built recursively by a std::function that captures itself by reference, so it
      // can call itself for each folder.
      if (context.doc != nullptr && context.doc->GetRoot() != nullptr) {
        std::function<void(CEntry*, QTreeWidgetItem*)> add = [&](CEntry* node,
                                                                 QTreeWidgetItem* under) {
          for (CEntry* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
            auto* item = under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(m_entries);
            item->setText(0, ToQString(child->GetName(true).view()));
            item->setIcon(0, BuiltInImage(child->GetImageIndex(true)));
            // The entry's id goes in UserRole and its " | "-joined path in UserRole + 1; Command()
            // reads both back.
            item->setData(0, Qt::UserRole, child->GetId());
            item->setData(0, Qt::UserRole + 1, ToQString(child->GetPath(u" | ").view()));
            if (child->IsFolder()) {
              // Folders cannot be selected, so only an entry can be picked.
              item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
            } else if ((storedId != 0 && child->GetId() == storedId) ||
                       (storedId == 0 && item->data(0, Qt::UserRole + 1).toString() == first)) {
              m_entries->setCurrentItem(item);
            }
            add(child, item);
          }
        };
        add(context.doc->GetRoot(), nullptr);
      }
      m_entries->expandAll();
      form->addRow(Label(kIdSelectEntry, m_entries));
      form->addRow(m_entries);
      break;
    }
    case kCmdSelectChar: {
      m_number = new QSpinBox;
      // A stored count of 0, less, or above kMaxSelectChars is replaced by kProposedPick.
      m_number->setRange(1, kMaxSelectChars);
      const int64_t count = ScriptNumber(command.m_second.view());
      m_number->setValue(count <= 0 || count > kMaxSelectChars ? kProposedPick
                                                               : static_cast<int>(count));
      m_text = new QLineEdit(first);
      auto* row = new QHBoxLayout;
      row->addWidget(Label(kIdSelectUpTo, m_number));
      row->addWidget(m_number);
      row->addWidget(Label(kIdCharacterFrom, m_text));
      row->addWidget(m_text, 1);
      layout->addLayout(row);
      auto* fields = new QHBoxLayout;
      AddFieldsButton(fields);
      fields->addStretch(1);
      layout->addLayout(fields);
      m_lastText = m_text;
      break;
    }
    case kCmdSubScript: {
      m_longText =
          new QPlainTextEdit(ToQString(EscapesToLineBreaks(command.m_first.view()).view()));
      form->addRow(Label(kIdScript, m_longText), m_longText);
      m_choice = new QComboBox;
      for (const char16_t* type : kScriptTypes) m_choice->addItem(ToQString(type));
      // A stored type is kept as it is, also one this system cannot run.
      if (!second.isEmpty() && m_choice->findText(second) < 0) m_choice->addItem(second);
      // With no stored type the first choice stays selected.
      if (!second.isEmpty()) m_choice->setCurrentText(second);
      auto* row = new QHBoxLayout;
      row->addWidget(Label(kIdType, m_choice));
      row->addWidget(m_choice);
      AddFieldsButton(row);
      row->addStretch(1);
      layout->addLayout(row);
      m_lastText = m_longText;
      break;
    }
    default:
      break;
  }

  m_disable = new QCheckBox(LoadQString(kIdDisable));
  m_disable->setChecked(command.m_disabled);
  layout->addWidget(m_disable);
  // Command() never marks a comment disabled, so the box is only shown, never used.
  if (m_type == kCmdComment) m_disable->setEnabled(false);  // comments are written without it
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(LoadQString(kIdOk), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(LoadQString(kIdCancel), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Multi-line text and the entry tree get a taller dialog than the layout's own height.
  resize(460, m_longText || m_entries ? 320 : sizeHint().height());
}

QStringList CScriptCommandDlg::FieldNames() const {
  QStringList names;
  // Without an entry the list is empty and AddFieldsButton disables the button.
  if (m_context.entry == nullptr) return names;
  for (const auto& object : m_context.entry->GetDataObjects()) {
    if (OfferedInFields(*object)) names << ToQString(object->GetLabel().view());
  }
  return names;
}

void CScriptCommandDlg::AddFieldsButton(QBoxLayout* layout) {
  auto* fields = new QPushButton(LoadQString(kIdFields));
  auto* menu = new QMenu(fields);
  for (const QString& name : FieldNames()) {
    menu->addAction(name, this,
                    [this, name] { InsertText(QStringLiteral("{") + name + QStringLiteral("}")); });
  }
  fields->setMenu(menu);
  // A button whose menu would be empty is disabled rather than left to open nothing.
  fields->setEnabled(!menu->isEmpty());
  layout->addWidget(fields);
}

void CScriptCommandDlg::InsertText(const QString& text) {
  // Types that made no text field leave m_lastText null, and nothing is inserted.
  if (auto* line = qobject_cast<QLineEdit*>(m_lastText)) {
    line->insert(text);
    line->setFocus();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_lastText)) {
    plain->insertPlainText(text);
    plain->setFocus();
  }
}

void CScriptCommandDlg::FillReferences() {
  // Without a desktop or a target the combo box stays empty but remains editable.
  if (m_context.desktop == nullptr || !m_context.targetWindow) return;
  const platform::WindowHandle target = m_context.targetWindow();
  if (target == platform::kNoWindow) return;
  std::vector<std::u16string> references;
  // LookAtControls keeps trying until the other program has answered.
  LookAtControls(*m_context.desktop, [&] {
    ListControlReferences(*m_context.desktop, target,
                          m_type == kCmdEnterText ? kKindEdit : kKindButton, &references, nullptr);
  });
  for (const std::u16string& reference : references) m_reference->addItem(ToQString(reference));
}

CScriptCmd CScriptCommandDlg::Command() const {
  CScriptCmd command;
  command.m_type = m_type;
  // A comment is never written disabled, whatever the box holds.
  command.m_disabled = m_disable->isChecked() && m_type != kCmdComment;
  auto set = [](SecureString& target, const QString& text) {
    target = SecureString(FromQString(text));
  };
  switch (m_type) {
    case kCmdSendKeys:
    case kCmdComment:
      set(command.m_first, m_text->text());
      break;
    case kCmdSleep:
      set(command.m_first, QString::number(m_number->value()));
      break;
    case kCmdMsgBox:
      // Line breaks become escapes again; the second value is "0" without auto-close, which the
      // constructor reads back as unchecked.
      command.m_first = LineBreaksToEscapes(FromQString(m_longText->toPlainText()));
      set(command.m_second,
          m_autoClose->isChecked() ? m_choice->currentText() : QStringLiteral("0"));
      break;
    case kCmdEnterText:
    case kCmdClickButton: {
      QString reference = m_reference->currentText().trimmed();
      // A reference in double quotes is a label: kept without them.
      command.m_quoted = reference.size() >= 2 && reference.startsWith(QLatin1Char('"')) &&
                         reference.endsWith(QLatin1Char('"'));
      if (command.m_quoted) reference = reference.mid(1, reference.size() - 2);
      set(command.m_first, reference);
      if (m_type == kCmdEnterText) set(command.m_second, m_text->text());
      break;
    }
    case kCmdSelectEntry:
      // Without a choice the command keeps what it named.
      command.m_first = m_original.m_first;
      command.m_second = m_original.m_second;
      command.m_quoted = m_original.m_quoted;
      // A current item need not be selected, so isSelected is checked before the original values
      // are replaced.
      if (QTreeWidgetItem* item = m_entries->currentItem(); item && item->isSelected()) {
        command.m_quoted = false;
        set(command.m_first, item->data(0, Qt::UserRole + 1).toString());
        set(command.m_second, QString::number(item->data(0, Qt::UserRole).toInt()));
      }
      break;
    case kCmdSelectChar:
      set(command.m_first, m_text->text());
      set(command.m_second, QString::number(m_number->value()));
      break;
    case kCmdSubScript:
      command.m_first = LineBreaksToEscapes(FromQString(m_longText->toPlainText()));
      set(command.m_second, m_choice->currentText());
      break;
    default:
      break;
  }
  return command;
}

}  // namespace quillock
