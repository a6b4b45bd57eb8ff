/*
 * Handles the page setup, print setup and print commands for the main view. Print settings are
 * loaded from the settings store at construction and saved again after Page Setup is confirmed
 * with OK. One QPrinter is created on first use and kept, so choices made in Print Setup carry
 * over to later Print runs. Print warns that passwords appear in plain text, asks for the printer,
 * and then runs the entry listing through RunPrintJob.
 */
#include "shell/printing/view_printing.h"

#include <QPrintDialog>
#include <QPrinter>

#include "framework/settings.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "printing/entry_printer.h"
#include "shell/app/settings.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_view.h"
#include "shell/options/options_texts.h"
#include "shell/printing/page_setup_dlg.h"
#include "shell/printing/print_run.h"

namespace quillock {

using namespace options_texts;

CViewPrinting::CViewPrinting(CMainView& view) : CViewPart(view) {
  m_settings.Load(settings::Store());
}

CViewPrinting::~CViewPrinting() = default;

bool CViewPrinting::Handles(int id) const {
  return id == cmd::kPageSetup || id == cmd::kPrintSetup || id == cmd::kPrint;
}

bool CViewPrinting::CanExecute(int id) const {
  if (!HasDocument()) return false;
  // Print also needs a root entry. The two setup commands only need an open document.
  return id != cmd::kPrint || m_view.Document()->GetRoot();
}

void CViewPrinting::Execute(int id) {
  switch (id) {
    case cmd::kPageSetup:
      PageSetup();
      break;
    case cmd::kPrintSetup:
      PrintSetup();
      break;
    case cmd::kPrint:
      PrintCommand();
      break;
    default:
      break;
  }
}

CEntry* CViewPrinting::StartEntry() const {
  CEntry* selected = m_view.SelectedEntry();
  // A selected search folder is never used as the start; the root is used instead.
  if (selected && !selected->IsSearchFolder()) return selected;
  return m_view.Document() ? m_view.Document()->GetRoot() : nullptr;
}

void CViewPrinting::PageSetup() {
  // The dialog edits a copy, and the settings are replaced and saved only after OK.
  PPrintSettings edited = m_settings;
  CPageSetupDlg dlg(edited, m_view.window());
  if (dlg.exec() != QDialog::Accepted) return;
  m_settings = edited;
  m_settings.Save(settings::Store());
}

void CViewPrinting::PrintSetup() {
  // Created at high resolution on first use and shared with PrintCommand.
  if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dlg(m_printer.get(), m_view.window());
  dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
  // The result is ignored because the dialog writes the user's choices straight into the printer.
  dlg.exec();
}

void CViewPrinting::PrintCommand() {
  CEntry* start = StartEntry();
  if (!start) return;
  // The printout shows every password in plain text.
  if (MessageBox(m_view.window(), kPlainTextWarning, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::Warning, QMessageBox::No) != QMessageBox::Yes)
    return;
  if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrinter& printer = *m_printer;
  bool selection = false;
  // The selection choice is offered only when the start is not the root. If the user picks all
  // pages, the root is printed even when a folder was selected.
  if (!AskForPrinter(m_view.window(), printer, !start->IsRoot(), &selection, m_dialogHook)) return;
  Print(printer, selection ? *start : *m_view.Document()->GetRoot());
}

bool CViewPrinting::Print(QPrinter& printer, const CEntry& start) {
  CEntryPrinter listing(start);
  return RunPrintJob(
      m_view.window(), printer,
      [&](QPagedPaintDevice& device, const QString& jobName, PPrintJob::Progress progress) {
        // The lambda captures the listing by reference. This holds because RunPrintJob calls the
        // body before returning.
        return listing.Print(device, m_settings, jobName, std::move(progress));
      });
}

}  // namespace quillock
