// The import, export and merge dialogs driven through their widgets, and the
// three commands run from the main window.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "app_test_support.h"
#include "framework/paths.h"
#include "interchange/kvault_export.h"
#include "model/main_doc.h"
#include "model/text_objects.h"
#include "shell/app/new_file_prompt.h"
#include "shell/app/startup_dlg.h"
#include "shell/app/the_app.h"
#include "shell/common/qt_text.h"
#include "shell/interchange/csv_import_dlg.h"
#include "shell/interchange/export_dlg.h"
#include "shell/interchange/file_prompts.h"
#include "shell/interchange/import_dlg.h"
#include "shell/interchange/interchange_commands.h"
#include "shell/interchange/merge_dlg.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/entry_tree_model.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"
#include "support/doc_builder.h"

using namespace quillock;
using namespace quillock::test;

namespace {

QString Fixture(const char* name) {
  return QStringLiteral(QUILLOCK_TEST_DATA_DIR "/interchange/") + QString::fromUtf8(name);
}

std::filesystem::path Fs(const QString& path) {
  return ToFsPath(FromQString(path));
}

// Open truncates, so writing to a path again replaces its content. A failed open records the
// failure and returns only from this helper.
void WriteText(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

using test::AddNode;

}  // namespace

class InterchangeDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  // With quit-on-last-window off, closing a dialog or the main frame inside one test function does
  // not make the application quit before the remaining slots run.
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  // Each test function gets its own temporary configuration folder and a fresh recorder, so
  // message texts and stored export settings from one function never show up in the next.
  void init() {
    m_config = std::make_unique<TempConfig>();
    m_messages = std::make_unique<MessageRecorder>();
  }
  // The hooks are process-wide and several capture a test's locals by reference. They are cleared
  // here before the recorder and configuration go away, so no later dialog calls into a dead
  // lambda.
  void cleanup() {
    SetFileChooserHook(nullptr);
    SetFilePasswordHook(nullptr);
    SetOpenFileHook(nullptr);
    CImportCSVDlg::SetColumnEditorHook(nullptr);
    CMergeListBox::SetMenuHook(nullptr);
    m_messages.reset();
    m_config.reset();
  }

  void csvDialogGuessesAndRebuildsColumns();
  void csvDialogTellsWhyAFileIsRefused();
  void columnDialogEditsPromptTypeAndExclusion();
  void mergeDialogEnableRules();
  void importDialogChoosesFileFormatAndTarget();
  void exportDialogScopeFormatAndTarget();
  void exportDialogProtectsPasswordFiles();
  void importAndMergeFromTheMainWindow();

 private:
  // Path(name) gives a file path inside this test's temporary folder, so the tests can write
  // freely there.
  std::unique_ptr<TempConfig> m_config;
  // texts collects every message shown during the test, in order. answer is the button the
  // recorder returns to any question.
  std::unique_ptr<MessageRecorder> m_messages;
};

