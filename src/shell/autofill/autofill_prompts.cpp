/*
 * Provides the modal prompts shown while AutoFill works on a target window: a start confirmation,
 * a choice among several matching entries, a script message with an optional countdown, and a
 * character picker. It also provides a dialog that waits for an external process. The four prompts
 * derive from CAutoFillPromptDlg, whose exec places the dialog over the target and may hide the
 * main window. For a short time afterwards it places the dialog again if the target moves, until
 * the user moves the dialog. done and the destructor show the main window again, and the hide
 * choice is saved in the settings store.
 */
#include "shell/autofill/autofill_prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/format.h"
#include "framework/settings.h"
#include "model/entry.h"
#include "model/temp_files.h"
#include "shell/app/settings.h"
#include "shell/autofill/desktop_geometry.h"
#include "shell/common/images.h"
#include "shell/common/qt_text.h"

namespace quillock {
namespace {

// The first seconds after a prompt is shown it follows its target.
constexpr int kFollowIntervalMs = 250;
// 12 ticks of 250 ms: the dialog follows its target for three seconds.
constexpr int kFollowTicks = 12;
constexpr uint32_t kIdOk = 20060;
constexpr uint32_t kIdCancel = 20061;
constexpr uint32_t kIdMessageCaption = 20218;   // "Quillock - Message"
constexpr uint32_t kIdMessageNote = 20219;      // "Press Cancel to abort\nthe AutoFill script."
constexpr uint32_t kIdAutoFillCaption = 21431;  // "Auto Fill"
constexpr uint32_t kIdFoundWindow = 21432;
constexpr uint32_t kIdStartNote = 21433;
constexpr uint32_t kIdHideMain = 21434;
constexpr uint32_t kIdGotoEntry = 21435;
constexpr uint32_t kIdFoundForMany = 21436;
constexpr uint32_t kIdSelectNote = 21437;
constexpr uint32_t kIdOkCountDown = 21438;  // "OK (%1)"
constexpr uint32_t kIdSelectCharCaption = 21439;
constexpr uint32_t kIdSelectCharNote = 21440;
constexpr uint32_t kIdAbort = 21441;
constexpr uint32_t kIdWaiting = 21512;  // "Waiting for external process"
// Section and key of the saved hide-main-window choice.
constexpr char16_t kSettings[] = u"Settings";
constexpr char16_t kHideWndOnAutoFill[] = u"HideWndOnAutoFill";
constexpr int kPollMs = 200;

// Plain text keeps entry names and script messages from being read as rich text.
QLabel* TextLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

// The entry's path; an entry that is not in the tree (the editor's working
// copy, tested from the AutoFill page) shows its name.
QString EntryPath(const CEntry& entry) {
  if (entry.GetParent() == nullptr) return ToQString(entry.GetName().view());
  return ToQString(entry.GetPath(u" | ").view());
}

QIcon EntryIcon(const CEntry& entry) {
  // An entry outside the tree that is not a folder shows its symbol's image; other entries use
  // their image index.
  if (entry.GetParent() == nullptr && !entry.IsFolder())
    return BuiltInImage(image::kFirstSymbol + entry.GetSymbol());
  return BuiltInImage(entry.GetImageIndex(true));
}

// "&Goto Entry", "OK", "Cancel" in this order.
struct PromptButtons {
  QPushButton* gotoEntry;
  QPushButton* ok;
  QPushButton* cancel;
};
// Only Cancel is wired here; each caller connects Goto Entry and OK itself.
PromptButtons AddPromptButtons(QDialog* dialog, QBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  PromptButtons buttons{new QPushButton(LoadQString(kIdGotoEntry)),
                        new QPushButton(LoadQString(kIdOk)),
                        new QPushButton(LoadQString(kIdCancel))};
  for (QPushButton* button : {buttons.gotoEntry, buttons.ok, buttons.cancel})
    row->addWidget(button);
  buttons.ok->setDefault(true);
  QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  layout->addLayout(row);
  return buttons;
}

}  // namespace

// --- the base ----------------------------------------------------------------------

CAutoFillPromptDlg::CAutoFillPromptDlg(platform::Desktop& desktop, platform::WindowHandle target,
                                       QWidget* mainWindow, QWidget* parent)
    : QDialog(parent), m_desktop(desktop), m_target(target), m_mainWindow(mainWindow) {
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // Recorded once, at construction: the hide check is shown, and hiding acts, only if the main
  // window was then visible and not minimized.
  m_mainWasShown = mainWindow && mainWindow->isVisible() && !mainWindow->isMinimized();
  m_follow.setInterval(kFollowIntervalMs);
  connect(&m_follow, &QTimer::timeout, this, &CAutoFillPromptDlg::FollowTarget);
}

CAutoFillPromptDlg::~CAutoFillPromptDlg() {
  // Shows the main window again if the dialog is destroyed without passing through done.
  SetMainHidden(false);
}

QCheckBox* CAutoFillPromptDlg::MakeHideMainCheck() {
  m_hideMain = new QCheckBox(LoadQString(kIdHideMain), this);
  m_hideMain->setVisible(m_mainWasShown);
  // Starts from the saved value, 0 when absent; each toggle saves the new value and hides or shows
  // the main window at once.
  m_hideMain->setChecked(settings::Store().GetInt(kSettings, kHideWndOnAutoFill, 0) != 0);
  connect(m_hideMain, &QCheckBox::toggled, this, [this](bool on) {
    settings::Store().WriteInt(kSettings, kHideWndOnAutoFill, on ? 1 : 0);
    SetMainHidden(on);
  });
  return m_hideMain;
}

void CAutoFillPromptDlg::SetMainHidden(bool hidden) {
  // m_hidMain makes repeated calls do nothing, so a second HideWindow cannot overwrite the saved
  // geometry.
  if (!m_mainWindow || !m_mainWasShown) return;
  if (hidden && !m_hidMain) {
    m_mainGeometry = HideWindow(m_mainWindow);
    m_hidMain = true;
  } else if (!hidden && m_hidMain) {
    ShowWindowAgain(m_mainWindow, m_mainGeometry);
    m_hidMain = false;
  }
}

int CAutoFillPromptDlg::exec() {
  // The main window is hidden before the dialog is placed. m_placedFor holds the target's rect,
  // and m_placedAt is cleared so the first tick records where the window manager put the dialog.
  if (m_hideMain && m_hideMain->isChecked()) SetMainHidden(true);
  PlaceOverTarget(this, m_desktop, m_target);
  m_placedFor = TargetRect(m_desktop, m_target);
  m_placedAt.reset();
  m_followTicks = 0;
  m_follow.start();
  raise();
  activateWindow();
  return QDialog::exec();
}

void CAutoFillPromptDlg::FollowTarget() {
  // The timer stops after the twelfth tick, or earlier once the dialog is found away from where it
  // was placed.
  if (++m_followTicks >= kFollowTicks) m_follow.stop();
  // Where the window manager put it (the first look), then whether the
  // user moved it since.
  if (!m_placedAt) m_placedAt = pos();
  if (pos() != *m_placedAt) {
    m_follow.stop();
    return;
  }
  const std::optional<QRect> rect = TargetRect(m_desktop, m_target);
  // A target with no rect, or an unchanged rect, leaves the dialog where it is; after placing it
  // again, m_placedAt is cleared so the next tick records the new position.
  if (!rect || rect == m_placedFor) return;
  PlaceOverTarget(this, m_desktop, m_target);
  m_placedFor = rect;
  m_placedAt.reset();
}

void CAutoFillPromptDlg::done(int result) {
  // accept and reject both end in done, so the timer stops and the main window returns whichever
  // button closes the dialog.
  m_follow.stop();
  SetMainHidden(false);
  QDialog::done(result);
}

// --- confirmation -------------------------------------------------------------------

CStartAutoFillDlg::CStartAutoFillDlg(platform::Desktop& desktop, const CWindowInfo& target,
                                     CEntry& entry, QWidget* mainWindow,
                                     std::function<void()> gotoEntry, QWidget* parent)
    : CAutoFillPromptDlg(desktop, target.GetWindow(), mainWindow, parent) {
  setWindowTitle(LoadQString(kIdAutoFillCaption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TextLabel(LoadQString(kIdFoundWindow)));
  auto* entryRow = new QHBoxLayout;
  auto* icon = new QLabel;
  icon->setPixmap(EntryIcon(entry).pixmap(16, 16));
  entryRow->addWidget(icon);
  QLabel* path = TextLabel(EntryPath(entry));
  QFont bold = path->font();
  bold.setBold(true);
  path->setFont(bold);
  entryRow->addWidget(path, 1);
  layout->addLayout(entryRow);
  layout->addWidget(TextLabel(LoadQString(kIdStartNote)));
  layout->addWidget(MakeHideMainCheck());
  const PromptButtons buttons = AddPromptButtons(this, layout);
  m_goto = buttons.gotoEntry;
  // Goto Entry is disabled when no callback was given; otherwise it runs the callback and then
  // closes with reject.
  m_goto->setEnabled(static_cast<bool>(gotoEntry));
  connect(m_goto, &QPushButton::clicked, this, [this, gotoEntry] {
    if (gotoEntry) gotoEntry();
    reject();
  });
  connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
}

// --- choice -----------------------------------------------------------------------------

QString CSelectAutoFillDlg::RowText(const CAutoFillCandidate& candidate) {
  QString text = EntryPath(*candidate.entry);
  // The setting's name is added only when the entry has more than one setting, giving the path
  // followed by the name in parentheses.
  if (candidate.entry->GetAutoFill().size() > 1) {
    text +=
        QStringLiteral(" (") + ToQString(candidate.setting->GetName().view()) + QStringLiteral(")");
  }
  return text;
}

CSelectAutoFillDlg::CSelectAutoFillDlg(platform::Desktop& desktop, const CWindowInfo& target,
                                       std::span<const CAutoFillCandidate> candidates,
                                       QWidget* mainWindow,
                                       std::function<void(const CAutoFillCandidate&)> gotoEntry,
                                       QWidget* parent)
    : CAutoFillPromptDlg(desktop, target.GetWindow(), mainWindow, parent) {
  setWindowTitle(LoadQString(kIdAutoFillCaption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TextLabel(LoadQString(kIdFoundForMany)));
  m_list = new QListWidget;
  for (const CAutoFillCandidate& candidate : candidates) {
    new QListWidgetItem(EntryIcon(*candidate.entry), RowText(candidate), m_list);
  }
  layout->addWidget(m_list, 1);
  layout->addWidget(TextLabel(LoadQString(kIdSelectNote)));
  layout->addWidget(MakeHideMainCheck());
  const PromptButtons buttons = AddPromptButtons(this, layout);
  // A span does not own its elements, so the Goto lambda keeps its own copy, indexed by list row.
  std::vector<CAutoFillCandidate> rows(candidates.begin(), candidates.end());
  connect(buttons.gotoEntry, &QPushButton::clicked, this, [this, rows, gotoEntry] {
    const int row = m_list->currentRow();
    // With no current row, Goto Entry only beeps.
    if (row < 0) {
      QApplication::beep();
      return;
    }
    if (gotoEntry) gotoEntry(rows[static_cast<std::size_t>(row)]);
    reject();
  });
  auto choose = [this] {
    // OK and double-click both need a current row that is also selected; its index becomes
    // m_choice.
    if (m_list->currentRow() < 0 || !m_list->currentItem()->isSelected()) {
      QApplication::beep();
      return;
    }
    m_choice = m_list->currentRow();
    accept();
  };
  connect(buttons.ok, &QPushButton::clicked, this, choose);
  connect(m_list, &QListWidget::itemDoubleClicked, this, choose);
  resize(460, 320);
}

// --- script message ------------------------------------------------------------------------

CScriptMessageDlg::CScriptMessageDlg(platform::Desktop& desktop, const CWindowInfo& target,
                                     const QString& text, int closeAfterSeconds,
                                     QWidget* mainWindow, QWidget* parent)
    : CAutoFillPromptDlg(desktop, target.GetWindow(), mainWindow, parent),
      m_left(closeAfterSeconds) {
  setWindowTitle(LoadQString(kIdMessageCaption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TextLabel(text + QStringLiteral("\n\n") + LoadQString(kIdMessageNote)));
  layout->addWidget(MakeHideMainCheck());
  auto* buttons = new QDialogButtonBox;
  m_ok = buttons->addButton(LoadQString(kIdOk), QDialogButtonBox::AcceptRole);
  buttons->addButton(LoadQString(kIdCancel), QDialogButtonBox::RejectRole);
  m_ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // With closeAfterSeconds of 0 or less there is no countdown. For example, 3 shows the OK label
  // for 3, then for 2 and 1 on the next ticks, and accepts on the third tick.
  if (m_left > 0) {
    m_ok->setText(ToQString(FormText(kIdOkCountDown, "%d", m_left)));
    m_countDown.setInterval(1000);
    connect(&m_countDown, &QTimer::timeout, this, &CScriptMessageDlg::Tick);
    m_countDown.start();
  }
}

void CScriptMessageDlg::Tick() {
  // Decrements first, so the dialog accepts on the tick that reaches 0.
  if (--m_left <= 0) {
    m_countDown.stop();
    accept();
    return;
  }
  m_ok->setText(ToQString(FormText(kIdOkCountDown, "%d", m_left)));
}

// --- character picker ---------------------------------------------------------------------

CSelectCharDlg::CSelectCharDlg(platform::Desktop& desktop, const CWindowInfo& target,
                               std::u16string_view text, int count, QWidget* mainWindow,
                               QWidget* parent)
    : CAutoFillPromptDlg(desktop, target.GetWindow(), mainWindow, parent),
      m_text(text.substr(0, std::min<std::size_t>(text.size(), kMaxSelectChars))),
      m_count(count) {
  setWindowTitle(LoadQString(kIdSelectCharCaption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TextLabel(LoadQString(kIdSelectCharNote)));
  auto* grid = new QGridLayout;
  // Buttons show a bullet rather than the character and are numbered from 1; buttons past the end
  // of the text are hidden, while their number labels stay visible.
  for (int position = 1; position <= kMaxSelectChars; ++position) {
    auto* button = new QPushButton(QString(QChar(0x2022)));
    button->setAutoDefault(false);
    button->setFixedWidth(32);
    button->setVisible(position <= static_cast<int>(m_text.size()));
    connect(button, &QPushButton::clicked, this, [this, position] { Press(position); });
    auto* number = new QLabel(QString::number(position));
    number->setAlignment(Qt::AlignCenter);
    number->setVisible(true);
    grid->addWidget(button, 0, position - 1);
    grid->addWidget(number, 1, position - 1);
    m_buttons.push_back(button);
  }
  layout->addLayout(grid);
  m_pickedCount = new QLabel;
  layout->addWidget(m_pickedCount);
  layout->addWidget(MakeHideMainCheck());
  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(LoadQString(kIdOk), QDialogButtonBox::AcceptRole);
  buttons->addButton(LoadQString(kIdCancel), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

QPushButton* CSelectCharDlg::CharButton(int position) const {
  // Positions outside 1 to kMaxSelectChars give null.
  if (position < 1 || position > kMaxSelectChars) return nullptr;
  return m_buttons[static_cast<std::size_t>(position - 1)];
}

void CSelectCharDlg::Press(int position) {
  // Positions past the text are ignored. The label shows one bullet per pick, and with m_count > 0
  // the dialog accepts once that many characters are picked; for example, with count 2 the second
  // press accepts.
  if (position < 1 || position > static_cast<int>(m_text.size())) return;
  m_picked.push_back(m_text[static_cast<std::size_t>(position - 1)]);
  m_pickedCount->setText(QString(static_cast<qsizetype>(m_picked.size()), QChar(0x2022)));
  if (m_count > 0 && static_cast<int>(m_picked.size()) >= m_count) accept();
}

void CSelectCharDlg::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Digit keys press positions 1 to 9, and 0 stands for 10; other keys go to the base class.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    Press(key == Qt::Key_0 ? 10 : key - Qt::Key_0);
    return;
  }
  CAutoFillPromptDlg::keyPressEvent(event);
}

// --- waiting ----------------------------------------------------------------------------------

CWaitProcessDlg::CWaitProcessDlg(IExternalProcess& process, QWidget* parent)
    : QDialog(parent), m_process(process) {
  setWindowTitle(AppTitle());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TextLabel(LoadQString(kIdWaiting)));
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(LoadQString(kIdAbort), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  m_poll.setInterval(kPollMs);
  connect(&m_poll, &QTimer::timeout, this, [this] {
    if (m_process.HasEnded()) accept();
  });
}

bool CWaitProcessDlg::Wait() {
  // Returns true at once if the process has already ended. Otherwise the dialog polls every 200 ms
  // and accepts when the process ends; Abort rejects it and gives false.
  if (m_process.HasEnded()) return true;
  m_poll.start();
  return exec() == QDialog::Accepted;
}

}  // namespace quillock
