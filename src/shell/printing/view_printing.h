#pragma once
// CViewPrinting: the print commands of the main view: Page Setup, Print
// Setup and Print (the listing of the whole file, or of the selected folder
// or entry).
#include <QString>
#include <functional>
#include <memory>

#include "printing/print_settings.h"
#include "shell/mainwindow/view_part.h"
#include "shell/printing/print_run.h"

class QPrinter;

namespace quillock {

class CEntry;

class CViewPrinting : public CViewPart {
 public:
  explicit CViewPrinting(CMainView& view);
  ~CViewPrinting() override;

  bool Handles(int id) const override;
  bool CanExecute(int id) const override;
  void Execute(int id) override;

  // The entry or folder the listing starts at: the selection, or the root.
  CEntry* StartEntry() const;
  // Prints the listing below `start` on the printer; false when the printer
  // could not be used (the user was told).
  bool Print(QPrinter& printer, const CEntry& start);

  PPrintSettings& Settings() { return m_settings; }

  // Replaces the print dialog (tests print to a PDF file).
  void SetPrintDialogHook(PrintDialogHook hook) { m_dialogHook = std::move(hook); }

 private:
  void PageSetup();
  void PrintSetup();
  void PrintCommand();

  PPrintSettings m_settings;
  std::unique_ptr<QPrinter> m_printer;  // the printer chosen in Print Setup
  PrintDialogHook m_dialogHook;
};

}  // namespace quillock