void InterchangeDialogsTest::csvDialogGuessesAndRebuildsColumns() {
  // The file has three lines: a header and two data lines, separated by semicolons.
  const QString path = m_config->Path(QStringLiteral("in.csv"));
  WriteText(path, "Title;User;Password;URL\nMail;jane;pw;https://m.example.com/\nBank;joe;p2;x\n");
  CCsvImport csv(Fs(path));
  // The separator, qualifier and header flag are guessed before the dialog is built, and the
  // dialog's controls start from those guesses.
  csv.GuessAndLoad();
  CImportCSVDlg dialog(csv);
  dialog.show();
  QCOMPARE(dialog.SeparatorCombo()->currentText(), QStringLiteral("<Semicolon>"));
  QCOMPARE(dialog.QualifierCombo()->currentText(), QStringLiteral("<None>"));
  QVERIFY(dialog.HeaderBox()->isChecked());
  QTreeWidget* columns = dialog.ColumnList();
  // One column per header field: four fields give four rows in the column list.
  QCOMPARE(columns->topLevelItemCount(), 4);
  QCOMPARE(columns->topLevelItem(0)->text(1), QString());  // no prompt for the entry name
  QCOMPARE(columns->topLevelItem(0)->text(2), QStringLiteral("Entry name"));
  QCOMPARE(columns->topLevelItem(1)->text(1), QStringLiteral("User"));
  QCOMPARE(columns->topLevelItem(2)->text(2), QStringLiteral("Password"));
  QCOMPARE(columns->topLevelItem(3)->text(2), QStringLiteral("URL"));
  QCOMPARE(columns->topLevelItem(3)->text(3), QStringLiteral("Yes"));
  // Two preview rows, not three, because the guessed header line is taken as column names.
  QCOMPARE(dialog.Preview()->model()->rowCount(), 2);
  QCOMPARE(dialog.Preview()->model()->headerData(1, Qt::Horizontal).toString(),
           QStringLiteral("User"));

  // Another separator reads the file again; the header off shows the first line as data.
  dialog.SeparatorCombo()->setCurrentIndex(0);  // <Comma>
  // With a comma separator no line splits, so each line is a single field and the list shrinks to
  // one column.
  QCOMPARE(columns->topLevelItemCount(), 1);
  // Typing the separator as edit text rather than picking a list item also reloads: ";" brings the
  // four columns back.
  dialog.SeparatorCombo()->setEditText(QStringLiteral(";"));
  QCOMPARE(columns->topLevelItemCount(), 4);
  dialog.HeaderBox()->setChecked(false);
  // With the header off, all three lines become data rows and the columns get generic names.
  QCOMPARE(dialog.Preview()->model()->rowCount(), 3);
  // Column types survive the reload by position. Column 0 is still the entry name even though its
  // name is now generic.
  QCOMPARE(columns->topLevelItem(0)->text(2), QStringLiteral("Entry name"));  // kept by position
  QCOMPARE(dialog.Preview()->model()->headerData(0, Qt::Horizontal).toString(),
           QStringLiteral("Column 1"));

  // A click on a preview column edits that column; a second entry-name
  // column takes the type from the first.
  QString edited;
  // The hook replaces the interactive column editor. It receives the column to change in place and
  // returns true to keep the changes.
  CImportCSVDlg::SetColumnEditorHook([&](CCsvColumn& column) {
    edited = ToQString(column.name);
    column.type = CsvColumnType::kEntryName;
    column.prompt = u"ignored for names";
    return true;
  });
  // Emitting the header signal acts as a click on the second preview column. With the header off
  // its name is "Column 2", index 1 plus one.
  emit dialog.Preview()->horizontalHeader()->sectionClicked(1);
  QCOMPARE(edited, QStringLiteral("Column 2"));
  QCOMPARE(columns->topLevelItem(1)->text(2), QStringLiteral("Entry name"));
  // Only one column may be the entry name. Making column 1 the entry name turns the former one,
  // column 0, into a plain text field.
  QCOMPARE(columns->topLevelItem(0)->text(2), QStringLiteral("Text field"));

  // Only the selected lines.
  dialog.SelectedButton()->setChecked(true);
  // Row 2 is the third line of the file, the "Bank" line, because the header is off. The selection
  // reported after OK is exactly {2}.
  dialog.Preview()->selectRow(2);
  dialog.accept();
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QVERIFY(dialog.Selection());
  QCOMPARE(*dialog.Selection(), (std::vector<size_t>{2}));

  // A file without data: OK says so and the dialog stays.
  const QString empty = m_config->Path(QStringLiteral("empty.csv"));
  WriteText(empty, "");
  CCsvImport none(Fs(empty));
  none.GuessAndLoad();
  CImportCSVDlg noData(none);
  noData.show();
  noData.accept();
  // A QDialog's result starts as Rejected. Seeing it here means OK showed the message and never
  // finished the dialog.
  QCOMPARE(noData.result(), int(QDialog::Rejected));
  QCOMPARE(m_messages->texts.value(0),
           QStringLiteral("No data found. Check settings, then try again."));
}

void InterchangeDialogsTest::csvDialogTellsWhyAFileIsRefused() {
  const QString path = m_config->Path(QStringLiteral("in.csv"));
  // The explicit length of 26 is needed because the literal holds a NUL, and the plain char*
  // constructor would stop there. The header line is 15 bytes and "Mail,pa", NUL, "ss" and the
  // newline add 11.
  WriteText(path, QByteArray("Title,Password\nMail,pa\0ss\n", 26));
  CCsvImport csv(Fs(path));
  csv.GuessAndLoad();
  CImportCSVDlg dialog(csv);
  dialog.show();
  dialog.accept();
  QCOMPARE(m_messages->texts.value(0),
           QStringLiteral("Line 2 holds a NUL character. Nothing was imported."));
  // The refusal keeps the dialog open so the user can change the settings.
  QVERIFY(dialog.isVisible());
}

