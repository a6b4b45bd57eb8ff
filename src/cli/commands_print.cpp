// quillock-cli print: the printed listing of a file, a folder or an entry
// as a PDF file, without a display or a printer.
#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <cstdlib>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "framework/secret_file.h"
#include "framework/settings.h"
#include "framework/string_table.h"
#include "model/entry.h"
#include "printing/entry_printer.h"

namespace quillock::cli {
namespace {

constexpr uint32_t kJobName = 20098;  // "Tarnwick Quillock"

// Reads FILE, an optional PATH inside it and the output name, opens the document with the second
// argument true (as the other commands that never save it do), and builds the whole PDF in memory
// before any file is written.
int CmdPrint(const Args& raw) {
  Arguments args(raw, {"-o", "--output"}, {"--no-password"});
  args.ExpectPositional(1, 2);
  std::optional<std::string> out = args.Value("-o");
  if (!out) out = args.Value("--output");
  // When both -o and --output are given, -o wins; an empty value is treated the same as a missing
  // one.
  if (!out || out->empty()) throw UsageError("the PDF file to write is missing (-o OUT.pdf)");
  auto doc = OpenDocument(args.Positional()[0], true, args.Flag("--no-password"));
  // Without PATH the listing starts at the root, so the whole file is printed.
  const CEntry* start =
      args.Positional().size() > 1 ? FindNode(*doc, args.Positional()[1]) : doc->GetRoot();

  // Fonts and painting need a GUI application, but no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt keeps references to argc and argv for the life of the application object, so both are
  // locals that outlive app within this function.
  int argc = 1;
  char name[] = "quillock-cli";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);

  // The page setup of the program.
  PPrintSettings settings;
  // The settings store is opened first so that Load reads the program's stored page setup rather
  // than defaults.
  OpenAppSettings();
  settings.Load(AppSettings());
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&pdf);
    // The paper follows the locale: a metric measurement system gives A4, any other gives Letter.
    writer.setPageSize(QPageSize(QLocale().measurementSystem() == QLocale::MetricSystem
                                     ? QPageSize::A4
                                     : QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(600);
    // One string-table text serves as the PDF title, the creator and the print job name.
    const QString jobName = QString::fromStdU16String(LoadString(kJobName));
    writer.setTitle(jobName);
    writer.setCreator(jobName);
    CEntryPrinter printer(*start);
    // A failed print throws here, before WriteSecretFile, so no partial PDF reaches the output
    // path.
    if (!printer.Print(writer, settings, jobName)) throw UserError("cannot write the PDF");
  }
  const QByteArray bytes = pdf.data();
  // The QByteArray's char data is viewed as bytes, with no copy, for the file writer.
  WriteSecretFile(std::filesystem::path(*out),
                  std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                           size_t(bytes.size())));
  return kExitOk;
}

const CliCommand kPrintCommands[] = {
    {"print", "FILE [PATH] -o OUT.pdf",
     "the printed listing of the file, a folder or an entry\nas PDF (passwords in plain text)",
     CmdPrint},
};

}  // namespace

std::span<const CliCommand> PrintCommands() {
  return kPrintCommands;
}

}  // namespace quillock::cli
