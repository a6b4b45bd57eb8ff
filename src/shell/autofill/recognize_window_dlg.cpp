/*
 * Shows the target window's controls as rows and lets the user edit the text each row is checked
 * for. Rows come from the setting's control checks; Refresh, run by the one-second timer and by
 * the Refresh button, finds the target, points the finder tool at it, reads the controls again
 * into m_rows and rebuilds the list. Selecting a row fills the check widgets from it, and every
 * edit is written back into that row at once by StoreCheckText. The setting itself changes only in
 * accept, so Cancel leaves it as it was. m_filling stops the check box's handler from acting while
 * OnRowChanged sets the widgets.
 */
#include "shell/autofill/recognize_window_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "autofill/control_ident.h"
#include "autofill/window_match.h"
#include "shell/autofill/desktop_look.h"
#include "shell/autofill/window_finder_tool.h"
#include "shell/autofill/window_outline.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"

namespace quillock {
namespace {

constexpr uint32_t kIdTitle = 21448;    // "Recognize Window"
constexpr uint32_t kIdColumns = 21449;  // "Type\tID\tCheck for text"
constexpr uint32_t kIdCheck = 21450;    // "Check for text:"
constexpr uint32_t kIdUse = 21451;
constexpr uint32_t kIdFlash = 21420;
constexpr uint32_t kIdReset = 21453;
constexpr uint32_t kIdRefresh = 21447;
constexpr uint32_t kIdOk = 20060;
constexpr uint32_t kIdCancel = 20061;
constexpr uint32_t kMsgVisible = 20092;   // "Window is visible."
constexpr uint32_t kMsgNotFound = 20093;  // "Window not found."
constexpr uint32_t kTipControl = 20090;
// Largest number of characters read from a control by "&Use".
constexpr std::size_t kTextBuffer = 256;
constexpr int kRefreshMs = 1000;

}  // namespace

CRecognizeWindowDlg::CRecognizeWindowDlg(platform::Desktop& desktop, CAutoFillData& setting,
                                         QWidget* parent)
    : QDialog(parent),
      m_desktop(desktop),
      m_setting(setting),
      m_rows(ControlsListFromChecks(setting.m_controls)) {
  setWindowTitle(LoadQString(kIdTitle));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  m_list = new QTreeWidget;
  m_list->setRootIsDecorated(false);
  m_list->setHeaderLabels(LoadQString(kIdColumns).split(QLatin1Char('\t')));
  m_list->setColumnWidth(0, 220);
  m_list->setColumnWidth(1, 90);
  top->addWidget(m_list, 1);
  auto* side = new QVBoxLayout;
  FinderSettings settings;
  // Built with default settings; each Refresh replaces them with the found target as parent.
  m_finder = new CWindowFinderTool(desktop, settings, kTipControl);
  side->addWidget(m_finder);
  auto* refresh = new QPushButton(LoadQString(kIdRefresh));
  m_flash = new QPushButton(LoadQString(kIdFlash));
  auto* reset = new QPushButton(LoadQString(kIdReset));
  side->addWidget(refresh);
  side->addWidget(m_flash);
  side->addWidget(reset);
  side->addStretch(1);
  top->addLayout(side);
  layout->addLayout(top, 1);
  auto* checkRow = new QHBoxLayout;
  m_check = new QCheckBox(LoadQString(kIdCheck));
  m_checkText = new QLineEdit;
  m_use = new QPushButton(LoadQString(kIdUse));
  checkRow->addWidget(m_check);
  checkRow->addWidget(m_checkText, 1);
  checkRow->addWidget(m_use);
  layout->addLayout(checkRow);
  m_status = new QLabel;
  layout->addWidget(m_status);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(LoadQString(kIdOk), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(LoadQString(kIdCancel), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  connect(refresh, &QPushButton::clicked, this, [this] { Refresh(true); });
  connect(reset, &QPushButton::clicked, this, [this] { ResetChecks(); });
  connect(m_use, &QPushButton::clicked, this, &CRecognizeWindowDlg::UseCurrentText);
  connect(m_flash, &QPushButton::clicked, this, [this] {
    // Flashing needs a control that currently exists; grey rows have none.
    if (CCLItem* row = Current(); row && row->m_window != platform::kNoWindow)
      FlashWindow(m_desktop, row->m_window);
  });
  connect(m_list, &QTreeWidget::currentItemChanged, this, &CRecognizeWindowDlg::OnRowChanged);
  connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
    // Without this guard, OnRowChanged's setChecked would clear the text and store an empty check
    // into the row.
    if (m_filling) return;
    m_checkText->setEnabled(on);
    if (!on) m_checkText->clear();
    StoreCheckText();
  });
  connect(m_checkText, &QLineEdit::textEdited, this, &CRecognizeWindowDlg::StoreCheckText);
  // Dropping the finder on a control selects that control's row; if several rows hold the same
  // window, the last of them stays current.
  connect(m_finder, &CWindowFinderTool::dragEnded, this, [this](quint64 window) {
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
      if (m_rows[i]->m_window == window) SelectRow(static_cast<int>(i));
    }
  });
  m_timer.setInterval(kRefreshMs);
  connect(&m_timer, &QTimer::timeout, this, [this] { Refresh(false); });
  m_timer.start();
  resize(560, 420);
  // The first look runs at once instead of after the first timer tick; OnRowChanged then sets the
  // widgets for the empty selection.
  Refresh(false);
  OnRowChanged();
}