void InterchangeDialogsTest::columnDialogEditsPromptTypeAndExclusion() {
  CCsvColumn column;
  column.name = u"Column 2";
  column.type = CsvColumnType::kUrl;
  CColumnDataDlg dialog(column);
  QStringList types;
  // The type names are read in combo order, so the comparison below also checks their index order;
  // index 1 is "Memo field".
  for (int i = 0; i < dialog.TypeCombo()->count(); ++i) types << dialog.TypeCombo()->itemText(i);
  QCOMPARE(types, (QStringList{"Text field", "Memo field", "Password", "URL", "Entry name",
                               "Folder name", "Folder tree"}));
  QCOMPARE(dialog.TypeCombo()->currentText(), QStringLiteral("URL"));
  QTest::keyClicks(dialog.PromptEdit(), QStringLiteral("Web"));
  dialog.TypeCombo()->setCurrentIndex(1);
  dialog.ExcludeBox()->setChecked(true);
  // Column() returns the edited copy. The prompt, type and exclusion come from the widgets, and
  // the name is passed through unchanged.
  CCsvColumn result = dialog.Column();
  QCOMPARE(ToQString(result.prompt), QStringLiteral("Web"));
  QCOMPARE(result.type, CsvColumnType::kMemo);
  QVERIFY(result.excluded);
  QCOMPARE(ToQString(result.name), QStringLiteral("Column 2"));
}

void InterchangeDialogsTest::mergeDialogEnableRules() {
  // Rows 0 and 2 keep the default state, which the dialog shows as new rows. Only row 1 is marked
  // changed.
  std::vector<CMergeRow> rows(3);
  rows[0].path = SecureString(u"New one");
  rows[1].path = SecureString(u"Folder | Changed");
  rows[1].state = kMergeChanged;
  rows[2].path = SecureString(u"New two");
  // The file dialog's filter shows only password files.
  QCOMPARE(QtFileFilter(LoadQString(20125)), QStringLiteral("Quillock File(.kvault) (*.kvault)"));
  CMergeDlg dialog(rows, QStringLiteral("other.kvault"));
  dialog.show();
  // The window must be exposed before the item rectangles and header positions used for the mouse
  // click below are valid.
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  QVERIFY(dialog.findChild<QLabel*>()->text().contains(QStringLiteral("from other.kvault that")));
  CMergeListBox* list = dialog.List();
  QCOMPARE(list->topLevelItem(1)->text(CMergeListBox::kColumnState), QStringLiteral("Changed"));
  QCOMPARE(list->topLevelItem(1)->text(CMergeListBox::kColumnOperation), QStringLiteral("Nothing"));

  // Only "New" rows selected: no Overwrite.
  list->topLevelItem(0)->setSelected(true);
  list->topLevelItem(2)->setSelected(true);
  // A button is disabled when every selected row already has its operation. Both new rows start at
  // "Nothing", and no changed row is selected, so Overwrite is off.
  QVERIFY(!dialog.NothingButton()->isEnabled());
  QVERIFY(dialog.ImportButton()->isEnabled());
  QVERIFY(!dialog.OverwriteButton()->isEnabled());
  QTest::mouseClick(dialog.ImportButton(), Qt::LeftButton);
  QCOMPARE(rows[0].operation, int(kMergeImport));
  QCOMPARE(rows[2].operation, int(kMergeImport));
  QVERIFY(dialog.NothingButton()->isEnabled());
  // After Import, Import is disabled and Nothing enabled, because the selected rows now all carry
  // Import.
  QVERIFY(!dialog.ImportButton()->isEnabled());

  // A mix: Overwrite changes only the changed row.
  list->selectAll();
  QVERIFY(dialog.OverwriteButton()->isEnabled());
  // With all three rows selected, Overwrite reaches only the changed row 1. The new rows keep
  // Import, since overwriting needs an existing entry.
  QTest::mouseClick(dialog.OverwriteButton(), Qt::LeftButton);
  QCOMPARE(rows[0].operation, int(kMergeImport));
  QCOMPARE(rows[1].operation, int(kMergeOverwrite));
  QCOMPARE(list->topLevelItem(1)->text(CMergeListBox::kColumnOperation),
           QStringLiteral("Overwrite"));
  QVERIFY(!dialog.OverwriteButton()->isEnabled());

  // The drop-down mark of a "New" row offers two operations, the current one checked.
  QStringList offered;
  QString checked;
  // The hook is called instead of showing the menu. It records every offered action and the
  // checked one, and returns the first action as the user's choice.
  CMergeListBox::SetMenuHook([&](QMenu& menu) -> QAction* {
    for (QAction* action : menu.actions()) {
      offered << action->text();
      if (action->isChecked()) checked = action->text();
    }
    return menu.actions().first();
  });
  const QRect cell = list->visualItemRect(list->topLevelItem(0));
  // The right edge of the operation column in viewport coordinates: the column's left position
  // plus its width. The click lands 5 pixels inside that edge, where the drop-down mark is.
  const int right = list->header()->sectionViewportPosition(CMergeListBox::kColumnOperation) +
                    list->header()->sectionSize(CMergeListBox::kColumnOperation);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(right - 5, cell.center().y()));
  QCOMPARE(offered, (QStringList{"Nothing", "Import"}));
  QCOMPARE(checked, QStringLiteral("Import"));
  // The hook picked the first action, "Nothing", so row 0 drops its Import.
  QCOMPARE(rows[0].operation, int(kMergeNothing));
  offered.clear();
  // Opening the menu directly for the changed row shows that only changed rows get a third choice,
  // Overwrite.
  list->OpenOperationMenu(1, {});
  QCOMPARE(offered, (QStringList{"Nothing", "Import", "Overwrite"}));
}

