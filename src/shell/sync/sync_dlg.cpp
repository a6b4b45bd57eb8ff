/*
 * Builds the synchronisation dialog around a CSyncSession for one main document, with one
 * CSyncListDlg panel per sync record. The panels' synchronise, relocate and delete signals come
 * back to this dialog's methods. Each action goes through the session; RefreshPanels then redraws
 * every panel from the session's logs, and new session-log lines pop up as warnings. Every way of
 * closing ends in done, which writes the copies back once and folds the two check boxes into the
 * document's flags. In automatic mode exec queues a full run that closes the dialog by itself
 * unless a conflict remains.
 */
#include "shell/sync/sync_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "framework/paths.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/sync/sync_panel.h"
#include "shell/sync/sync_texts.h"

namespace quillock {
namespace {

// Walks up from the file's folder until an existing directory is found, so the file prompt opens
// somewhere real. For example, for "/a/b/c.kvault" with no "/a/b" it returns "/a". The loop stops
// at the root, where the parent equals the folder.
QString NearestExistingFolder(const QString& path) {
  QFileInfo info(path);
  QString folder = info.absolutePath();
  while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent == folder) break;
    folder = parent;
  }
  return folder;
}

// Returns an empty string when the user cancels, which Relocate treats as no choice.
QString AskForFile(QWidget* parent, const QString& startFolder) {
  return QFileDialog::getOpenFileName(parent, LoadQString(sync_texts::kRelocateTitle), startFolder,
                                      QtFileFilter(LoadQString(sync_texts::kFileFilter)));
}

}  // namespace

