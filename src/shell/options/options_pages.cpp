/*
 * Builds the Options pages for display, file handling (all files and the current file), security
 * and system, plus the backup destination list that both file pages use. Each page constructor
 * lays out its controls and binds them by control id to fields of the shared COptionsData through
 * m_set; the base Load and Store then move values between controls and those fields. The file
 * pages keep their backup list outside those bindings: they copy the targets in on the first Load
 * and copy them back on Store only when the page was loaded. A target is held as text, parsed with
 * CBackupTarget::Parse for display and produced by the destination dialog's Format.
 */
#include "shell/options/options_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/language.h"
#include "interchange/backup_writer.h"
#include "shell/binding/dx_types.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/options/options_texts.h"
#include "shell/sync/backup_dlg.h"

namespace quillock {
namespace {

using namespace options_texts;

// Adds count items whose texts are the string ids firstItem, firstItem+1 and so on, so item i
// shows string firstItem+i; with kMinimizeItems and 3, an index binding stores 0, 1 or 2. The box
// gets the id its binding names.
QComboBox* ComboOf(uint32_t firstItem, int count, int id) {
  auto* box = new QComboBox;
  for (int i = 0; i < count; ++i) box->addItem(LoadQString(firstItem + static_cast<uint32_t>(i)));
  SetControlId(box, id);
  return box;
}

QCheckBox* CheckOf(uint32_t text, int id) {
  auto* box = new QCheckBox(LoadQString(text));
  SetControlId(box, id);
  return box;
}

// An editable box of 10 ... 60 that takes other numbers typed.
QComboBox* NumberCombo(int id) {
  auto* box = new QComboBox;
  box->setEditable(true);
  // Six preset items, 10 to 60; the security page binds these boxes by their text
  // (kDXCtlComboText), not by index.
  for (int n = 10; n <= 60; n += 10) box->addItem(QString::number(n));
  box->setMaximumWidth(80);
  SetControlId(box, id);
  return box;
}

// Ties the label to its control through setBuddy, so a mnemonic in the label's text moves focus to
// the control.
QLabel* Buddy(uint32_t text, QWidget* control) {
  auto* label = new QLabel(LoadQString(text));
  label->setBuddy(control);
  return label;
}

// A word-wrapped explanation shown above a page's controls.
QLabel* Note(uint32_t text) {
  auto* label = new QLabel(LoadQString(text));
  label->setWordWrap(true);
  return label;
}

}  // namespace

// --- Display ---------------------------------------------------------------------------

COptionsDisplayPage::COptionsDisplayPage(COptionsData& data, QWidget* parent)
    : COptionsPage(data, parent) {
  // The bindings below point into m_data.app, the sheet's working copy, so nothing reaches the
  // running options before OK.
  CAppOptions& o = m_data.app;
  auto* onTop = CheckOf(kAlwaysOnTop, kIdAlwaysOnTop);
  auto* minimize = ComboOf(kMinimizeItems, 3, kIdMinimize);
  auto* close = ComboOf(kCloseItems, 2, kIdClose);
  auto* font = ComboOf(kFontSizeItems, 3, kIdFontSize);
  // These factors are set as item data in the same order as the three size texts; the font binding
  // stores item data, so choosing the second item writes 130 to fontFactor rather than index 1.
  const int factors[] = {100, 130, 150};
  for (int i = 0; i < 3; ++i) font->setItemData(i, factors[i]);
  auto* tips = ComboOf(kTipItems, 3, kIdTips);
  auto* grid = new QGridLayout;
  grid->addWidget(Buddy(kWhenMinimizing, minimize), 0, 0);
  grid->addWidget(minimize, 0, 1);
  grid->addWidget(Buddy(kWhenClosing, close), 1, 0);
  grid->addWidget(close, 1, 1);
  grid->addWidget(Buddy(kFontSize, font), 2, 0);
  grid->addWidget(font, 2, 1);
  grid->addWidget(Buddy(kShowTips, tips), 3, 0);
  grid->addWidget(tips, 3, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(onTop);
  layout->addLayout(grid);
  layout->addStretch();

  // Check boxes and index boxes exchange ints: alwaysOnTop gets 0 or 1, the minimize box 0 to 2,
  // the close box 0 or 1.
  m_set.Bind(DXCode(kDXInt, kDXCtlCheckBox), kIdAlwaysOnTop, &o.alwaysOnTop);
  m_set.Bind(DXCode(kDXInt, kDXCtlComboIndex), kIdMinimize, &o.minimizeType);
  m_set.Bind(DXCode(kDXInt, kDXCtlComboIndex), kIdClose, &o.closeType);
  m_set.Bind(DXCode(kDXInt, kDXCtlComboData), kIdFontSize, &o.fontFactor);
  m_set.Bind(DXCode(kDXInt, kDXCtlComboIndex), kIdTips, &o.tipOfTheDay);
}

// --- backup destinations ------------------------------------------------------------------

CBackupTargetList::CBackupTargetList(bool oneFile, const QString& computerName, QWidget* parent)
    : QWidget(parent), m_oneFile(oneFile), m_computerName(computerName) {
  // A one-file list has four columns (path, computer, copies, read-only), the all-files list
  // three; the path column takes the spare width.
  m_list = new QTreeWidget;
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  QStringList columns{LoadQString(kColumnPath)};
  if (oneFile) columns << LoadQString(kColumnComputer);
  columns << LoadQString(kColumnCopies) << LoadQString(kColumnReadOnly);
  m_list->setHeaderLabels(columns);
  m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  m_list->header()->setStretchLastSection(false);
  SetControlId(m_list, kIdList);
  m_add = new QPushButton(LoadQString(kAdd));
  m_edit = new QPushButton(LoadQString(kEdit));
  m_remove = new QPushButton(LoadQString(kRemove));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_add);
  buttons->addWidget(m_edit);
  buttons->addWidget(m_remove);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(LoadQString(kWriteBackupTo)));
  layout->addWidget(m_list);
  layout->addLayout(buttons);
  // A double click edits only while Edit is enabled, so it obeys read-only mode and needs a
  // selected row, like the button.
  connect(m_add, &QPushButton::clicked, this, [this] { AddOrEdit(false); });
  connect(m_edit, &QPushButton::clicked, this, [this] { AddOrEdit(true); });
  connect(m_remove, &QPushButton::clicked, this, [this] { RemoveSelected(); });
  connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (m_edit->isEnabled()) AddOrEdit(true);
  });
  // The default editor opens the destination dialog on a new target for Add (empty text) or on the
  // parsed text for Edit; Cancel returns an empty string, which AddOrEdit treats as no change.
  m_editor = [this](const QString& text, QWidget* parent) {
    const CBackupTarget target =
        text.isEmpty() ? CBackupTarget::New() : CBackupTarget::Parse(FromQString(text));
    CBackupDlg dlg(m_oneFile ? CBackupDlg::kOneFile : CBackupDlg::kAllFiles, target, m_computerName,
                   parent);
    if (dlg.exec() != QDialog::Accepted) return QString();
    return ToQString(dlg.Target().Format());
  };
  // With no selection yet, only Add can be enabled.
  UpdateButtons();
}