void InterchangeDialogsTest::importDialogChoosesFileFormatAndTarget() {
  // Open dialogs using the combined filter get the fixture. Save dialogs and any other filter get
  // an empty string, the same result as cancelling.
  SetFileChooserHook([](bool save, const QString& filter) {
    return save || !filter.contains(QStringLiteral("*.kvault;*.csv;*.txt;*.xml"))
               ? QString()
               : Fixture("keepass2.xml");
  });
  // A non-empty folder name enables the folder target, labels it with that name and checks it.
  CNewImportDlg dialog(QStringLiteral("Work"), QString());
  dialog.Browse();
  QCOMPARE(dialog.File(), Fixture("keepass2.xml"));
  // The format follows the chosen file's content, and the description text follows the format.
  QCOMPARE(dialog.Format(), int(kImportKeePassXml));
  QCOMPARE(dialog.Description()->text(),
           QStringLiteral("Imports an XML file that has been exported with KeePass 2.x."));
  QCOMPARE(dialog.FolderButton()->text(), QStringLiteral("Folder 'Work'"));
  QVERIFY(dialog.FolderButton()->isChecked());
  dialog.FormatCombo()->setCurrentIndex(kImportCsv);
  QVERIFY(dialog.Description()->text().startsWith(QStringLiteral("Imports a file with")));

  // A file that is not there: the dialog says so and stays.
  int imports = 0;
  // The importer's result decides whether the dialog closes. The counter makes the first call
  // return false (1 > 1) and the second return true (2 > 1).
  dialog.SetImporter([&](int, const QString&, bool) { return ++imports > 1; });
  dialog.FileEdit()->setText(m_config->Path(QStringLiteral("missing.xml")));
  dialog.accept();
  QCOMPARE(m_messages->texts.value(0),
           QStringLiteral("Please enter an existing file that can be imported."));
  // A file that does not exist is refused before the importer is ever called, so the counter stays
  // 0.
  QCOMPARE(imports, 0);
  // The importer decides whether it closes.
  dialog.SetFile(Fixture("ewallet.txt"));
  QCOMPARE(dialog.Format(), int(kImportEWallet));
  dialog.accept();
  // First importer call: false, so the dialog stays and its result is still the initial Rejected.
  // The second accept below gets true and closes it as Accepted.
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
  dialog.accept();
  QCOMPARE(dialog.result(), int(QDialog::Accepted));

  // At the root the folder choice is off; without a file the dialog does not open.
  SetFileChooserHook([](bool, const QString&) { return QString(); });
  // An empty folder name means the import goes to the root: the root choice is checked and the
  // folder choice is disabled.
  CNewImportDlg atRoot{QString(), QString()};
  QVERIFY(atRoot.RootButton()->isChecked());
  QVERIFY(!atRoot.FolderButton()->isEnabled());
  // Run asks for a file first. The chooser now always returns an empty string, so Run ends as
  // Rejected without the dialog being used.
  QCOMPARE(atRoot.Run(), int(QDialog::Rejected));
}

