#include "shell/printing/view_printing.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

#include "framework/settings.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "printing/entry_printer.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_view.h"
#include "shell/options/options_texts.h"
#include "shell/printing/page_setup_dlg.h"

namespace quillock {

using namespace options_texts;

CViewPrinting::CViewPrinting(CMainView& view) : CViewPart(view) {
  m_settings.Load(AppSettings());
}

CViewPrinting::~CViewPrinting() = default;

bool CViewPrinting::Handles(int id) const {
  return id == cmd::kPageSetup || id == cmd::kPrintSetup || id == cmd::kPrint;
}

bool CViewPrinting::CanExecute(int id) const {
  if (id == cmd::kPrint) return m_view.Document() && m_view.Document()->GetRoot();
  return true;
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
  if (selected && !selected->IsSearchFolder()) return selected;
  return m_view.Document() ? m_view.Document()->GetRoot() : nullptr;
}

void CViewPrinting::PageSetup() {
  PPrintSettings edited = m_settings;
  CPageSetupDlg dlg(edited, m_view.window());
  if (dlg.exec() != QDialog::Accepted) return;
  m_settings = edited;
  m_settings.Save(AppSettings());
}

void CViewPrinting::PrintSetup() {
  if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dlg(m_printer.get(), m_view.window());
  dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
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
  const bool selectionAvailable = !start->IsRoot();
  bool selection = false;
  if (m_dialogHook) {
    if (!m_dialogHook(printer, selectionAvailable, &selection)) return;
  } else {
    QPrintDialog dlg(&printer, m_view.window());
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, selectionAvailable);
    dlg.setPrintRange(selectionAvailable ? QAbstractPrintDialog::Selection
                                         : QAbstractPrintDialog::AllPages);
    if (dlg.exec() != QDialog::Accepted) return;
    selection = selectionAvailable && dlg.printRange() == QAbstractPrintDialog::Selection;
  }
  Print(printer, selection ? *start : *m_view.Document()->GetRoot());
}

bool CViewPrinting::Print(QPrinter& printer, const CEntry& start) {
  if (!printer.isValid()) {
    MessageBox(m_view.window(), kNoPrinterDefaults, QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  printer.setFullPage(true);
  const QString jobName = LoadQString(kJobName);
  printer.setDocName(jobName);
  QProgressDialog progress(m_view.window());
  progress.setWindowTitle(LoadQString(kPrinting));
  progress.setLabelText(jobName);
  progress.setRange(0, 0);
  progress.setMinimumDuration(0);
  progress.setWindowModality(Qt::WindowModal);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  PPrintJob::Progress callbacks;
  callbacks.page = [&](int page) {
    progress.setLabelText(
        jobName + QLatin1Char('\n') +
        LoadQString(kPageNumber).replace(QStringLiteral("%1"), QString::number(page)));
    QApplication::processEvents();
  };
  callbacks.cancelled = [&] { return progress.wasCanceled(); };
  CEntryPrinter listing(start);
  const bool started = listing.Print(printer, m_settings, jobName, callbacks);
  if (progress.wasCanceled()) printer.abort();
  QApplication::restoreOverrideCursor();
  if (!started) {
    MessageBox(m_view.window(), kCannotStartDoc, QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  return true;
}

}  // namespace quillock
