/*
 * Lists the desktop's windows by title and class and lets the user pick one, either from the list
 * or by dragging the finder tool onto it; the computer, application and URL of the current row are
 * shown below the list. Each row stores its window handle in Qt::UserRole, and that handle ties
 * the row back to m_windows. Refresh reloads the list and keeps the current window selected if it
 * is still there. accept copies the chosen window's info into m_chosen only when the current row
 * matches a window in m_windows; otherwise it shows a message and the dialog stays open.
 */
#include "shell/autofill/window_finder_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/autofill/window_finder_tool.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"

namespace quillock {
namespace {

constexpr uint32_t kIdTitle = 21442;     // "Find Window"
constexpr uint32_t kIdColumns = 21443;   // "Title\tClass"
constexpr uint32_t kIdComputer = 21444;  // "Computer:"
constexpr uint32_t kIdApplication = 21445;
constexpr uint32_t kIdUrl = 21446;
constexpr uint32_t kIdRefresh = 21447;
constexpr uint32_t kIdOk = 20060;
constexpr uint32_t kIdCancel = 20061;
constexpr uint32_t kMsgNoWindow = 20100;      // "No window found."
constexpr uint32_t kMsgSelectWindow = 20101;  // "Please select a window."
constexpr uint32_t kTipWindow = 20099;        // "Drag this tool to the target window."

// Plain text keeps window titles and URLs from being read as rich text; selection lets the user
// copy them.
QLabel* ValueLabel() {
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

CWindowFinderDlg::CWindowFinderDlg(platform::Desktop& desktop, QWidget* parent)
    : QDialog(parent), m_desktop(desktop), m_windows(desktop) {
  setWindowTitle(LoadQString(kIdTitle));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  m_list = new QTreeWidget;
  m_list->setRootIsDecorated(false);
  // The column headers come from one string, split at its tabs.
  m_list->setHeaderLabels(LoadQString(kIdColumns).split(QLatin1Char('\t')));
  m_list->header()->setStretchLastSection(true);
  m_list->setColumnWidth(0, 300);
  top->addWidget(m_list, 1);
  auto* side = new QVBoxLayout;
  FinderSettings settings;
  settings.topLevel = true;
  m_finder = new CWindowFinderTool(desktop, settings, kTipWindow);
  side->addWidget(m_finder);
  auto* refresh = new QPushButton(LoadQString(kIdRefresh));
  side->addWidget(refresh);
  side->addStretch(1);
  top->addLayout(side);
  layout->addLayout(top, 1);
  auto* form = new QFormLayout;
  m_computer = ValueLabel();
  m_application = ValueLabel();
  m_url = ValueLabel();
  form->addRow(LoadQString(kIdComputer), m_computer);
  form->addRow(LoadQString(kIdApplication), m_application);
  form->addRow(LoadQString(kIdUrl), m_url);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(LoadQString(kIdOk), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(LoadQString(kIdCancel), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  connect(refresh, &QPushButton::clicked, this, &CWindowFinderDlg::Refresh);
  connect(m_list, &QTreeWidget::currentItemChanged, this, &CWindowFinderDlg::ShowDetails);
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CWindowFinderDlg::accept);
  // After a drag, the window under the tool becomes the current row if it is listed; otherwise the
  // selection stays as it was.
  connect(m_finder, &CWindowFinderTool::dragEnded, this,
          [this](quint64 window) { SelectWindow(window); });
  resize(600, 400);
  // Filling the list here means the dialog opens already populated.
  Refresh();
}

CWindowFinderDlg::~CWindowFinderDlg() = default;

void CWindowFinderDlg::Refresh() {
  // The handle is read before clear(), because clear() deletes the items.
  QTreeWidgetItem* current = m_list->currentItem();
  const WindowHandle selected =
      current ? current->data(0, Qt::UserRole).value<quint64>() : platform::kNoWindow;
  m_windows.RefreshWindowList();
  m_windows.FetchDetails();
  m_list->clear();
  for (std::size_t i = 0; i < m_windows.size(); ++i) {
    const CWindowInfo& info = m_windows[i];
    auto* item =
        new QTreeWidgetItem(m_list, {ToQString(info.GetTitle()), ToQString(info.GetClassName())});
    item->setData(0, Qt::UserRole, QVariant::fromValue<quint64>(info.GetWindow()));
  }
  // Restores the earlier window if it is still listed; the explicit ShowDetails then updates the
  // labels even when no row was made current.
  SelectWindow(selected);
  ShowDetails();
}

void CWindowFinderDlg::SelectWindow(WindowHandle window) {
  for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (item->data(0, Qt::UserRole).value<quint64>() == window) {
      m_list->setCurrentItem(item);
      return;
    }
  }
}

// With no current row, or a handle that m_windows doesn't know, all three labels are cleared; the
// computer name is the desktop's, the same for every window.
void CWindowFinderDlg::ShowDetails() {
  QTreeWidgetItem* current = m_list->currentItem();
  const CWindowInfo* info =
      current ? m_windows.Find(current->data(0, Qt::UserRole).value<quint64>()).first : nullptr;
  m_computer->setText(info ? ToQString(m_desktop.ComputerName()) : QString());
  m_application->setText(info ? ToQString(info->GetApplication()) : QString());
  m_url->setText(info ? ToQString(info->GetUrl()) : QString());
}

// Double-clicking a row also ends up here.
void CWindowFinderDlg::accept() {
  QTreeWidgetItem* current = m_list->currentItem();
  const CWindowInfo* info =
      current ? m_windows.Find(current->data(0, Qt::UserRole).value<quint64>()).first : nullptr;
  if (info == nullptr) {
    // The message tells an empty list apart from a list where no row is chosen.
    MessageBox(this, m_list->topLevelItemCount() == 0 ? kMsgNoWindow : kMsgSelectWindow);
    return;
  }
  // A copy, so the choice survives any later change to m_windows.
  m_chosen = std::make_unique<CWindowInfo>(*info);
  QDialog::accept();
}

}  // namespace quillock