void InterchangeDialogsTest::exportDialogScopeFormatAndTarget() {
  CMainDoc doc;
  doc.NewDocument(kCipherBlowfish, u"pw", false);
  CEntry* work = AddNode(doc, nullptr, u"Work", true);
  CEntry* mail = AddNode(doc, work, u"Mail");
  CEntry* leaf = AddNode(doc, nullptr, u"Leaf", true);
  auto text = std::make_unique<CSingleText>();
  text->SetKeyObject(&doc.GetKeyObject());
  text->SetLabel(u"User");
  text->SetValue(u"jane");
  // Mail gets one labelled value, "User" = "jane", which becomes the only data column of the CSV
  // export below.
  mail->AddDataObject(std::move(text));

  {
    // Without a selected node only the whole-document scope remains, and it is preselected.
    CNewExportDlg none(doc, nullptr);
    QVERIFY(none.ScopeButton(kScopeAll)->isChecked());
    QVERIFY(none.ScopeButton(kScopeFolder)->isHidden());
    QVERIFY(none.ScopeButton(kScopeSubfolders)->isHidden());
    QCOMPARE(none.ScopeButton(kScopeAll)->text(), QStringLiteral("Write &all data"));
  }
  {
    // The root's name in a new document is "Passwords", and the root has children, so the
    // subfolder scope is shown.
    CNewExportDlg root(doc, doc.GetRoot());
    QCOMPARE(root.ScopeButton(kScopeFolder)->text(),
             QStringLiteral("Write &entries from folder 'Passwords'"));
    QCOMPARE(root.ScopeButton(kScopeSubfolders)->text(),
             QStringLiteral("Write folder 'Passwords' and its &subfolders"));
    QVERIFY(!root.ScopeButton(kScopeSubfolders)->isHidden());
  }
  {
    CNewExportDlg folder(doc, leaf);
    // Leaf has no children, so there is nothing for the subfolder scope and it is hidden.
    QVERIFY(folder.ScopeButton(kScopeSubfolders)->isHidden());
    CNewExportDlg entry(doc, mail);
    // For an entry the folder scope becomes a single-entry scope, and subfolders are hidden.
    QCOMPARE(entry.ScopeButton(kScopeFolder)->text(), QStringLiteral("Write entry 'Mail'"));
    QVERIFY(entry.ScopeButton(kScopeSubfolders)->isHidden());
  }

  CNewExportDlg dialog(doc, work);
  dialog.show();
  QCOMPARE(dialog.FormatCombo()->currentIndex(), int(kExportKVault));
  // Preview is off for the default password-file format and turns on for HTML below.
  QVERIFY(!dialog.PreviewButton()->isEnabled());
  dialog.accept();
  QCOMPARE(m_messages->texts.value(0),
           QStringLiteral("Please enter the target file for exporting data."));
  const QString target = m_config->Path(QStringLiteral("out.txt"));
  dialog.TargetEdit()->setText(target);
  dialog.FormatCombo()->setCurrentIndex(kExportHtml);
  // A format change swaps the target's extension: out.txt becomes out.htm, and later out.csv for
  // the CSV format.
  QCOMPARE(dialog.TargetEdit()->text(), m_config->Path(QStringLiteral("out.htm")));
  QVERIFY(dialog.PreviewButton()->isEnabled());
  dialog.FormatCombo()->setCurrentIndex(kExportCsv);
  // The options panel shown has the same index as the export format.
  QCOMPARE(dialog.Panels()->currentIndex(), int(kExportCsv));
  dialog.EncodingCombo()->setCurrentIndex(static_cast<int>(ExportEncoding::kUtf8));
  dialog.ColumnsCombo()->setCurrentIndex(kColumnsUniqueHeaders);
  dialog.ScopeButton(kScopeSubfolders)->setChecked(true);

  // An existing file is replaced only when the user says so.
  const QString csv = m_config->Path(QStringLiteral("out.csv"));
  WriteText(csv, "old");
  // The recorder answers No to the replace question. The dialog stays, result still Rejected, and
  // the old bytes remain.
  m_messages->answer = QMessageBox::No;
  dialog.accept();
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
  QFile old(csv);
  QVERIFY(old.open(QIODevice::ReadOnly));
  QCOMPARE(old.readAll(), QByteArray("old"));
  old.close();

  m_messages->answer = QMessageBox::Yes;
  QString opened;
  // The hook receives the file the dialog asks to open after writing. It records the path and
  // reports success.
  SetOpenFileHook([&](const QString& path) {
    opened = path;
    return true;
  });
  dialog.accept();
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(opened, csv);
  QFile written(csv);
  QVERIFY(written.open(QIODevice::ReadOnly));
  // The file starts with the UTF-8 byte-order mark, then tab-separated lines ending in CRLF. Scope
  // "Work and subfolders" yields one row, the entry's path "Work | Mail", and the unique-header
  // mode gives one column per distinct label, here "User".
  QCOMPARE(written.readAll(), QByteArray("\xEF\xBB\xBF"
                                         "Entry\tUser\r\nWork | Mail\tjane\r\n"));
  // The written export must not be readable by group or others.
  QCOMPARE(written.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
           QFileDevice::Permissions());
  // The request is kept for the next time.
  CExportRequest kept = LoadExportRequest();
  QCOMPARE(kept.format, int(kExportCsv));
  QCOMPARE(kept.scope, int(kScopeSubfolders));
  QCOMPARE(kept.columnMode, int(kColumnsUniqueHeaders));
  QCOMPARE(ToQString(FromFsPath(kept.target)), csv);
}