void CRecognizeWindowDlg::Refresh(bool complain) {
  // No refresh during a drag, so the finder's parent window and the list are not replaced under
  // the user's pointer.
  if (m_finder->IsDragging()) return;
  m_target = FindCurrentWindow(
      m_desktop, m_setting, m_target, false,
      complain ? std::function<void(const std::u16string&)>(
                     [this](const std::u16string& text) { MessageBox(this, text); })
               : nullptr);
  m_status->setText(LoadQString(m_target != platform::kNoWindow ? kMsgVisible : kMsgNotFound));
  FinderSettings settings;
  settings.parent = m_target;
  m_finder->SetSettings(settings);
  m_finder->setEnabled(m_target != platform::kNoWindow);
  LookAtControls(m_desktop, [this] { RefreshControlsList(m_desktop, m_target, m_rows); });
  ShowRows();
}

void CRecognizeWindowDlg::ShowRows() {
  // The selection is kept by index, since the items are all made anew.
  const int current = m_list->currentIndex().row();
  // The blocker stops clear() from emitting currentItemChanged with stale rows, so OnRowChanged is
  // called explicitly at the end instead.
  const QSignalBlocker blocker(m_list);
  m_list->clear();
  for (const auto& row : m_rows) {
    // Each row is formatted as tab-separated text whose parts fill the three columns named by the
    // header.
    const QStringList columns = ToQString(FormatControlsListRow(*row)).split(QLatin1Char('\t'));
    auto* item = new QTreeWidgetItem(m_list, columns);
    if (row->m_window == platform::kNoWindow) {
      for (int c = 0; c < columns.size(); ++c) item->setForeground(c, QBrush(Qt::gray));
    }
  }
  // If the list became shorter than the remembered index, nothing stays selected.
  if (current >= 0 && current < m_list->topLevelItemCount())
    m_list->setCurrentItem(m_list->topLevelItem(current));
  OnRowChanged();
}

CCLItem* CRecognizeWindowDlg::Current() const {
  const int row = m_list->currentIndex().row();
  // Item index and m_rows index match because ShowRows adds one item per row in m_rows order.
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return nullptr;
  return m_rows[static_cast<std::size_t>(row)].get();
}

void CRecognizeWindowDlg::SelectRow(int row) {
  if (row >= 0 && row < m_list->topLevelItemCount())
    m_list->setCurrentItem(m_list->topLevelItem(row));
}

void CRecognizeWindowDlg::OnRowChanged() {
  CCLItem* row = Current();
  m_filling = true;
  m_check->setEnabled(row != nullptr);
  m_check->setChecked(row && !row->m_checkText.empty());
  // While the user is typing in the text field, the timer's rebuild leaves that field alone so the
  // typing is not overwritten.
  if (!m_checkText->hasFocus() || row == nullptr)
    m_checkText->setText(row ? ToQString(row->m_checkText.view()) : QString());
  m_checkText->setEnabled(row && !row->m_checkText.empty());
  m_use->setEnabled(row && row->m_window != platform::kNoWindow);
  m_flash->setEnabled(row && row->m_window != platform::kNoWindow);
  m_filling = false;
}

void CRecognizeWindowDlg::StoreCheckText() {
  CCLItem* row = Current();
  if (row == nullptr) return;
  // Unchecking stores an empty text, which OnRowChanged reads as the row having no check.
  row->m_checkText =
      m_check->isChecked() ? SecureString(FromQString(m_checkText->text())) : SecureString();
  const QStringList columns = ToQString(FormatControlsListRow(*row)).split(QLatin1Char('\t'));
  // Only the "Check for text" column is updated in place, which keeps the selection and focus that
  // a full rebuild would disturb.
  if (QTreeWidgetItem* item = m_list->currentItem(); item && columns.size() == 3)
    item->setText(2, columns[2]);
}

void CRecognizeWindowDlg::UseCurrentText() {
  CCLItem* row = Current();
  if (row == nullptr || row->m_window == platform::kNoWindow) return;
  std::u16string text;
  // Reads at most kTextBuffer characters from the control.
  ReadControlText(m_desktop, row->m_window, text, kTextBuffer);
  m_check->setChecked(true);
  m_checkText->setEnabled(true);
  m_checkText->setText(ToQString(text));
  // setText does not emit textEdited, so the new text is stored explicitly.
  StoreCheckText();
}

void CRecognizeWindowDlg::ResetChecks(bool ask) {
  // With ask false the checks are cleared without confirmation.
  if (ask && !AskYesNo(this, LoadQString(kMsgResetControlChecks))) return;
  ResetControlChecks(m_rows);
  // The controls are read again after the reset so the rows show what the window holds now.
  LookAtControls(m_desktop, [this] { RefreshControlsList(m_desktop, m_target, m_rows); });
  ShowRows();
}

void CRecognizeWindowDlg::accept() {
  // The only place where the edited rows reach the setting.
  StoreControlsList(m_rows, m_setting);
  QDialog::accept();
}

}  // namespace quillock
