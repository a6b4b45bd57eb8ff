/*
 * Builds the entry editor's AutoFill page, plus the small dialog that names a new setting and
 * picks how it starts. Select copies the chosen setting into m_work, and Load pushes m_work into
 * the widgets. Each user edit goes through OnEdited, which calls Store to write the widgets into
 * m_work and then over the entry's setting at m_index. It then refreshes enabling, looks for the
 * target window and calls the changed callback. m_loading mutes OnEdited while widgets are filled
 * from code. Add, Delete, Move and Rename change the entry's list, rebuild the combo with FillList
 * and select again. A one-second timer keeps the found-window status current.
 */
#include "shell/autofill/autofill_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "autofill/autofill_texts.h"
#include "autofill/script_values.h"
#include "autofill/window_match.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "shell/autofill/alert_prompt.h"
#include "shell/autofill/autofill_controller.h"
#include "shell/autofill/recognize_window_dlg.h"
#include "shell/autofill/script_list.h"
#include "shell/autofill/window_finder_dlg.h"
#include "shell/autofill/window_finder_tool.h"
#include "shell/autofill/window_outline.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/dialog_hooks.h"
#include "shell/help/help_link.h"

namespace quillock {
namespace {

constexpr uint32_t kIdFirstSettings = 20124;  // "Settings"
constexpr uint32_t kIdSettingsN = 20094;      // "Settings %d"
constexpr uint32_t kIdRenameAlert = 20095;
constexpr uint32_t kMsgDeleteSettings = 20096;  // "Do you want to delete these settings?"
constexpr uint32_t kMsgVisible = 20092;
constexpr uint32_t kMsgNotFound = 20093;
constexpr uint32_t kIdCriteria[] = {21405, 21406, 21407, 21408, 21409};
constexpr uint32_t kIdAction = 21410;
constexpr uint32_t kIdSeconds = 21411;
constexpr uint32_t kIdStatus = 21412;
constexpr uint32_t kIdMonitorOff = 21513;  // "Enable AutoFill is switched off: ..."
constexpr uint32_t kIdSettings = 21413;
constexpr uint32_t kIdAdd = 21414;
constexpr uint32_t kIdRename = 21415;
constexpr uint32_t kIdDelete = 21416;
constexpr uint32_t kIdFind = 21417;
constexpr uint32_t kIdControls = 21418;
constexpr uint32_t kIdTest = 21419;
constexpr uint32_t kIdFlash = 21420;
constexpr uint32_t kIdScript = 21422;
constexpr uint32_t kIdUp = 21423;
constexpr uint32_t kIdDown = 21424;
constexpr uint32_t kIdTarget = 21425;
constexpr uint32_t kIdAddCaption = 21426;  // "AutoFill Settings"
constexpr uint32_t kIdName = 21427;
constexpr uint32_t kIdChoices[] = {21428, 21429, 21430};
constexpr uint32_t kIdOk = 20060;
constexpr uint32_t kIdCancel = 20061;
constexpr uint32_t kTipWindow = 20099;
// Interval of the timer that repeats LookForWindow.
constexpr int kRefreshMs = 1000;
// Limits setting names, both in the add dialog's field and as the upper bound of the rename
// prompt.
constexpr int kMaxNameLength = 32;
// Parallel to kIdCriteria: grid row i gets flag kFlags[i]. Load and Store map each flag to its
// pattern field, and any flag not matched earlier is treated as the URL.
constexpr uint32_t kFlags[] = {AF_COMPUTER, AF_TITLE, AF_CLASS, AF_APPLICATION, AF_URL};

// The last choice of "Add...", until the program ends.
int g_lastAddChoice = CAutoFillDlg::kAddWizard;

// The actions for which the script editor is enabled and Store saves the script; for other actions
// the stored script is left as it was.
bool TakesScript(uint32_t action) {
  return action == kAFMessageThenScript || action == kAFStartScript ||
         action == kAFStartScriptAfter;
}

}  // namespace

// --- "AutoFill Settings" --------------------------------------------------------------

CAddAutoFillDlg::CAddAutoFillDlg(const std::u16string& name, bool canCopy, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(LoadQString(kIdAddCaption));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  m_name = new QLineEdit(ToQString(name));
  m_name->setMaxLength(kMaxNameLength);
  auto* label = new QLabel(LoadQString(kIdName));
  label->setBuddy(m_name);
  row->addWidget(label);
  row->addWidget(m_name, 1);
  layout->addLayout(row);
  // The three buttons are indexed by AddChoice, so the order of kIdChoices must follow kAddWizard,
  // kAddCopy, kAddEmpty.
  for (int i = 0; i < 3; ++i) {
    m_choices[i] = new QRadioButton(LoadQString(kIdChoices[i]));
    layout->addWidget(m_choices[i]);
  }
  m_choices[CAutoFillDlg::kAddCopy]->setEnabled(canCopy);
  int choice = g_lastAddChoice;
  // A remembered Copy falls back to the wizard when there is nothing to copy; for example, a last
  // choice of 1 with canCopy false checks button 0.
  if (choice == CAutoFillDlg::kAddCopy && !canCopy) choice = CAutoFillDlg::kAddWizard;
  m_choices[choice]->setChecked(true);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(LoadQString(kIdOk), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(LoadQString(kIdCancel), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // The proposed name starts out selected, so typing replaces it.
  m_name->selectAll();
}

std::u16string CAddAutoFillDlg::Name() const {
  return FromQString(m_name->text().trimmed());
}

// Returns the index of the first checked radio button, which equals its AddChoice value; with none
// checked, it falls back to the wizard.
int CAddAutoFillDlg::Choice() const {
  for (int i = 0; i < 3; ++i) {
    if (m_choices[i]->isChecked()) return i;
  }
  return CAutoFillDlg::kAddWizard;
}

void CAddAutoFillDlg::accept() {
  // An empty or all-space name keeps the dialog open with the name field focused; only an accepted
  // dialog updates the remembered choice.
  if (m_name->text().trimmed().isEmpty()) {
    m_name->setFocus();
    return;
  }
  g_lastAddChoice = Choice();
  QDialog::accept();
}

// --- the page ------------------------------------------------------------------------------

CAutoFillDlg::CAutoFillDlg(platform::Desktop& desktop, CAutoFillController* controller,
                           CMainDoc* doc, CEntry& workingCopy, bool readOnly,
                           std::function<void()> changed, AutoFillWizardRunner wizard,
                           QWidget* parent)
    : QWidget(parent),
      m_desktop(desktop),
      m_controller(controller),
      m_doc(doc),
      m_entry(workingCopy),
      m_readOnly(readOnly),
      m_changed(std::move(changed)),
      m_wizard(std::move(wizard)) {
  // The script editor's context. targetWindow looks the window up on demand, passing false where
  // LookForWindow passes true, and yields kNoWindow while no setting is selected.
  m_context.desktop = &desktop;
  m_context.entry = &workingCopy;
  m_context.doc = doc;
  m_context.targetWindow = [this] {
    return m_work ? FindCurrentWindow(m_desktop, *m_work, m_target, false) : platform::kNoWindow;
  };

  auto* layout = new QVBoxLayout(this);
  // The settings and their commands.
  auto* top = new QHBoxLayout;
  auto* settingsLabel = new QLabel(LoadQString(kIdSettings));
  m_settings = new QComboBox;
  settingsLabel->setBuddy(m_settings);
  top->addWidget(settingsLabel);
  top->addWidget(m_settings, 1);
  m_add = new QPushButton(LoadQString(kIdAdd));
  m_rename = new QPushButton(LoadQString(kIdRename));
  m_delete = new QPushButton(LoadQString(kIdDelete));
  m_up = new QPushButton(LoadQString(kIdUp));
  m_down = new QPushButton(LoadQString(kIdDown));
  // With autoDefault off, a focused button does not become the default, so Enter does not press
  // it.
  for (QPushButton* button : {m_add, m_rename, m_delete, m_up, m_down}) {
    button->setAutoDefault(false);
    top->addWidget(button);
  }
  layout->addLayout(top);

  // The target window.
  auto* target = new QGroupBox(LoadQString(kIdTarget));
  auto* grid = new QGridLayout(target);
  // Each row pairs a check with an edit under one flag. textEdited fires only on typing, not on
  // Load's setText; toggled also fires on setChecked, which m_loading mutes.
  for (int i = 0; i < 5; ++i) {
    auto* check = new QCheckBox(LoadQString(kIdCriteria[i]));
    auto* edit = new QLineEdit;
    grid->addWidget(check, i, 0);
    grid->addWidget(edit, i, 1);
    m_criteria.push_back({kFlags[i], check, edit});
    connect(check, &QCheckBox::toggled, this, &CAutoFillDlg::OnEdited);
    connect(edit, &QLineEdit::textEdited, this, &CAutoFillDlg::OnEdited);
  }
  FinderSettings finderSettings;
  finderSettings.topLevel = true;
  m_finder = new CWindowFinderTool(desktop, finderSettings, kTipWindow);
  m_find = new QPushButton(LoadQString(kIdFind));
  m_controls = new QPushButton(LoadQString(kIdControls));
  m_flash = new QPushButton(LoadQString(kIdFlash));
  auto* side = new QVBoxLayout;
  side->addWidget(m_finder, 0, Qt::AlignHCenter);
  for (QPushButton* button : {m_find, m_controls, m_flash}) {
    button->setAutoDefault(false);
    side->addWidget(button);
  }
  side->addStretch(1);
  // The finder tool and its three buttons span the five criteria rows in column 2; the status and
  // the monitor-off note follow in rows 5 and 6.
  grid->addLayout(side, 0, 2, 5, 1);
  grid->setColumnStretch(1, 1);
  auto* statusRow = new QHBoxLayout;
  statusRow->addWidget(new QLabel(LoadQString(kIdStatus)));
  m_status = new QLabel;
  statusRow->addWidget(m_status, 1);
  grid->addLayout(statusRow, 5, 0, 1, 3);
  // Why a window that is visible is not filled by itself.
  m_monitorOff = new QLabel(LoadQString(kIdMonitorOff));
  m_monitorOff->setWordWrap(true);
  m_monitorOff->setVisible(false);
  grid->addWidget(m_monitorOff, 6, 0, 1, 3);
  layout->addWidget(target);

  // Action and delay.
  auto* actionRow = new QHBoxLayout;
  auto* actionLabel = new QLabel(LoadQString(kIdAction));
  m_action = new QComboBox;
  // A combo index equals the action value: Store writes currentIndex into m_action, and Load
  // selects by the action number.
  for (uint32_t id : kActionNameIds) m_action->addItem(LoadQString(id));
  actionLabel->setBuddy(m_action);
  m_delay = new QComboBox;
  // Each delay item carries its number as data, which Store reads and Load searches with findData.
  for (uint32_t delay : kDelayChoices) m_delay->addItem(QString::number(delay), delay);
  actionRow->addWidget(actionLabel);
  actionRow->addWidget(m_action);
  actionRow->addWidget(m_delay);
  actionRow->addWidget(new QLabel(LoadQString(kIdSeconds)));
  actionRow->addStretch(1);
  layout->addLayout(actionRow);
  // activated fires only on a user choice, not on the setCurrentIndex calls in Load.
  connect(m_action, &QComboBox::activated, this, &CAutoFillDlg::OnEdited);
  connect(m_delay, &QComboBox::activated, this, &CAutoFillDlg::OnEdited);

  // The script.
  layout->addWidget(new QLabel(LoadQString(kIdScript)));
  m_script = new CScriptEditor(m_context);
  layout->addWidget(m_script, 1);
  // Changes made in the script list are stored like any other edit.
  connect(m_script->List(), &CScriptListBox::scriptChanged, this, &CAutoFillDlg::OnEdited);

  auto* bottom = new QHBoxLayout;
  m_test = new QPushButton(LoadQString(kIdTest));
  m_test->setAutoDefault(false);
  QLabel* notes = MakeAutoFillSecurityNotesLink();
  bottom->addWidget(m_test);
  bottom->addStretch(1);
  bottom->addWidget(notes);
  layout->addLayout(bottom);

  // activated fires only on a user pick, so Select's own setCurrentIndex does not call back into
  // it. Nothing is lost on switching, because each edit was already stored.
  connect(m_settings, &QComboBox::activated, this, [this](int index) { Select(index); });
  connect(m_add, &QPushButton::clicked, this, [this] { AddInteractive(); });
  connect(m_rename, &QPushButton::clicked, this, [this] { RenameInteractive(); });
  connect(m_delete, &QPushButton::clicked, this, [this] { DeleteCurrent(); });
  connect(m_up, &QPushButton::clicked, this, [this] { MoveCurrent(true); });
  connect(m_down, &QPushButton::clicked, this, [this] { MoveCurrent(false); });
  connect(m_find, &QPushButton::clicked, this, [this] { OpenFindWindow(); });
  connect(m_controls, &QPushButton::clicked, this, [this] { OpenControls(); });
  connect(m_flash, &QPushButton::clicked, this, [this] {
    // Flash acts only while the target window is currently found.
    if (m_target != platform::kNoWindow) FlashWindow(m_desktop, m_target);
  });
  connect(m_test, &QPushButton::clicked, this, [this] { Test(); });
  // A drop over no window is ignored; otherwise the window's info is refreshed, and only a
  // successful refresh fills the criteria.
  connect(m_finder, &CWindowFinderTool::dragEnded, this, [this](quint64 window) {
    if (window == platform::kNoWindow) return;
    CWindowInfo info(m_desktop, window);
    if (info.Refresh(window)) TakeWindow(info);
  });

  m_timer.setInterval(kRefreshMs);
  connect(&m_timer, &QTimer::timeout, this, &CAutoFillDlg::LookForWindow);
  m_timer.start();

  FillList();
  // Starts on the first setting, or with none selected when the entry has no settings.
  Select(m_entry.GetAutoFill().empty() ? -1 : 0);
}

CAutoFillDlg::~CAutoFillDlg() = default;

QCheckBox* CAutoFillDlg::CriterionCheck(uint32_t flag) const {
  for (const Criterion& c : m_criteria) {
    if (c.flag == flag) return c.check;
  }
  return nullptr;
}

QLineEdit* CAutoFillDlg::CriterionEdit(uint32_t flag) const {
  for (const Criterion& c : m_criteria) {
    if (c.flag == flag) return c.edit;
  }
  return nullptr;
}

// When the list is non-empty, n starts at the count plus one; for example, with two settings n
// starts at 3, and if the name formatted with 3 is taken, 4 is tried, and so on until a free name
// is found.
std::u16string CAutoFillDlg::ProposedName(const CAutoFillDataArray& settings) {
  if (settings.empty()) return LoadString(kIdFirstSettings);
  for (int n = static_cast<int>(settings.size()) + 1;; ++n) {
    std::u16string name = FormPrintf(kIdSettingsN, n);
    if (FindAutoFillByName(settings, name) == nullptr) return name;
  }
}

void CAutoFillDlg::FillList() {
  // Signals are blocked while the combo is rebuilt; the caller selects a row afterwards.
  const QSignalBlocker blocker(m_settings);
  m_settings->clear();
  for (const auto& setting : m_entry.GetAutoFill()) {
    m_settings->addItem(ToQString(setting->GetName().view()));
  }
}

// Clamps an index past the end to the last setting; with no settings, count - 1 is -1, meaning
// none. m_work is a copy, so edits reach the entry only through Store. The target is cleared so
// the lookup starts afresh for this setting.
void CAutoFillDlg::Select(int index) {
  const int count = static_cast<int>(m_entry.GetAutoFill().size());
  if (index >= count) index = count - 1;
  m_index = index;
  m_target = platform::kNoWindow;
  if (index >= 0) {
    m_work = std::make_unique<CAutoFillData>();
    m_work->CopyFrom(*m_entry.GetAutoFill()[static_cast<std::size_t>(index)]);
  } else {
    m_work.reset();
  }
  {
    const QSignalBlocker blocker(m_settings);
    m_settings->setCurrentIndex(index);
  }
  Load();
}

void CAutoFillDlg::Load() {
  // While m_loading is set, the toggled signals raised by setChecked reach OnEdited but return at
  // once, so half-loaded values are never stored.
  m_loading = true;
  for (const Criterion& c : m_criteria) {
    SecureString pattern;
    if (m_work) {
      switch (c.flag) {
        case AF_COMPUTER:
          pattern = m_work->GetComputer();
          break;
        case AF_TITLE:
          pattern = m_work->GetTitle();
          break;
        case AF_CLASS:
          pattern = m_work->GetClass();
          break;
        case AF_APPLICATION:
          pattern = m_work->GetApplication();
          break;
        default:
          pattern = m_work->GetUrl();
          break;
      }
    }
    // A check shows its flag's bit in m_flags; with no setting, all checks are cleared and all
    // edits emptied.
    c.check->setChecked(m_work && (m_work->m_flags & c.flag) != 0);
    c.edit->setText(ToQString(pattern.view()));
  }
  const uint32_t action = m_work ? m_work->m_action : 0;
  // An action number beyond the list of names shows as index 0.
  m_action->setCurrentIndex(action < kActionNameIds.size() ? static_cast<int>(action) : 0);
  // With no setting, the default delay is shown.
  const uint32_t delay = m_work ? m_work->m_delay : CAutoFillData::kDefaultDelay;
  int delayIndex = m_delay->findData(delay);
  if (delayIndex < 0) {
    // A delay the list does not offer, read from a file, is kept as it is.
    m_delay->addItem(QString::number(delay), delay);
    delayIndex = m_delay->count() - 1;
  }
  m_delay->setCurrentIndex(delayIndex);
  // The script is shown in display form, built with the entry's script objects; Store converts it
  // back with SetScriptFromDisplay.
  m_script->List()->Load(m_work ? m_work->GetScriptForDisplay(ScriptObjectsOf(m_entry), true).view()
                                : std::u16string_view());
  m_loading = false;
  // These run after m_loading is cleared, so enabling and the status reflect the values just
  // loaded.
  ShowControlsState();
  UpdateStates();
  LookForWindow();
}

void CAutoFillDlg::Store() {
  // Writes the widgets into m_work and then copies m_work over the entry's setting at m_index, so
  // the entry tracks the page after every edit. Patterns of unchecked criteria are stored too.
  if (!m_work || m_index < 0) return;
  uint32_t flags = 0;
  for (const Criterion& c : m_criteria) {
    if (c.check->isChecked()) flags |= c.flag;
    const std::u16string text = FromQString(c.edit->text());
    switch (c.flag) {
      case AF_COMPUTER:
        m_work->SetComputer(text);
        break;
      case AF_TITLE:
        m_work->SetTitle(text);
        break;
      case AF_CLASS:
        m_work->SetClass(text);
        break;
      case AF_APPLICATION:
        m_work->SetApplication(text);
        break;
      default:
        m_work->SetUrl(text);
        break;
    }
  }
  m_work->m_flags = flags;
  // currentIndex is -1 only while the combo is empty; then the stored action is kept.
  if (m_action->currentIndex() >= 0)
    m_work->m_action = static_cast<uint32_t>(m_action->currentIndex());
  m_work->m_delay = m_delay->currentData().toUInt();
  // The script is saved only for actions that take one, checked with the action just stored.
  if (TakesScript(m_work->m_action)) {
    const SecureString display = m_script->List()->Save();
    m_work->SetScriptFromDisplay(display.view(), ScriptObjectsOf(m_entry));
  }
  m_entry.GetAutoFill()[static_cast<std::size_t>(m_index)]->CopyFrom(*m_work);
}

void CAutoFillDlg::OnEdited() {
  // Ignored while loading from code and on a read-only page. Store runs first, so the enabling,
  // the lookup and the changed callback all see the new values.
  if (m_loading || m_readOnly) return;
  Store();
  UpdateStates();
  LookForWindow();
  if (m_changed) m_changed();
}

void CAutoFillDlg::UpdateStates() {
  const bool has = m_work != nullptr;
  const bool edit = has && !m_readOnly;
  m_add->setEnabled(!m_readOnly);
  m_rename->setEnabled(edit);
  m_delete->setEnabled(edit);
  m_up->setEnabled(edit && m_index > 0);
  // For example, with 3 settings and m_index 2, Up is enabled but Down is not, because 2 + 1 < 3
  // fails.
  m_down->setEnabled(edit && m_index + 1 < static_cast<int>(m_entry.GetAutoFill().size()));
  m_settings->setEnabled(has);
  for (const Criterion& c : m_criteria) {
    c.check->setEnabled(edit);
    c.edit->setEnabled(has);
    c.edit->setReadOnly(m_readOnly);
  }
  // The address is read from Internet Explorer's main window only.
  const bool url = edit && CriterionCheck(AF_CLASS)->isChecked() &&
                   CriterionEdit(AF_CLASS)->text() == QStringLiteral("IEFrame");
  // Outside that case the URL row is disabled, but its stored pattern and flag are kept.
  CriterionCheck(AF_URL)->setEnabled(url);
  CriterionEdit(AF_URL)->setEnabled(url);
  // An empty action combo (-1) is treated as action 0.
  const uint32_t action = static_cast<uint32_t>(std::max(0, m_action->currentIndex()));
  m_action->setEnabled(edit);
  // The delay applies only to kAFStartScriptAfter.
  m_delay->setEnabled(edit && action == kAFStartScriptAfter);
  m_script->setEnabled(has && TakesScript(action));
  m_script->SetReadOnly(m_readOnly);
  m_finder->setEnabled(edit);
  m_find->setEnabled(edit);
  m_controls->setEnabled(edit);
  m_flash->setEnabled(m_target != platform::kNoWindow);
  // Test needs a selected setting and a controller; a read-only page may still test.
  m_test->setEnabled(has && m_controller != nullptr);
}

void CAutoFillDlg::ShowControlsState() {
  // Bold while the setting checks controls.
  QFont font = m_controls->font();
  font.setBold(m_work && !m_work->m_controls.empty());
  m_controls->setFont(font);
}

void CAutoFillDlg::LookForWindow() {
  // During a finder drag no lookup runs and the target reads as not found; otherwise the previous
  // target is passed back in with the setting.
  if (!m_work || m_finder->IsDragging()) {
    m_target = platform::kNoWindow;
  } else {
    m_target = FindCurrentWindow(m_desktop, *m_work, m_target, true);
  }
  // With no setting selected, the status is blank.
  m_status->setText(m_work
                        ? LoadQString(m_target != platform::kNoWindow ? kMsgVisible : kMsgNotFound)
                        : QString());
  m_flash->setEnabled(m_target != platform::kNoWindow);
  // The note is shown only when a controller exists and reports AutoFill as disabled.
  m_monitorOff->setVisible(m_controller != nullptr && !m_controller->IsAutoFillEnabled());
}

void CAutoFillDlg::TakeWindow(CWindowInfo& window) {
  // Application and URL are fetched before they are read. Title, class, application and URL each
  // take the window's text and are checked only when that text is non-empty; the computer name is
  // filled in but its check is left as it was. m_loading mutes the per-widget signals, so the
  // single OnEdited at the end stores the whole set once.
  if (!m_work || m_readOnly) return;
  window.FetchApplication();
  window.FetchUrl();
  m_loading = true;
  auto take = [this](uint32_t flag, const std::u16string& text) {
    CriterionEdit(flag)->setText(ToQString(text));
    CriterionCheck(flag)->setChecked(!text.empty());
  };
  take(AF_TITLE, window.GetTitle());
  take(AF_CLASS, window.GetClassName());
  take(AF_APPLICATION, window.GetApplication());
  take(AF_URL, window.GetUrl());
  CriterionEdit(AF_COMPUTER)->setText(ToQString(m_desktop.ComputerName()));
  m_loading = false;
  OnEdited();
}

bool CAutoFillDlg::OpenFindWindow() {
  if (!m_work || m_readOnly) return false;
  CWindowFinderDlg dialog(m_desktop, this);
  // Returns true only when the dialog was accepted with a window chosen; that window is then taken
  // into the criteria.
  if (dialog.exec() != QDialog::Accepted || dialog.Chosen() == nullptr) return false;
  CWindowInfo chosen = *dialog.Chosen();
  TakeWindow(chosen);
  return true;
}

bool CAutoFillDlg::OpenControls() {
  if (!m_work || m_readOnly) return false;
  // The dialog gets m_work by reference; on accept, OnEdited stores it into the entry. The bold
  // state is refreshed either way.
  CRecognizeWindowDlg dialog(m_desktop, *m_work, this);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (accepted) OnEdited();
  ShowControlsState();
  return accepted;
}

bool CAutoFillDlg::Test() {
  if (!m_work || m_controller == nullptr) return false;
  // Pending widget values are stored first, except on a read-only page. This lookup reports
  // problems through message boxes, and the found window's info must refresh before the controller
  // runs the setting against the working copy.
  if (!m_readOnly) Store();
  const WindowHandle target =
      FindCurrentWindow(m_desktop, *m_work, m_target, true,
                        [this](const std::u16string& text) { MessageBox(this, text); });
  if (target == platform::kNoWindow) return false;
  CWindowInfo info(m_desktop, target);
  if (!info.Refresh(target)) return false;
  m_controller->TestRun(*m_work, info, m_entry);
  return true;
}

bool CAutoFillDlg::Add(const std::u16string& name, int choice) {
  if (m_readOnly) return false;
  // Uses the document's key object when there is a document, else the entry's.
  CCryptObject* key = m_doc ? &m_doc->GetKeyObject() : m_entry.GetKeyObject();
  auto setting = std::make_unique<CAutoFillData>(key);
  // Copy with no current setting, and Empty, both leave the new setting blank. Wizard aborts the
  // add, leaving the list unchanged, when no runner exists or the wizard does not finish.
  if (choice == kAddCopy && m_work) {
    setting->CopyFrom(*m_work);
  } else if (choice == kAddWizard) {
    if (!m_wizard || !m_wizard(*setting, m_entry, this)) return false;
  }
  // The given name replaces any name the copy or the wizard set.
  setting->SetName(name);
  m_entry.GetAutoFill().push_back(std::move(setting));
  FillList();
  Select(static_cast<int>(m_entry.GetAutoFill().size()) - 1);
  if (m_changed) m_changed();
  return true;
}

bool CAutoFillDlg::AddInteractive() {
  if (m_readOnly) return false;
  // Copy is offered only while a setting is selected.
  CAddAutoFillDlg dialog(ProposedName(m_entry.GetAutoFill()), m_work != nullptr, this);
  if (dialog.exec() != QDialog::Accepted) return false;
  return Add(dialog.Name(), dialog.Choice());
}

bool CAutoFillDlg::Rename(const std::u16string& name) {
  if (!m_work || m_readOnly || name.empty()) return false;
  // Both m_work and the entry's setting are renamed; otherwise the next Store would copy the old
  // name back over the entry. The row is reselected with signals blocked.
  m_work->SetName(name);
  m_entry.GetAutoFill()[static_cast<std::size_t>(m_index)]->SetName(name);
  FillList();
  {
    const QSignalBlocker blocker(m_settings);
    m_settings->setCurrentIndex(m_index);
  }
  if (m_changed) m_changed();
  return true;
}

bool CAutoFillDlg::RenameInteractive() {
  if (!m_work || m_readOnly) return false;
  std::u16string name = m_work->GetName().ToU16String();
  // name is passed in as the initial text and receives the answer, with 1 and kMaxNameLength as
  // the length bounds.
  if (!AskTextAlert(this, kIdRenameAlert, name, 1, kMaxNameLength)) return false;
  return Rename(name);
}

// After erasing, the same index selects the following setting; deleting the last of several
// selects index 0, and an emptied list selects none. For example, deleting index 2 of 3 leaves 2
// settings and selects 0. ask=false skips the confirmation.
bool CAutoFillDlg::DeleteCurrent(bool ask) {
  if (!m_work || m_readOnly) return false;
  if (ask && !AskYesNo(this, LoadQString(kMsgDeleteSettings))) return false;
  auto& settings = m_entry.GetAutoFill();
  const int index = m_index;
  settings.erase(settings.begin() + index);
  FillList();
  Select(index < static_cast<int>(settings.size()) ? index : (settings.empty() ? -1 : 0));
  if (m_changed) m_changed();
  return true;
}

bool CAutoFillDlg::MoveCurrent(bool up) {
  if (!m_work || m_readOnly) return false;
  auto& settings = m_entry.GetAutoFill();
  const int other = up ? m_index - 1 : m_index + 1;
  // Moving past either end returns false; for example, Up at index 0 gives other = -1.
  if (other < 0 || other >= static_cast<int>(settings.size())) return false;
  // Swaps the owned pointers; the list is then rebuilt and the selection follows the moved
  // setting.
  std::swap(settings[static_cast<std::size_t>(m_index)], settings[static_cast<std::size_t>(other)]);
  FillList();
  Select(other);
  if (m_changed) m_changed();
  return true;
}

}  // namespace quillock