// Replaces the whole list and rebuilds the rows; the count is not checked against
// kMaxAppBackupTargets here, only when Add is offered.
void CBackupTargetList::SetTargets(const QStringList& targets) {
  m_targets = targets;
  Fill();
}

// Read-only disables the tree and, through UpdateButtons, all three buttons; the targets
// themselves are kept.
void CBackupTargetList::SetReadOnly(bool readOnly) {
  m_readOnly = readOnly;
  m_list->setEnabled(!readOnly);
  UpdateButtons();
}

// Rebuilds every row from m_targets. The current row is remembered by index before clear() and
// restored when it still exists.
void CBackupTargetList::Fill() {
  const int current = m_list->indexOfTopLevelItem(m_list->currentItem());
  m_list->clear();
  for (const QString& text : m_targets) {
    const CBackupTarget t = CBackupTarget::Parse(FromQString(text));
    QStringList row{ToQString(t.path)};
    if (m_oneFile) row << ToQString(t.computer);
    // Copies show at least 1: generations of 0 or 1 show "1", 3 shows "3".
    row << QString::number(t.generations > 1 ? t.generations : 1);
    // The one-file list writes Yes or No, the all-files list an X or nothing.
    if (m_oneFile)
      row << LoadQString(t.readOnly ? kYes : kNo);
    else
      row << (t.readOnly ? QStringLiteral("X") : QString());
    m_list->addTopLevelItem(new QTreeWidgetItem(row));
  }
  // After the last row is removed its old index equals the row count, so no row becomes current;
  // with three rows and the third removed, index 2 is out of range.
  if (current >= 0 && current < m_list->topLevelItemCount())
    m_list->setCurrentItem(m_list->topLevelItem(current));
  UpdateButtons();
}

void CBackupTargetList::UpdateButtons() {
  const bool selected = !m_list->selectedItems().isEmpty();
  // Add stays off once the list holds kMaxAppBackupTargets entries; Edit and Remove need a
  // selected row.
  m_add->setEnabled(!m_readOnly && m_targets.size() < kMaxAppBackupTargets);
  m_edit->setEnabled(!m_readOnly && selected);
  m_remove->setEnabled(!m_readOnly && selected);
}

