/*
 * Carries out the import, export and merge commands against the document of the main view, with
 * Execute dispatching by command id. Whenever another password file must be read, OpenOtherFile
 * asks for its password and opens it, and CProgress wraps each long step so that it can be
 * cancelled. Import runs the import dialog, whose importer callback calls RunImport; that picks
 * one of three import paths by format, reports failures and notes, and selects the target folder
 * on success. Merge compares the two documents, lets the user pick rows and applies them.
 */
#include "shell/interchange/interchange_commands.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>

#include "framework/paths.h"
#include "interchange/csv_import.h"
#include "interchange/import_run.h"
#include "interchange/interchange_ids.h"
#include "interchange/kvault_import.h"
#include "interchange/merge.h"
#include "model/main_doc.h"
#include "shell/app/settings.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/interchange/csv_import_dlg.h"
#include "shell/interchange/export_dlg.h"
#include "shell/interchange/file_prompts.h"
#include "shell/interchange/import_dlg.h"
#include "shell/interchange/merge_dlg.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_view.h"

namespace quillock {
namespace {

constexpr uint32_t kIdWorking = 21271;  // "Reading %1..."
constexpr uint32_t kIdCancel = 32561;   // "Cancel"

// A progress dialog for long imports and comparisons: shown after a moment,
// with a button that cancels.
class CProgress {
 public:
  // The parent is the active modal window when there is one, so the progress dialog sits over
  // whatever dialog is open. The range 0 to 1000 is per mille, and the dialog appears only after
  // 400 ms.
  CProgress(QWidget* window, const QString& file)
      : m_dialog(LoadQString(kIdWorking).arg(QFileInfo(file).fileName()), LoadQString(kIdCancel), 0,
                 1000,
                 QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window) {
    m_dialog.setWindowTitle(AppTitle());
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(400);
    // Reaching the maximum neither hides nor resets the dialog, so a cancel can still be read
    // through Cancelled afterwards.
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
  }
  ImportProgress Callback() {
    // The lambda captures this, so the CProgress must outlive every use of the callback. Example:
    // done 3 of total 4 sets 750, and total 0 sets 0 instead of dividing. Processing events lets a
    // Cancel click register, and returning false asks the caller to stop.
    return [this](uint64_t done, uint64_t total) {
      m_dialog.setValue(total ? static_cast<int>(done * 1000 / total) : 0);
      QApplication::processEvents();
      return !m_dialog.wasCanceled();
    };
  }
  bool Cancelled() const { return m_dialog.wasCanceled(); }