CSyncDlg::CSyncDlg(CMainDoc& doc, bool automatic, CSyncEnvironment environment, QWidget* parent)
    : QDialog(parent),
      m_doc(doc),
      m_session(doc, std::move(environment)),
      m_automatic(automatic),
      m_filePrompt(AskForFile) {
  setObjectName(QStringLiteral("Dlg259"));
  setWindowTitle(LoadQString(sync_texts::kSyncTitle));
  setSizeGripEnabled(true);

  auto* mainLabel = new QLabel(LoadQString(sync_texts::kMainFile));
  m_mainFile = new QLineEdit(ToQString(FromFsPath(doc.GetPath())));
  m_mainFile->setReadOnly(true);
  mainLabel->setBuddy(m_mainFile);
  auto* listLabel = new QLabel(LoadQString(sync_texts::kSynchronizesWith));

  auto* list = new QWidget;
  m_panelLayout = new QVBoxLayout(list);
  // Available copies first, then the others, each group in list order.
  for (bool available : {true, false}) {
    for (const auto& record : doc.GetSyncRecords()) {
      // Each record is met in both passes but added only in the pass matching its availability, so
      // every record gets exactly one panel.
      if (record->m_available != available) continue;
      auto* panel = new CSyncListDlg(*record);
      // Each panel passes itself in its signals, so the slots know which record to act on.
      connect(panel, &CSyncListDlg::synchronizeRequested, this, &CSyncDlg::Synchronize);
      connect(panel, &CSyncListDlg::relocateRequested, this, &CSyncDlg::Relocate);
      connect(panel, &CSyncListDlg::deleteRequested, this, &CSyncDlg::Delete);
      m_panelLayout->addWidget(panel);
      m_panels << panel;
    }
  }
  // The stretch keeps the panels packed at the top when there are only a few.
  m_panelLayout->addStretch();
  auto* scroll = new QScrollArea;
  scroll->setWidget(list);
  scroll->setWidgetResizable(true);

  m_whenOpening = new QCheckBox(LoadQString(sync_texts::kSyncWhenOpening));
  m_whenOpening->setChecked(doc.GetSyncFlags() & kSyncWhenOpening);
  m_whenSaving = new QCheckBox(LoadQString(sync_texts::kSyncWhenSaving));
  m_whenSaving->setChecked(doc.GetSyncFlags() & kSyncWhenSaving);

  m_all = new QPushButton(LoadQString(sync_texts::kSynchronizeAll));
  m_help = new QPushButton(LoadQString(sync_texts::kHelp));
  m_close = new QPushButton(LoadQString(sync_texts::kClose));
  m_close->setDefault(true);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(m_all, QDialogButtonBox::ActionRole);
  buttons->addButton(m_help, QDialogButtonBox::HelpRole);
  buttons->addButton(m_close, QDialogButtonBox::RejectRole);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(mainLabel);
  layout->addWidget(m_mainFile);
  layout->addWidget(listLabel);
  layout->addWidget(scroll, 1);
  layout->addWidget(m_whenOpening);
  layout->addWidget(m_whenSaving);
  layout->addWidget(buttons);
  resize(560, 460);

  connect(m_all, &QPushButton::clicked, this, &CSyncDlg::SynchronizeAll);
  // Escape and the window's close button also end in done, because QDialog::reject calls the
  // virtual done. The write-back and flag update in done therefore run on every way of closing.
  connect(m_close, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(m_help, &QPushButton::clicked, this, [this] {
    // Without a help file set, Help does nothing.
    if (!m_helpFile.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(m_helpFile));
  });
  // Fills every panel before the dialog is first shown.
  RefreshPanels();
}

CSyncDlg::~CSyncDlg() = default;

int CSyncDlg::exec() {
  if (m_automatic) {
    // A zero-time single shot runs only once QDialog::exec's event loop is going. The dialog is
    // therefore visible while the copies synchronise, and done can end that loop. A conflict
    // leaves the dialog open for the user.
    QTimer::singleShot(0, this, [this] {
      SynchronizeAll();
      if (!m_session.AnyConflict()) done(QDialog::Accepted);
    });
  }
  return QDialog::exec();
}

// Redraws every panel from the session's current log and CanSynchronise answer, not only the panel
// acted on. Synchronize All stays enabled only while some copy can be synchronised.
void CSyncDlg::RefreshPanels() {
  for (CSyncListDlg* panel : m_panels) {
    panel->Refresh(m_session.Log(panel->Record()), m_session.CanSynchronise(panel->Record()));
  }
  m_all->setEnabled(m_session.CanSynchroniseAny());
}

void CSyncDlg::Synchronize(CSyncListDlg* panel) {
  // A null panel, or a record the session will not synchronise now, returns without touching
  // anything.
  if (!panel || !m_session.CanSynchronise(panel->Record())) return;
  // The wait cursor is set before the blocking call and restored after it.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const CSyncLog& log = m_session.Synchronise(panel->Record());
  QApplication::restoreOverrideCursor();
  // Entries count as changed when a log line moved data to the main file or recorded a conflict.
  // The flag stays true for the rest of the run and is reported by ChangedEntries.
  for (const CSyncLogLine& line : log) {
    if (line.category == kSyncLogToMain || line.category == kSyncLogConflict) {
      m_changedEntries = true;
    }
  }
  RefreshPanels();
  ShowNewSessionLines();
}

void CSyncDlg::ShowNewSessionLines() {
  const CSyncLog& lines = m_session.SessionLog();
  for (; m_shownSessionLines < lines.size(); ++m_shownSessionLines) {
    MessageBox(this, lines[m_shownSessionLines].text, QMessageBox::Ok, QMessageBox::Warning);
  }
}

void CSyncDlg::SynchronizeAll() {
  for (CSyncListDlg* panel : m_panels) {
    // Each panel is checked again just before its turn.
    if (m_session.CanSynchronise(panel->Record())) Synchronize(panel);
  }
}

void CSyncDlg::Relocate(CSyncListDlg* panel) {
  if (!panel) return;
  CSyncData& record = panel->Record();
  // The prompt starts in the nearest existing folder of the copy's recorded path.
  const QString start = NearestExistingFolder(ToQString(record.GetPath().view()));
  const QString chosen = m_filePrompt(this, start);
  if (chosen.isEmpty()) return;
  // The chosen name is made absolute before it becomes the record's path.
  const std::filesystem::path path = ToFsPath(FromQString(QFileInfo(chosen).absoluteFilePath()));
  // A non-zero answer is a message number shown as a warning; the record keeps its old path.
  if (const uint32_t refusal = m_session.CheckRelocation(record, path)) {
    MessageBox(this, refusal, QMessageBox::Ok, QMessageBox::Warning);
    return;
  }
  m_session.Relocate(record, path);
  RefreshPanels();
}

void CSyncDlg::Delete(CSyncListDlg* panel) {
  if (!panel || !AskYesNo(this, LoadQString(sync_texts::kConfirmDeleteRecord))) return;
  // The panel leaves m_panels first, so the RefreshPanels call below no longer visits it.
  m_panels.removeOne(panel);
  m_session.DeleteRecord(panel->Record());
  // deleteLater defers destruction to the event loop, because this slot runs from the panel's own
  // click handler. hide removes the panel from view at once.
  panel->deleteLater();
  panel->hide();
  RefreshPanels();
}

void CSyncDlg::done(int result) {
  // m_closing makes the write-back and the flag update happen once, even if done is called again.
  if (!m_closing) {
    m_closing = true;
    m_session.WriteBack(true);
    ShowNewSessionLines();
    // Only the two automatic-synchronisation bits are rebuilt from the boxes; all other bits are
    // kept. For example, if only kSyncWhenOpening was set and the user also ticks the saving box,
    // the flags differ, are stored, and the document is marked modified. Unchanged boxes leave the
    // document untouched.
    uint32_t flags = m_doc.GetSyncFlags() & ~(kSyncWhenOpening | kSyncWhenSaving);
    if (m_whenOpening->isChecked()) flags |= kSyncWhenOpening;
    if (m_whenSaving->isChecked()) flags |= kSyncWhenSaving;
    if (flags != m_doc.GetSyncFlags()) {
      m_doc.SetSyncFlags(flags);
      m_doc.SetModifiedFlag();
    }
  }
  QDialog::done(result);
}

}  // namespace quillock