// Add appends the editor's text, Edit replaces the current row's; an empty result leaves the list
// as it was. The touched row becomes current after the rebuild.
void CBackupTargetList::AddOrEdit(bool edit) {
  const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
  if (edit && row < 0) return;
  const QString text = m_editor(edit ? m_targets[row] : QString(), window());
  if (text.isEmpty()) return;
  if (edit) {
    m_targets[row] = text;
  } else {
    m_targets << text;
  }
  Fill();
  // A new target is last: with two targets before Add, the new row is index 2, size minus one.
  m_list->setCurrentItem(m_list->topLevelItem(edit ? row : int(m_targets.size()) - 1));
}

void CBackupTargetList::RemoveSelected() {
  const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
  if (row < 0) return;
  // Only Yes removes; any other answer returns with the list unchanged.
  if (MessageBox(window(), kRemoveBackupQuestion, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::Question) != QMessageBox::Yes)
    return;
  m_targets.removeAt(row);
  Fill();
}

// --- Common ------------------------------------------------------------------------------

COptionsCommonFilePage::COptionsCommonFilePage(COptionsData& data, QWidget* parent)
    : COptionsPage(data, parent) {
  // The all-files save choice has three items and is stored as an index in app.saveFile; its
  // backup list has no computer column.
  auto* save = ComboOf(kSaveItems, 3, kIdSaveFile);
  m_backups = new CBackupTargetList(false, data.computerName);
  auto* row = new QHBoxLayout;
  row->addWidget(Buddy(kSaveFile, save));
  row->addWidget(save, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Note(kCommonStoredHere));
  layout->addLayout(row);
  layout->addWidget(m_backups, 1);
  m_set.Bind(DXCode(kDXInt, kDXCtlComboIndex), kIdSaveFile, &m_data.app.saveFile);
}

void COptionsCommonFilePage::Load() {
  // The check must come before the base Load, which sets m_loaded; later calls then keep the
  // user's edits instead of reloading.
  if (!m_loaded) m_backups->SetTargets(m_data.app.backups);
  COptionsPage::Load();
}

bool COptionsCommonFilePage::Store() {
  // When validation fails nothing is written; a page never shown leaves app.backups as it was
  // given.
  if (!COptionsPage::Store()) return false;
  if (m_loaded) m_data.app.backups = m_backups->Targets();
  return true;
}

// --- Current File ---------------------------------------------------------------------------

COptionsThisFilePage::COptionsThisFilePage(COptionsData& data, QWidget* parent)
    : COptionsPage(data, parent) {
  // The current file's save box has four items, one more than the all-files page.
  auto* save = ComboOf(kSaveItems, 4, kIdSaveFile);
  m_backups = new CBackupTargetList(true, data.computerName);
  auto* row = new QHBoxLayout;
  row->addWidget(Buddy(kSaveFile, save));
  row->addWidget(save, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Note(kThisFileStoredInFile));
  layout->addLayout(row);
  layout->addWidget(m_backups, 1);
  // The save mode is bound to a member copy and written to the file options only in Store.
  m_saveMode = m_data.file.GetSaveMode();
  m_set.Bind(DXCode(kDXInt, kDXCtlComboIndex), kIdSaveFile, &m_saveMode);
  // Without a file, or with a read-only one, nothing here can change.
  if (!m_data.hasFile || m_data.fileReadOnly) {
    save->setEnabled(false);
    m_backups->SetReadOnly(true);
  }
}

void COptionsThisFilePage::Load() {
  if (!m_loaded) {
    QStringList targets;
    // The file's targets are kept as SecureString and shown as plain text in the list.
    for (const SecureString& t : m_data.file.GetBackupTargetTexts())
      targets << ToQString(t.ToU16String());
    m_backups->SetTargets(targets);
  }
  COptionsPage::Load();
}

bool COptionsThisFilePage::Store() {
  // Returns true without writing when the page was never shown or nothing may change, so OK goes
  // on and the file's options stay as they were.
  if (!m_loaded || !m_data.hasFile || m_data.fileReadOnly) return true;
  if (!COptionsPage::Store()) return false;
  // m_saveMode has just been refreshed from the combo box by the base Store.
  m_data.file.SetSaveMode(m_saveMode);
  // The file's current targets, in text form, to compare with the edited list.
  QStringList before;
  for (const SecureString& t : m_data.file.GetBackupTargetTexts())
    before << ToQString(t.ToU16String());
  // Unchanged targets keep their encrypted bytes, so that an unchanged page
  // leaves the file's options equal.
  if (before != m_backups->Targets()) {
    m_data.file.ClearBackupTargets();
    for (const QString& t : m_backups->Targets()) m_data.file.AddBackupTarget(FromQString(t));
  }
  return true;
}

