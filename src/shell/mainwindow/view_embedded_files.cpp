/*
 * Implements the embedded-file commands of the main view and the list under the Embedded Files
 * node. The commands act on ChosenFiles, which maps the folder list's selected rows to the
 * document's files by id. It is empty unless that node's list is shown. Embedding and deleting
 * change the document inside a CPaneBatch and are refused when the view is read-only. FillList
 * supplies the rows that ChosenFiles later reads back.
 */
#include "shell/mainwindow/view_embedded_files.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>

#include "framework/format.h"
#include "framework/paths.h"
#include "model/embedded_files.h"
#include "model/main_doc.h"
#include "model/records/embedded_file.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/entryview/file_actions.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/entry_tree_model.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"

namespace quillock {
namespace {

// A command's menu text without its key part and "&".
QString PlainCommandText(int id) {
  // Example: "&Embed File...\tCtrl+E" gives "Embed File...", used as the file dialog's title.
  QString text = cmd::CommandText(id).section(QLatin1Char('\t'), 0, 0);
  text.remove(QLatin1Char('&'));
  return text;
}

}  // namespace

bool CViewEmbeddedFiles::Handles(int id) const {
  switch (id) {
    case cmd::kEmbedFile:
    case cmd::kOpenEmbedded:
    case cmd::kExtractFile:
    case cmd::kDeleteEmbedded:
      return true;
    default:
      return false;
  }
}

bool CViewEmbeddedFiles::CanExecute(int id) const {
  if (!HasDocument()) return false;
  switch (id) {
    case cmd::kEmbedFile:
      return !m_view.IsReadOnly();
    case cmd::kOpenEmbedded:
    case cmd::kExtractFile:
      // Open and extract need only a chosen file, not write access.
      return !ChosenFiles().empty();
    case cmd::kDeleteEmbedded:
      return !m_view.IsReadOnly() && !ChosenFiles().empty();
    default:
      return false;
  }
}

void CViewEmbeddedFiles::Execute(int id) {
  QWidget* owner = m_view.window();
  switch (id) {
    case cmd::kEmbedFile:
      EmbedFiles({});
      break;
    case cmd::kOpenEmbedded:
      // Each chosen file is handled in turn, with the main window as owner of any dialog.
      for (CEmbeddedFile* file : ChosenFiles()) OpenStoredFile(owner, file->GetFile());
      break;
    case cmd::kExtractFile:
      for (CEmbeddedFile* file : ChosenFiles()) ExtractStoredFile(owner, file->GetFile());
      break;
    case cmd::kDeleteEmbedded:
      DeleteChosenFiles();
      break;
    default:
      break;
  }
}

std::vector<CEmbeddedFile*> CViewEmbeddedFiles::ChosenFiles() const {
  std::vector<CEmbeddedFile*> files;
  CMainDoc* doc = m_view.Document();
  if (!doc || m_view.SelectedKind() != kNodeEmbeddedFiles || !m_view.IsFolderListShown())
    return files;
  CFolderList* list = m_view.FolderList();
  for (const QModelIndex& index : list->selectionModel()->selectedRows()) {
    const CFolderListModel::Row* row = list->Model()->RowAt(index.row());
    if (!row) continue;
    // Each selected row is matched against every file; a row whose id matches no file adds
    // nothing.
    for (const auto& file : doc->GetEmbeddedFiles()) {
      if (file->GetId() == row->otherId) files.push_back(file.get());
    }
  }
  return files;
}

bool CViewEmbeddedFiles::EmbedFiles(const QStringList& given) {
  CMainDoc* doc = m_view.Document();
  if (!doc || m_view.IsReadOnly()) return false;
  QStringList paths = given;
  // With no paths given the user picks one file; cancelling returns false without a message.
  if (paths.isEmpty()) {
    const QString path =
        QFileDialog::getOpenFileName(m_view.window(), PlainCommandText(cmd::kEmbedFile), QString(),
                                     QtFileFilter(ToQString(ExtractFileFilter())));
    if (path.isEmpty()) return false;
    paths << path;
  }
  CMainView::CPaneBatch batch(m_view);
  bool any = false;
  for (const QString& path : paths) {
    if (EmbedFile(*doc, ToFsPath(FromQString(path)))) {
      any = true;
    } else {
      MessageBox(&m_view, 20084, QMessageBox::Ok, QMessageBox::Warning);
    }
  }
  return any;
}

bool CViewEmbeddedFiles::DeleteChosenFiles() {
  CMainDoc* doc = m_view.Document();
  const std::vector<CEmbeddedFile*> files = ChosenFiles();
  // ChosenFiles is empty without a document, so from here on doc is not null.
  if (files.empty() || m_view.IsReadOnly()) return false;
  // No is the default button, so confirming takes an explicit Yes.
  if (MessageBox(&m_view, 20008, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                 QMessageBox::No) != QMessageBox::Yes)
    return false;
  std::vector<int32_t> ids;
  // Ids are taken first so the deleting loop never reads the file objects.
  for (CEmbeddedFile* file : files) ids.push_back(file->GetId());
  // With the last file the node goes: the root is shown instead.
  if (ids.size() == doc->GetEmbeddedFiles().size()) m_view.SelectEntryById(0);
  CMainView::CPaneBatch batch(m_view);
  for (int32_t id : ids) DeleteEmbeddedFile(*doc, id);
  return true;
}

void CViewEmbeddedFiles::FillList(QStringList& headers, QString& label,
                                  std::vector<CFolderListModel::Row>& rows) const {
  // Headers come from one tab-separated string.
  headers = LoadQString(20184).split(QLatin1Char('\t'));
  label = LoadQString(20183);
  const CMainDoc* doc = m_view.Document();
  if (!doc) return;
  for (const auto& file : doc->GetEmbeddedFiles()) {
    // Each row has no entry and carries the file's id, which ChosenFiles matches against otherId,
    // plus the file's name and size.
    rows.push_back({nullptr,
                    file->GetId(),
                    {ToQString(file->GetFile().GetFileName().view()),
                     ToQString(FormText(u"%1", "%u", file->GetFile().GetSize()))}});
  }
}

void CViewEmbeddedFiles::ShowContextMenu(const QPoint& globalPos) {
  auto* frame = qobject_cast<CMainFrame*>(m_view.window());
  QMenu menu(&m_view);
  if (frame) {
    menu.addAction(frame->Action(cmd::kEmbedFile));
    // Open is a separate action that copies the frame action's text and enabled state, emits
    // commandRequested when triggered, and becomes the default item.
    QAction* open = menu.addAction(frame->Action(cmd::kOpenEmbedded)->text());
    open->setEnabled(frame->Action(cmd::kOpenEmbedded)->isEnabled());
    QObject::connect(open, &QAction::triggered, &m_view,
                     [this] { emit m_view.commandRequested(cmd::kOpenEmbedded); });
    menu.setDefaultAction(open);
    menu.addAction(frame->Action(cmd::kExtractFile));
    menu.addAction(frame->Action(cmd::kDeleteEmbedded));
  }
  menu.exec(globalPos);
}

}  // namespace quillock
