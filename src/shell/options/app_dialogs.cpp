/*
 * Runs the application-level Options, About, Support Forum and Properties commands, which work on
 * the application rather than a view. Options collects the application options, a copy of the
 * templates and, for a real document, its file options into one COptionsData. It runs the sheet on
 * that data and applies it only on OK. Applying saves the options and templates, writes changed
 * file options into a writable document and marks it modified, then brings the frame, compact
 * window, fonts, tips and command states up to date.
 */
#include "shell/options/app_dialogs.h"

#include <QApplication>

#include "framework/settings.h"
#include "interchange/backup_writer.h"
#include "model/main_doc.h"
#include "model/templates_file.h"
#include "shell/about/about_dlg.h"
#include "shell/about/properties_dlg.h"
#include "shell/about/support_forum.h"
#include "shell/app/settings.h"
#include "shell/app/the_app.h"
#include "shell/dialogs/password_widgets.h"
#include "shell/entryview/data_view.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/compact_wnd.h"
#include "shell/mainwindow/entry_tree.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"
#include "shell/options/options_sheet.h"
#include "shell/tips/view_tips.h"

namespace quillock {
namespace {

// The tree and the data view in the application font scaled by the factor.
void ApplyFontFactor(CMainView& view, int factor) {
  QFont font = QApplication::font();
  // The factor is a percentage, so a 9 pt font with factor 120 becomes 10.8 pt. A font sized in
  // pixels reports no point size and keeps its size.
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * factor / 100.0);
  view.Tree()->setFont(font);
  view.DataView()->setFont(font);
}

}  // namespace

CAppDialogs::CAppDialogs(CTheApp& app) : m_app(app) {}

bool CAppDialogs::Handles(int id) const {
  return id == cmd::kOptions || id == cmd::kAbout || id == cmd::kSupportForum ||
         id == cmd::kProperties;
}

bool CAppDialogs::CanExecute(int id) const {
  // Properties needs a real document, not a placeholder.
  if (id == cmd::kProperties)
    return m_app.Document() != nullptr && !m_app.Document()->IsPlaceholder();
  return true;
}

void CAppDialogs::Execute(int id) {
  switch (id) {
    case cmd::kOptions:
      RunOptions();
      break;
    case cmd::kAbout:
      RunAbout();
      break;
    case cmd::kSupportForum:
      RunSupportForum(m_app.Frame());
      break;
    case cmd::kProperties:
      if (CMainDoc* doc = m_app.Document()) {
        CPropertiesDlg dialog(*doc, m_app.Frame());
        dialog.exec();
      }
      break;
    default:
      break;
  }
}

void CAppDialogs::RunAbout() {
  // Closing the box without choosing a link leaves Nothing, and then no further command runs.
  CAboutDlg::Next next = CAboutDlg::Next::Nothing;
  {
    CAboutDlg dialog(m_app.Frame());
    dialog.exec();
    next = dialog.NextCommand();
  }
  // The box is closed before its link's command runs.
  if (next == CAboutDlg::Next::CheckForUpdate)
    m_app.Frame()->OnCommand(cmd::kCheckUpdate);
  else if (next == CAboutDlg::Next::SupportForum)
    m_app.Frame()->OnCommand(cmd::kSupportForum);
}

bool CAppDialogs::RunOptions() {
  COptionsData data;
  data.app = m_app.Options();
  CopyTemplates(m_app.Templates(), data.templates);
  // Only a real document contributes file options; its read-only state is recorded so that
  // ApplyOptions will not write them back.
  if (CMainDoc* doc = m_app.Document(); doc && !doc->IsPlaceholder()) {
    data.file = doc->GetFileOptions();
    data.hasFile = true;
    data.fileReadOnly = doc->IsReadOnly();
  }
  data.computerName = QString::fromStdU16String(CBackupEnvironment::Local().computerName);
  COptionsSheet sheet(data, m_app.Frame());
  if (sheet.exec() != QDialog::Accepted) return false;
  ApplyOptions(data);
  return true;
}

void CAppDialogs::ApplyOptions(const COptionsData& data) {
  // The old options are kept so the font factor and the tip setting can be compared after the
  // copy.
  const CAppOptions before = m_app.Options();
  m_app.Options() = data.app;
  m_app.Options().Save();
  // Templates are copied only when they differ, but they are saved either way.
  if (!SameTemplates(data.templates, m_app.Templates()))
    CopyTemplates(data.templates, m_app.Templates());
  SaveTemplates(m_app.Templates(), settings::Store());
  CMainDoc* doc = m_app.Document();
  // File options are written only with a writable document and only when they changed; then the
  // document announces the changed part and is marked modified.
  if (doc && data.hasFile && !data.fileReadOnly && !(data.file == doc->GetFileOptions())) {
    doc->GetFileOptions().CopyFrom(data.file);
    doc->PartChanged(CDocPart::FileOptions);
    doc->SetModifiedFlag(true);
  }
  // What follows the options at once; the lock, the clipboard and the
  // backups read them when they act.
  const CAppOptions& now = m_app.Options();
  CKeyProtection::Instance().SetOn(now.keyProtection != 0);
  CMainFrame* frame = m_app.Frame();
  // Without a frame, only the saved options, the templates, the file options and the key
  // protection take effect.
  if (!frame) return;
  frame->ApplyAlwaysOnTop();
  if (CCompactWnd* compact = frame->View()->CompactWindow())
    compact->SetAlwaysOnTop(now.alwaysOnTop);
  frame->RebuildTemplateCommands();
  // The fonts are reset only when the factor changed.
  if (now.fontFactor != before.fontFactor) ApplyFontFactor(*frame->View(), now.fontFactor);
  frame->View()->Tips().OptionChanged(before.tipOfTheDay);
  frame->View()->RefreshRightPane();
  frame->UpdateCommandStates();
}

}  // namespace quillock