// --- Security ------------------------------------------------------------------------------

COptionsSecurityPage::COptionsSecurityPage(COptionsData& data, QWidget* parent)
    : COptionsPage(data, parent) {
  CAppOptions& o = m_data.app;
  // Each time box follows its check box: toggling the check enables or disables the time box
  // beside it.
  auto* emptyClip = CheckOf(kAutoEmptyClip, kIdAutoEmptyClip);
  auto* emptyTime = NumberCombo(kIdAutoEmptyTime);
  auto* autoLock = CheckOf(kAutoLock, kIdAutoLock);
  auto* lockTime = NumberCombo(kIdAutoLockTime);
  auto* grid = new QGridLayout;
  grid->addWidget(emptyClip, 0, 0);
  grid->addWidget(emptyTime, 0, 1);
  grid->addWidget(new QLabel(LoadQString(kSeconds)), 0, 2);
  // The two protection check boxes span all three columns of the time rows.
  grid->addWidget(CheckOf(kClipboardProtection, kIdClipboardProtection), 1, 0, 1, 3);
  grid->addWidget(CheckOf(kKeyProtection, kIdKeyProtection), 2, 0, 1, 3);
  grid->addWidget(autoLock, 3, 0);
  grid->addWidget(lockTime, 3, 1);
  grid->addWidget(new QLabel(LoadQString(kMinutes)), 3, 2);
  grid->addWidget(CheckOf(kScreenSaverLock, kIdScreenSaverLock), 4, 0, 1, 3);
  // The empty fourth column takes the spare width, keeping the controls at their natural size on
  // the left.
  grid->setColumnStretch(3, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  connect(emptyClip, &QCheckBox::toggled, emptyTime, &QWidget::setEnabled);
  connect(autoLock, &QCheckBox::toggled, lockTime, &QWidget::setEnabled);

  m_set.Bind(DXCode(kDXInt, kDXCtlCheckBox), kIdAutoEmptyClip, &o.autoEmptyClip);
  // Both times are read from the box's text, so a typed value such as 45 is stored as given.
  m_set.Bind(DXCode(kDXInt, kDXCtlComboText), kIdAutoEmptyTime, &o.autoEmptyTime);
  m_set.Bind(DXCode(kDXInt, kDXCtlCheckBox), kIdClipboardProtection, &o.clipboardProtection);
  m_set.Bind(DXCode(kDXInt, kDXCtlCheckBox), kIdKeyProtection, &o.keyProtection);
  m_set.Bind(DXCode(kDXInt, kDXCtlCheckBox), kIdAutoLock, &o.autoLock);
  m_set.Bind(DXCode(kDXInt, kDXCtlComboText), kIdAutoLockTime, &o.autoLockTime);
  m_set.Bind(DXCode(kDXInt, kDXCtlCheckBox), kIdScreenSaverLock, &o.screenSaverLock);
  m_set.SetLabel(kIdAutoEmptyTime, kSeconds);
  // A clipboard that is to be emptied needs a time to wait.
  m_set.SetRange(kIdAutoEmptyTime, int64_t(1), int64_t(86400));
  // The lock time has no range, so Store turns automatic locking off when the time is 0 or less.
  m_set.SetLabel(kIdAutoLockTime, kMinutes);
}

// After the base Store, autoLock 1 with autoLockTime 0 is stored as autoLock 0; a positive time
// leaves the check as chosen.
bool COptionsSecurityPage::Store() {
  if (!COptionsPage::Store()) return false;
  // No time means no automatic lock.
  if (m_data.app.autoLockTime <= 0) m_data.app.autoLock = 0;
  return true;
}

// --- System ---------------------------------------------------------------------------------

COptionsSystemPage::COptionsSystemPage(COptionsData& data, QWidget* parent)
    : COptionsPage(data, parent) {
  auto* language = new QComboBox;
  SetControlId(language, kIdLanguage);
  // Each item carries its language id as item data; the binding stores that id, not the item's
  // position in the list.
  for (const InstalledLanguage& l : ListLanguages())
    language->addItem(ToQString(l.name), int(l.id));
  auto* row = new QHBoxLayout;
  row->addWidget(Buddy(kLanguage, language));
  row->addWidget(language, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(Note(kLanguageRestart));
  layout->addStretch();
  m_set.Bind(DXCode(kDXInt, kDXCtlComboData), kIdLanguage, &m_data.app.language);
}

}  // namespace quillock
