#pragma once
// The program's print run: the printer dialog (or a test's stand-in), then
// one job with the wait cursor and the progress window with its Cancel.
#include <QString>
#include <functional>

#include "printing/print_job.h"

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace quillock {

// Stands in for the print dialog (tests print to a PDF file). It sets up the
// printer and returns false for Cancel; *selection tells whether only the
// selection is printed (offered only when `selectionAvailable`).
using PrintDialogHook =
    std::function<bool(QPrinter& printer, bool selectionAvailable, bool* selection)>;

// Shows the print dialog for `printer` (the page range is never offered);
// false for Cancel.
bool AskForPrinter(QWidget* owner, QPrinter& printer, bool selectionAvailable, bool* selection,
                   const PrintDialogHook& hook);

// Draws the job on the device under the job name; false when the device
// cannot be painted on.
using PrintJobBody = std::function<bool(QPagedPaintDevice& device, const QString& jobName,
                                        PPrintJob::Progress progress)>;

// Prints one job on `printer` under the program's job name. False when the
// printer could not be used (the user was told).
bool RunPrintJob(QWidget* owner, QPrinter& printer, const PrintJobBody& body);

}  // namespace quillock