 private:
  QProgressDialog m_dialog;
};

QString FileName(const QString& path) {
  return QFileInfo(path).fileName();
}

}  // namespace

CInterchangeCommands::CInterchangeCommands(CMainView* view, QWidget* window)
    : QObject(window), m_view(view), m_window(window) {}

bool CInterchangeCommands::Handles(int id) const {
  return id == cmd::kImport || id == cmd::kExport || id == cmd::kMerge;
}

CMainDoc* CInterchangeCommands::Document() const {
  return m_view ? m_view->Document() : nullptr;
}

bool CInterchangeCommands::CanExecute(int id) const {
  const CMainDoc* doc = Document();
  // No document, or a placeholder document, disables all three commands.
  if (!doc || doc->IsPlaceholder()) return false;
  // Import and merge change the document; export only reads it.
  return id == cmd::kExport || doc->CanSave();
}

void CInterchangeCommands::Execute(int id) {
  switch (id) {
    case cmd::kImport:
      Import();
      break;
    case cmd::kExport:
      Export();
      break;
    case cmd::kMerge:
      Merge();
      break;
    default:
      break;
  }
}

CEntry* CInterchangeCommands::TargetFolder() const {
  CMainDoc* doc = Document();
  CEntry* selected = m_view->SelectedEntry();
  // A selected entry maps to its parent folder; nothing selected or a search folder falls back to
  // the root, so a search folder is never the target. doc is used unchecked, so callers check
  // Document first.
  if (selected && !selected->IsFolder()) selected = selected->GetParent();
  if (!selected || selected->IsSearchFolder()) selected = doc->GetRoot();
  return selected;
}

std::unique_ptr<CMainDoc> CInterchangeCommands::OpenOtherFile(const QString& path) {
  const std::filesystem::path file = ToFsPath(FromQString(path));
  try {
    // The header alone tells whether a password is needed; VerifyPassword returns the master key
    // and gets the conversion key slot, and both go to Open.
    std::unique_ptr<CMainDoc> header = CMainDoc::ReadHeaderOnly(file);
    std::optional<CMasterKey> conversionKey;
    CMasterKey masterKey;
    if (header->NeedsNoPassword()) {
      masterKey = header->VerifyPassword(u"", &conversionKey);
    } else {
      SecureString password;
      // A cancelled prompt returns null without a message.
      if (!AskFilePassword(m_window, FileName(path), password)) return nullptr;
      masterKey = header->VerifyPassword(password.view(), &conversionKey);
    }
    auto other = std::make_unique<CMainDoc>();
    other->Open(file, masterKey, true, conversionKey);
    // A document still a placeholder after opening cannot be used, so it is refused with a
    // warning.
    if (other->IsPlaceholder()) {
      MessageBox(m_window, xids::kCannotConvertMerge, QMessageBox::Ok, QMessageBox::Warning);
      return nullptr;
    }
    return other;
  } catch (const CDocumentException& e) {
    MessageBox(m_window, QString::fromUtf8(e.what()), QMessageBox::Ok, QMessageBox::Warning);
    return nullptr;
  }
}

bool CInterchangeCommands::RunImport(int format, const QString& path, CEntry* target) {
  CMainDoc& doc = *Document();
  const std::filesystem::path file = ToFsPath(FromQString(path));
  CImportResult result;
  if (format == kImportCsv) {
    CCsvImport csv(file);
    csv.GuessAndLoad();
    // The column dialog is parented to the active modal widget, and the progress dialog is created
    // only after the column dialog closes, so it never shows while columns are chosen.
    CImportCSVDlg dialog(csv, QApplication::activeModalWidget());
    if (dialog.exec() != QDialog::Accepted) return false;
    CProgress progress(m_window, path);
    CImportBuilder builder(doc, target);
    result = Finish(builder, csv.Import(builder, dialog.Selection(), progress.Callback()));
  } else if (format == kImportKVault) {
    std::unique_ptr<CMainDoc> other = OpenOtherFile(path);
    if (!other) return false;
    CProgress progress(m_window, path);
    CImportBuilder builder(doc, target);
    result = Finish(builder, ImportPasswordFile(*other, builder, progress.Callback()));
  } else {
    CProgress progress(m_window, path);
    result =
        RunFileImport(doc, target, static_cast<ImportFormat>(format), file, progress.Callback());
  }
  // A cancel returns false without a message, which keeps the import dialog open.
  if (result.status == CImportResult::kCancelled) return false;
  if (!result.Ok()) {
    MessageBox(
        QApplication::activeModalWidget(),
        result.message.empty() ? LoadQString(xids::kCannotOpenFile) : ToQString(result.message),
        QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  // The window followed the change through the document's listener.
  m_view->SelectEntryById(target->GetId());
  if (!result.notes.empty()) {
    QStringList notes;
    for (const std::u16string& note : result.notes) notes << ToQString(note);
    MessageBox(QApplication::activeModalWidget(), notes.join(QLatin1Char('\n')), QMessageBox::Ok,
               QMessageBox::Information);
  }
  return true;
}

bool CInterchangeCommands::Import() {
  CMainDoc* doc = Document();
  if (!doc) return false;
  CEntry* target = TargetFolder();
  const QString section = QStringLiteral("Import");
  CNewImportDlg dialog(target->IsRoot() ? QString() : ToQString(target->GetName().view()),
                       settings::GetString(section, QStringLiteral("LastFile")), m_window);
  bool imported = false;
  dialog.SetImporter([&](int format, const QString& path, bool intoFolder) {
    // The folder choice is read at OK time; the root option imports at the document root even when
    // a folder was chosen in the tree.
    imported = RunImport(format, path, intoFolder ? target : doc->GetRoot());
    return imported;
  });
  if (dialog.Run() != QDialog::Accepted) return false;
  // The last file is remembered only when the dialog closes through OK.
  settings::SetString(section, QStringLiteral("LastFile"), dialog.File());
  return imported;
}

bool CInterchangeCommands::Export() {
  CMainDoc* doc = Document();
  if (!doc) return false;
  CNewExportDlg dialog(*doc, m_view->SelectedEntry(), m_window);
  return dialog.exec() == QDialog::Accepted;
}

bool CInterchangeCommands::Merge() {
  CMainDoc* doc = Document();
  if (!doc) return false;
  const QString path = ChooseFileToOpen(m_window, LoadQString(xids::kMergeFileFilter));
  if (path.isEmpty()) return false;
  std::unique_ptr<CMainDoc> other = OpenOtherFile(path);
  if (!other) return false;
  std::vector<CMergeRow> rows;
  {
    CProgress progress(m_window, path);
    // The block scope destroys the progress dialog before the merge dialog opens, and a cancel
    // ends the merge.
    rows = CompareForMerge(*doc, *other, progress.Callback());
    if (progress.Cancelled()) return false;
  }
  if (rows.empty()) {
    MessageBox(m_window, xids::kNothingToMerge, QMessageBox::Ok, QMessageBox::Information);
    return false;
  }
  CMergeDlg dialog(rows, FileName(path), m_window);
  if (dialog.exec() != QDialog::Accepted) return false;
  CMergeResult result = ApplyMerge(*doc, *other, rows);
  if (!result.ok) {
    MessageBox(m_window, ToQString(result.message), QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  // The result is true only when the merge imported or overwrote at least one row.
  return result.imported + result.overwritten > 0;
}

}  // namespace quillock
