/*
 * Holds the two steps of printing, used in this order on the same printer. AskForPrinter lets the
 * user, or a test hook, set up the printer and choose between the whole listing and the selection.
 * RunPrintJob then checks the printer, names the job and shows a busy progress window with the
 * wait cursor. While the caller's body draws, each page updates the window and polls its Cancel
 * button.
 */
#include "shell/printing/print_run.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/options/options_texts.h"

namespace quillock {

using namespace options_texts;

bool AskForPrinter(QWidget* owner, QPrinter& printer, bool selectionAvailable, bool* selection,
                   const PrintDialogHook& hook) {
  *selection = false;
  // With a hook, no dialog is shown and the hook alone sets the printer and the selection flag,
  // which was cleared above so it has a known value.
  if (hook) return hook(printer, selectionAvailable, selection);
  QPrintDialog dlg(&printer, owner);
  dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dlg.setOption(QAbstractPrintDialog::PrintSelection, selectionAvailable);
  dlg.setPrintRange(selectionAvailable ? QAbstractPrintDialog::Selection
                                       : QAbstractPrintDialog::AllPages);
  if (dlg.exec() != QDialog::Accepted) return false;
  *selection = selectionAvailable && dlg.printRange() == QAbstractPrintDialog::Selection;
  return true;
}

bool RunPrintJob(QWidget* owner, QPrinter& printer, const PrintJobBody& body) {
  if (!printer.isValid()) {
    MessageBox(owner, kNoPrinterDefaults, QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  // With full page on, the body's coordinates start at the paper corner rather than at the
  // printable area.
  printer.setFullPage(true);
  const QString jobName = LoadQString(kJobName);
  printer.setDocName(jobName);
  QProgressDialog progress(owner);
  progress.setWindowTitle(LoadQString(kPrinting));
  progress.setLabelText(jobName);
  // A 0..0 range shows a busy indicator. A minimum duration of 0 shows the window at once.
  progress.setRange(0, 0);
  progress.setMinimumDuration(0);
  progress.setWindowModality(Qt::WindowModal);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  PPrintJob::Progress callbacks;
  callbacks.page = [&](int page) {
    progress.setLabelText(
        jobName + QLatin1Char('\n') +
        LoadQString(kPageNumber).replace(QStringLiteral("%1"), QString::number(page)));
    // Processing events between pages lets a Cancel click register, which the cancelled callback
    // then reports to the body.
    QApplication::processEvents();
  };
  callbacks.cancelled = [&] { return progress.wasCanceled(); };
  const bool started = body(printer, jobName, callbacks);
  // The cursor is restored on both paths. The warning about starting the document appears only
  // when the body returned false.
  if (progress.wasCanceled()) printer.abort();
  QApplication::restoreOverrideCursor();
  if (!started) {
    MessageBox(owner, kCannotStartDoc, QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  return true;
}

}  // namespace quillock
