// Printing: the listing of a folder as the print command makes it (checked
// in the PDF's text), page breaks around a long row, and the page setup.
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>

#include "app_test_support.h"
#include "framework/settings.h"
#include "model/data_object_factory.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "model/tan_list.h"
#include "model/text_objects.h"
#include "printing/entry_printer.h"
#include "printing/print_job.h"
#include "shell/app/startup_dlg.h"
#include "shell/app/the_app.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"
#include "shell/printing/page_setup_dlg.h"
#include "shell/printing/view_printing.h"
#include "shell/tools/tan_list_dlg.h"
#include "support/doc_builder.h"

using namespace quillock;
using namespace quillock::test;

namespace {

// The text of pages first..last of a PDF (pdftotext from poppler-utils).
QString PdfText(const QString& pdf, int first = 0, int last = 0) {
  // The -layout option keeps each row's columns on one text line. The regular expressions below
  // depend on that, since they match label, padding and value together. With first at 0 the whole
  // document is read; otherwise first and last are passed as the 1-based -f/-l page bounds.
  QStringList args{QStringLiteral("-layout")};
  if (first > 0) args << "-f" << QString::number(first) << "-l" << QString::number(last);
  args << pdf << QStringLiteral("-");
  QProcess p;
  // The trailing "-" sends the text to standard output. If the tool cannot start or times out, the
  // result is empty, so the callers' contains checks fail instead of crashing.
  p.start(QStringLiteral("pdftotext"), args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the count from pdfinfo's "Pages:" line, so "Pages:          3" gives 3. Returns -1 when
// the line is absent, which fails any comparison with a real page count.
int PdfPages(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {pdf});
  p.waitForFinished(30000);
  const QString info = QString::fromUtf8(p.readAllStandardOutput());
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Converts through toStdString (UTF-8 bytes) into the path type that SaveAs takes.
std::filesystem::path Fs(const QString& path) {
  return std::filesystem::path(path.toStdString());
}

using test::AddText;

}  // namespace

// Qt Test runs each private slot as a test. HeaderAndFooterTemplates_data supplies the rows for
// HeaderAndFooterTemplates, which runs once per row.
class PrintingTest : public QObject {
  Q_OBJECT
 private slots:
  // Keeps the application running when a test closes its last window, so later slots still have a
  // live application.
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void PrintCommandListsTheSelectedFolderInPlainText();
  void LongRowStartsANewPageAndIsNotContinued();
  void HeaderAndFooterTemplates_data();
  void HeaderAndFooterTemplates();
  void PrinterSettingsRoundTrip();
  void PageSetupStoresMarginsAndTemplates();
  void TanListPrintsItsRowsAsShown();
};

// Saves a file made with NewDocument's third argument true, which contains the folders searched
// below. It then opens the file through the whole application and prints the selected folder
// through the menu command.
void PrintingTest::PrintCommandListsTheSelectedFolderInPlainText() {
  TempConfig config;
  MessageRecorder messages;
  const QString file = config.Path(QStringLiteral("p.kvault"));
  {
    // The scope destroys this document before the application opens the same file.
    CMainDoc doc;
    doc.NewDocument(2, u"pw", true);
    doc.SaveAs(Fs(file));
  }
  CTheApp app;
  AnswerStartup(app);
  QVERIFY(app.InitInstance({file}));
  CMainView* view = app.Frame()->View();
  CEntry* bank = app.Document()->FindEntryByBarPath(u"Online Banking");
  QVERIFY(bank);
  QVERIFY(view->SelectEntryById(bank->GetId()));
  const QString pdf = config.Path(QStringLiteral("out.pdf"));
  bool offered = false;
  // The hook stands in for the print dialog. It sends output to a PDF and records whether
  // "Selection" would be offered. It also answers it with true, so only the selected folder is
  // printed.
  view->Printing().SetPrintDialogHook([&](QPrinter& printer, bool available, bool* selection) {
    offered = available;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    *selection = true;
    return true;
  });
  // The warning comes first; No prints nothing.
  messages.answer = QMessageBox::No;
  app.Frame()->OnCommand(cmd::kPrint);
  QCOMPARE(messages.texts.size(), 1);
  QVERIFY(!QFile::exists(pdf));
  messages.answer = QMessageBox::Yes;
  app.Frame()->OnCommand(cmd::kPrint);
  QVERIFY(offered);
  QVERIFY(QFile::exists(pdf));
  const QString text = PdfText(pdf);
  // Each entry row is headed by its bar path joined with " | ". Its data objects follow as label,
  // padding, value, hence the \s+ between them.
  QVERIFY2(text.contains(QStringLiteral("Online Banking | My Bank | Access")), qPrintable(text));
  QVERIFY(text.contains(QStringLiteral("Online Banking | My Bank | PIN card")));
  QVERIFY(QRegularExpression(QStringLiteral("User name\\s+Donald Duck")).match(text).hasMatch());
  QVERIFY(QRegularExpression(QStringLiteral("PIN\\s+718093")).match(text).hasMatch());
  // Only the folder: nothing of other folders, no heading of the folder itself.
  QVERIFY(!text.contains(QStringLiteral("Hotmail")));
  // MultilineOption makes ^ and $ match at every line. So this check only fails on a line holding
  // the folder's name alone, which would be a heading row for the selected folder.
  QVERIFY(!QRegularExpression(QStringLiteral("^\\s*Online Banking\\s*$"),
                              QRegularExpression::MultilineOption)
               .match(text)
               .hasMatch());
  // The default header: job name and page number.
  QVERIFY(text.contains(QStringLiteral("Tarnwick Quillock")));
}

// Prints a fresh document's root straight through CEntryPrinter, without the application, to check
// how a row taller than the space left on a page is placed.
void PrintingTest::LongRowStartsANewPageAndIsNotContinued() {
  TempConfig config;
  CMainDoc doc;
  doc.NewDocument(2, u"pw", false);
  // Creates a non-folder entry (second argument false) and inserts it under the root, since a
  // nullptr parent puts it where GetRoot's listing finds it.
  auto add = [&](std::u16string_view name) {
    return doc.InsertEntry(nullptr, doc.CreateEntry(name, false), true);
  };
  CEntry* first = add(u"First");
  AddText(*first, u"User", u"alpha");
  CEntry* longOne = add(u"Long");
  std::u16string memo;
  for (int i = 1; i <= 150; ++i)
    memo += u"memo line " + QString::number(i).toStdU16String() + u"\n";
  AddText(*longOne, u"Memo", memo);
  CEntry* last = add(u"Last");
  AddText(*last, u"User", u"omega");

  const QString pdf = config.Path(QStringLiteral("long.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  // With full page on, the page rectangle is the whole sheet, so the margins from PPrintSettings
  // alone place the text.
  printer.setFullPage(true);
  PPrintSettings settings;
  // In a template, the two characters \t (escaped here as "\\t") are a tab stop. This footer
  // therefore puts the page number &p after two tab stops.
  settings.footer = QStringLiteral("\\t\\t&p");
  CEntryPrinter listing(*doc.GetRoot());
  QCOMPARE(listing.GetRowCount(), 6);
  QVERIFY(listing.Print(printer, settings, QStringLiteral("Job")));
  // Three pages result because the long row goes to page 2 rather than sharing page 1, and the
  // next entry lands on page 3.
  QCOMPARE(PdfPages(pdf), 3);
  const QString page1 = PdfText(pdf, 1, 1);
  QVERIFY(page1.contains(QStringLiteral("alpha")));
  QVERIFY(page1.contains(QStringLiteral("Long")));
  QVERIFY(!page1.contains(QStringLiteral("memo line 1")));
  QVERIFY(PdfText(pdf, 2, 2).contains(QStringLiteral("memo line 1\n")));
  const QString page3 = PdfText(pdf, 3, 3);
  QVERIFY(page3.contains(QStringLiteral("Last")));
  QVERIFY(page3.contains(QStringLiteral("omega")));
  // Nothing of the long row follows it onto page 3: it is not continued.
  QVERIFY(!page3.contains(QStringLiteral("memo line")));
}

// Each row pairs a template with the lines TemplateLines must return. The two-character escape \n
// (written "\\n") splits lines, and a leading empty line is dropped. An empty template gives no
// lines, a real newline character stays inside one line, and \t escapes are left as they are.
void PrintingTest::HeaderAndFooterTemplates_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("lines");
  QTest::newRow("empty") << QString() << QStringList{};
  QTest::newRow("default") << QStringLiteral("&d &t\\t&j\\t&p") << QStringList{"&d &t\\t&j\\t&p"};
  QTest::newRow("two lines") << QStringLiteral("a\\nb") << QStringList{"a", "b"};
  QTest::newRow("leading line feed") << QStringLiteral("\\na") << QStringList{"a"};
  QTest::newRow("real line feed is text") << QStringLiteral("a\nb") << QStringList{"a\nb"};
}

void PrintingTest::HeaderAndFooterTemplates() {
  QFETCH(QString, text);
  // QTEST compares the result with the "lines" column of the current data row.
  QTEST(TemplateLines(text), "lines");
}

// Checks three things: the defaults read from a fresh PSettingsStore, a Save/Load round trip, and
// that values which fail to parse are skipped one field at a time.
void PrintingTest::PrinterSettingsRoundTrip() {
  PSettingsStore store;
  PPrintSettings defaults;
  defaults.Load(store);
  QCOMPARE(defaults.font.Format(), QStringLiteral("-98,0,0,0,400,0,0,0,0,3,2,1,34,Arial"));
  QCOMPARE(defaults.header, QStringLiteral("&d &t\\t&j\\t&p"));
  QVERIFY(defaults.footer.isEmpty());

  PPrintSettings s;
  // Parse accepts this fourteen-field string, and the stored form reads back with point size 12.
  QVERIFY(s.font.Parse(QStringLiteral("-120,0,0,0,700,1,0,0,0,3,2,1,34,Liberation Serif")));
  s.margins = {5, 6, 7, 8};
  s.header = QStringLiteral("&p");
  s.footer = QStringLiteral("\\t&j");
  s.Save(store);
  PPrintSettings read;
  read.Load(store);
  QCOMPARE(read.font.Format(), s.font.Format());
  QCOMPARE(read.font.PointSize(), 12);
  QVERIFY(read.margins == s.margins);
  QCOMPARE(read.header, s.header);
  QCOMPARE(read.footer, s.footer);

  // Damaged values leave what was there.
  store.WriteString(u"Printer", u"Font", u"12,Arial");
  store.WriteString(u"Printer", u"Margins", u"1,2,x,4");
  read.Load(store);
  QCOMPARE(read.font.faceName, QStringLiteral("Liberation Serif"));
  QVERIFY(read.margins == s.margins);
}

// On accept, the dialog writes into s. Margins are held in millimetres and shown in centimetres or
// inches, so factor is 10 or 25.4. For example, a 10 mm margin shows as "1.0" or "0.4".
void PrintingTest::PageSetupStoresMarginsAndTemplates() {
  PPrintSettings s;
  CPageSetupDlg dlg(s);
  const double factor = dlg.IsMetric() ? 10.0 : 25.4;
  QCOMPARE(dlg.MarginField(0)->text(), QString::asprintf("%.1f", 10 / factor));
  // Typing 25 mm: metric gives "2.5", which reads back as 25. In inches 25/25.4 shows as "1.0",
  // which reads back as about 25.4. That is why the check allows a difference of 1.
  dlg.MarginField(0)->setText(QString::asprintf("%.1f", 25 / factor));
  dlg.FooterField()->clear();
  // Inserted one after the other into the cleared field, the two placeholders build the escape
  // text "\t&p".
  CPageSetupDlg::InsertPlaceholder(dlg.FooterField(), 4);  // TabStop
  CPageSetupDlg::InsertPlaceholder(dlg.FooterField(), 2);  // Page Number
  dlg.accept();
  QVERIFY(std::abs(s.margins[0] - 25) <= 1);
  QCOMPARE(s.margins[1], 10);
  QCOMPARE(s.footer, QStringLiteral("\\t&p"));
}

QTEST_MAIN(PrintingTest)
void PrintingTest::TanListPrintsItsRowsAsShown() {
  TempConfig config;
  CMainDoc doc;
  doc.NewDocument(2, u"pw", false);
  CEntry* bank = doc.InsertEntry(nullptr, doc.CreateEntry(u"Bank", false), true);
  auto* list = static_cast<CTANList*>(
      bank->AddDataObject(CreateDataObject<CTANList>(&doc.GetKeyObject(), u"TANs")));
  list->AddTAN(u"1", u"482913", u"ben-a");
  // SetUsageTime(1) marks the second TAN as used. Its Usage text is whatever the dialog shows for
  // that time, so the test reads it back instead of spelling it out.
  list->AddTAN(u"2", u"771204", u"").SetUsageTime(1);
  CTANListDlg dialog(*list, nullptr);
  const QString pdf = config.Path(QStringLiteral("tans.pdf"));
  bool asked = false;
  // Starting true means the later check passes only if the hook ran and was told that no selection
  // is available.
  bool selectionOffered = true;
  // The selection flag is left untouched because a TAN list has nothing to select.
  dialog.SetPrintDialogHook([&](QPrinter& printer, bool available, bool*) {
    asked = true;
    selectionOffered = available;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  });
  QTest::mouseClick(dialog.PrintButton(), Qt::LeftButton);
  QVERIFY(asked && !selectionOffered);  // no "Selection" for the TAN list
  const QString text = PdfText(pdf);
  QVERIFY2(QRegularExpression(QStringLiteral("Index\\s+TAN\\s+BEN\\s+Usage\\s+Amount\\s+Note"))
               .match(text)
               .hasMatch(),
           qPrintable(text));
  // An unused TAN shows "<free>" in its Usage column.
  QVERIFY(
      QRegularExpression(QStringLiteral("1\\s+482913\\s+ben-a\\s+<free>")).match(text).hasMatch());
  // Takes the second row's Usage column from the dialog itself, so the PDF is matched against what
  // the list displays. QRegularExpression::escape then makes any special characters in it literal.
  const QString used = dialog.List()->topLevelItem(1)->text(CTANListDlg::kUsage);
  QVERIFY(used != QStringLiteral("<free>"));
  QVERIFY(QRegularExpression(QStringLiteral("2\\s+771204\\s+") + QRegularExpression::escape(used))
              .match(text)
              .hasMatch());
  QVERIFY(text.contains(QStringLiteral("Tarnwick Quillock")));
}

#include "printing_test.moc"