void InterchangeDialogsTest::exportDialogProtectsPasswordFiles() {
  CMainDoc doc;
  doc.NewDocument(kCipherBlowfish, u"pw", false);
  // Mail lies in the folder "Internet", and "Bank" sits at the root. The folder scope below must
  // take Mail and leave Bank out.
  CEntry* mail = AddNode(doc, AddNode(doc, nullptr, u"Internet", true), u"Mail");
  AddNode(doc, nullptr, u"Bank");
  const QString source = m_config->Path(QStringLiteral("main.kvault"));
  QVERIFY(doc.SaveAs(Fs(source)));
  // The .dat name matters: the file must be recognised as a password file by its content, not its
  // extension.
  const QString other =
      m_config->Path(QStringLiteral("other.dat"));  // a password file by its bytes
  {
    CMainDoc second;
    second.NewDocument(kCipherBlowfish, u"second", false);
    QVERIFY(second.SaveAs(Fs(other)));
  }
  const QString link = m_config->Path(QStringLiteral("link.kvault"));
  // The link points at the source. Exporting onto it must be refused as writing onto the source
  // itself.
  std::filesystem::create_symlink(Fs(source), Fs(link));
  // Returns an empty array when the file cannot be opened, so a vanished file shows up as a
  // changed content.
  auto bytes = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray sourceBytes = bytes(source);
  const QByteArray otherBytes = bytes(other);

  // Every request to open a written export is answered with success.
  SetOpenFileHook([](const QString&) { return true; });

  const QString sourceRefused = QStringLiteral(
      "%1 is a password file, the one being exported. An export cannot replace the file it is "
      "made from; please choose another name.");
  // message holds the first text shown, with %1 filled in with the target. question tells whether
  // it was a Yes/No question or a plain OK notice.
  struct Case {
    const char* name;
    int format;
    QString target;
    QMessageBox::StandardButton answer;
    QString message;  // the first message (%1: the target)
    bool question;    // asked Yes or No
    bool written;
  };
  // The first four cases are refused with an OK-only notice. Only the password-file format onto
  // another password file asks, and only a Yes there writes.
  const Case cases[] = {
      {"the source", kExportKVault, source, QMessageBox::Yes, sourceRefused, false, false},
      {"a link to the source", kExportKVault, link, QMessageBox::Yes, sourceRefused, false, false},
      {"the source, unencrypted", kExportHtml, source, QMessageBox::Yes, sourceRefused, false,
       false},
      {"another password file, unencrypted", kExportCsv, other, QMessageBox::Yes,
       QStringLiteral("%1 is a password file. It cannot be replaced by this file; please choose "
                      "another name."),
       false, false},
      {"another password file, not confirmed", kExportKVault, other, QMessageBox::No,
       QStringLiteral("%1 is another password file. Do you want to replace it with the export?"),
       true, false},
      {"another password file, confirmed", kExportKVault, other, QMessageBox::Yes,
       QStringLiteral("%1 is another password file. Do you want to replace it with the export?"),
       true, true},
  };
  for (const Case& c : cases) {
    m_messages->texts.clear();
    m_messages->buttons.clear();
    m_messages->answer = c.answer;
    // The dialog opens on Mail's parent, the Internet folder, with the folder scope, so only
    // entries of that folder are exported.
    CNewExportDlg dialog(doc, mail->GetParent());
    dialog.show();
    dialog.ScopeButton(kScopeFolder)->setChecked(true);
    dialog.FormatCombo()->setCurrentIndex(c.format);
    dialog.TargetEdit()->setText(c.target);
    dialog.accept();
    QVERIFY2(!m_messages->texts.isEmpty(), c.name);
    QCOMPARE(m_messages->texts.first(), c.message.arg(c.target));
    QCOMPARE(m_messages->buttons.first(), c.question
                                              ? QMessageBox::Yes | QMessageBox::No
                                              : QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(dialog.result() == QDialog::Accepted, c.written);
    // After every case the source keeps its bytes and the link is still a link, not a file written
    // in its place.
    QCOMPARE(bytes(source), sourceBytes);
    QVERIFY(QFileInfo(link).isSymLink());
    // The other file may change only in the confirmed case.
    if (!c.written) QCOMPARE(bytes(other), otherBytes);
  }
  CMainDoc exported;
  // The replaced file opens with the exported document's password "pw", not the second document's
  // own. It holds Internet | Mail and not Bank.
  exported.OpenWithPassword(Fs(other), u"pw", true);
  QVERIFY(exported.FindEntryByBarPath(u"Internet | Mail"));
  QVERIFY(!exported.FindEntryByBarPath(u"Bank"));
}

void InterchangeDialogsTest::importAndMergeFromTheMainWindow() {
  // The new-file prompt is answered without a dialog: sample data on and a master key from
  // password "pw".
  SetNewFileDialogHook([](QWidget*, bool* samples, CMasterKey* key) {
    *samples = true;
    *key = CMasterKey::Make(2, u"pw");
    return true;
  });
  auto app = std::make_unique<CTheApp>();
  app->SetStartupDlgHook([](CStartupDlg& dlg) {
    // The click is queued so it runs once the startup dialog's own event loop is going, then picks
    // a new file.
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.NewFileButton()->click(); });
  });
  // No file arguments: startup goes through the startup hook, which creates the new sample
  // document.
  QVERIFY(app->InitInstance({}));
  CMainFrame* frame = app->Frame();
  frame->show();
  QVERIFY(QTest::qWaitForWindowExposed(frame));
  CMainDoc* doc = app->Document();
  QVERIFY(frame->Action(cmd::kImport)->isEnabled());
  QVERIFY(!frame->UnavailableCommands().contains(cmd::kMerge));

  // Import: the KeePass export goes into the folder chosen in the tree.
  CEntry* internet = doc->FindEntryByBarPath(u"Internet");
  QVERIFY(internet);
  // The selected folder becomes the import target that the import dialog offers as its checked
  // folder choice.
  QVERIFY(frame->View()->SelectEntryById(internet->GetId()));
  // The tree shows the folder's children already; it follows the import
  // through the document's announcements.
  CEntryTreeModel* model = frame->View()->TreeModel();
  // The model has already loaded Internet's children, so afterwards the test can tell that rows
  // were added by document notifications rather than a first lazy fill.
  const int rowsBefore = model->rowCount(model->IndexOf(internet));
  QCOMPARE(rowsBefore, internet->CountChildren());
  SetFileChooserHook([](bool, const QString&) { return Fixture("keepass2.xml"); });
  WhenModal<CNewImportDlg>([](CNewImportDlg* dlg) {
    QCOMPARE(dlg->Format(), int(kImportKeePassXml));
    QVERIFY(dlg->FolderButton()->isChecked());
    dlg->accept();
  });
  frame->OnCommand(cmd::kImport);
  // The fixture's nested folders arrive below the selected Internet folder, including a non-ASCII
  // name.
  QVERIFY(doc->FindEntryByBarPath(u"Internet | Household | Banking | Bänk 🏦"));
  QVERIFY(doc->IsModified());
  QVERIFY(m_messages->texts.join('\n').contains(QStringLiteral("backup-codes.txt")));
  // The selection stays on the target folder, and the model's row count matches the grown child
  // count.
  QCOMPARE(frame->View()->SelectedEntry(), internet);
  QVERIFY(internet->CountChildren() > rowsBefore);
  QCOMPARE(model->rowCount(model->IndexOf(internet)), internet->CountChildren());

  // Merge: a copy of this file with one entry changed and one added.
  QTemporaryDir dir;
  const QString other = dir.filePath(QStringLiteral("other.kvault"));
  {
    CMainDoc copy;
    // The copy is read from this document's bytes with the same key, so its entries match except
    // for the two edits below.
    copy.LoadFromBytes(doc->WriteToBytes(), CMasterKey::Make(2, u"pw"));
    CEntry* hotmail = copy.FindEntryByBarPath(u"Internet | Hotmail");
    // The cast assumes Hotmail's first data object is a value object, so its value can be
    // replaced.
    static_cast<CValueObject&>(*hotmail->GetDataObjects()[0]).SetValue(u"https://changed.example");
    AddNode(copy, nullptr, u"Brand new");
    QVERIFY(copy.SaveAs(Fs(other)));
  }
  // Only the password-file filter of the merge command gets the copy; any other chooser call is
  // cancelled.
  SetFileChooserHook([&](bool, const QString& filter) {
    return filter.contains(QStringLiteral("*.kvault")) ? other : QString();
  });
  // The password prompt for the merged file is answered with "pw" and reported as confirmed.
  SetFilePasswordHook([](const QString&, SecureString& password) {
    password = SecureString(u"pw");
    return true;
  });
  QStringList shown;
  // Records "path/state" for every listed row, then marks all rows for import and the first,
  // changed row for overwrite, and accepts.
  WhenModal<CMergeDlg>([&](CMergeDlg* dlg) {
    for (int i = 0; i < dlg->List()->topLevelItemCount(); ++i)
      shown << dlg->List()->topLevelItem(i)->text(0) + QLatin1Char('/') +
                   dlg->List()->topLevelItem(i)->text(1);
    dlg->List()->selectAll();
    dlg->ImportButton()->click();
    dlg->List()->topLevelItem(0)->setSelected(true);
    dlg->OverwriteButton()->click();
    dlg->accept();
  });
  frame->OnCommand(cmd::kMerge);
  // Only the differing entries are listed: the changed Hotmail first, then the added entry.
  QCOMPARE(shown, (QStringList{"Internet | Hotmail/Changed", "Brand new/New"}));
  CEntry* hotmail = doc->FindEntryByBarPath(u"Internet | Hotmail");
  QCOMPARE(ToQString(hotmail->GetDataObjects()[0]->GetValue().view()),
           QStringLiteral("https://changed.example"));
  CEntry* brandNew = doc->FindEntryByBarPath(u"Brand new");
  QVERIFY(brandNew);
  const QModelIndex rootIndex = model->IndexOf(doc->GetRoot());
  QCOMPARE(model->rowCount(rootIndex), doc->GetRoot()->CountChildren());
  // The merged root entry appears in the tree as the root's last row, so the model inserted it
  // without a rebuild.
  QCOMPARE(model->EntryAt(model->index(model->rowCount(rootIndex) - 1, 0, rootIndex)), brandNew);

  // Nothing left to merge.
  m_messages->texts.clear();
  // The document now matches the file, so a second merge only reports that nothing differs.
  frame->OnCommand(cmd::kMerge);
  QCOMPARE(m_messages->texts.value(0),
           QStringLiteral("The file does not contain new or changed entries."));

  // The application is destroyed while the new-file hook is still set, and the hook is cleared
  // afterwards.
  app.reset();
  SetNewFileDialogHook(nullptr);
}

QTEST_MAIN(InterchangeDialogsTest)
#include "interchange_dialogs_test.moc"
