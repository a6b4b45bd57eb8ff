// Synchronisation, mobile copies, backups and the update check in the
// desktop program: the dialogs driven as a user would, the follow-up of a
// save (automatic synchronisation, backups reported once) and the
// synchronisation a file asks for when it is opened.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "app_test_support.h"
#include "framework/paths.h"
#include "framework/settings.h"
#include "interchange/local_system.h"
#include "interchange/mobile_copy.h"
#include "model/main_doc.h"
#include "model/text_objects.h"
#include "shell/app/the_app.h"
#include "shell/common/qt_text.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/sync/backup_dlg.h"
#include "shell/sync/copy_mobile_dlg.h"
#include "shell/sync/sync_commands.h"
#include "shell/sync/sync_dlg.h"
#include "shell/sync/sync_file_message_dlg.h"
#include "shell/sync/sync_panel.h"
#include "shell/sync/update_dlg.h"

using namespace quillock;
using namespace quillock::test;

namespace {

// Goes through the program's own string type, FromQString then ToFsPath, rather than through
// QString's path handling.
std::filesystem::path Fs(const QString& path) {
  return ToFsPath(FromQString(path));
}

// A main file "main.kvault" (no password) with one entry, and a mobile copy
// "copy.kvault" beside it.
std::unique_ptr<CMainDoc> MakeMainWithCopy(const TempConfig& config, uint32_t flags = 0) {
  auto doc = std::make_unique<CMainDoc>();
  doc->NewDocument(5, u"", false);
  CEntry* entry = doc->InsertEntry(nullptr, doc->CreateEntry(u"Bank", false), true);
  auto user = std::make_unique<CSingleText>();
  user->SetKeyObject(entry->GetKeyObject());
  user->SetLabel(u"User");
  user->SetValue(u"anna");
  entry->AddDataObject(std::move(user));
  // Set before SaveAs so the flags are part of the file the later tests open from disk.
  doc->SetSyncFlags(flags);
  doc->SaveAs(Fs(config.Path(QStringLiteral("main.kvault"))));
  WriteMobileCopy(*doc, Fs(config.Path(QStringLiteral("copy.kvault"))), nullptr,
                  LocalComputerName());
  // Saved again after the copy is written, so whatever writing the copy changed in the document is
  // on disk too.
  doc->Save();
  return doc;
}

// Changes the user name in the copy as its user would.
void ChangeCopy(const TempConfig& config, const std::u16string& user) {
  CMainDoc copy;
  copy.OpenWithPassword(Fs(config.Path(QStringLiteral("copy.kvault"))), u"");
  CEntry* entry = copy.FindEntryByBarPath(u"Bank");
  // Assumes the first data object is the "User" text that MakeMainWithCopy added.
  static_cast<CValueObject&>(*entry->GetDataObjects()[0]).SetValue(user);
  // The entry is touched and the document flagged as modified before saving, as a user's edit
  // would leave them.
  entry->Touch();
  copy.SetModifiedFlag();
  copy.Save();
}

// Reads the user value back from the file on disk, independent of any open document.
std::u16string UserIn(const QString& file) {
  CMainDoc doc;
  doc.OpenWithPassword(Fs(file), u"", true);
  return std::u16string(doc.FindEntryByBarPath(u"Bank")->GetDataObjects()[0]->GetValue().view());
}

}  // namespace

class SyncDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  // Without this, closing the last window in one test would make the application quit while later
  // tests still run.
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void SynchronizeDialogCarriesChangesAndStoresTheFlags();
  void AutomaticRunClosesByItselfUnlessAConflictWasMerged();
  void RelocateAndDeleteAsk();
  void ASynchronisationFileOffersToBecomeAnOrdinaryFile();
  void MobileCopyToAFolderWithTheProgram();
  void BackupTargetDialogChecksItsFields();
  void UpdateDialogShowsWhatTheServerSays();
  void SavingSynchronisesAndWritesBackupsReportingFailuresOnce();
  void OpeningAFileThatAsksForItSynchronises();
};

void SyncDialogsTest::SynchronizeDialogCarriesChangesAndStoresTheFlags() {
  TempConfig config;
  MessageRecorder messages;
  auto doc = MakeMainWithCopy(config);
  ChangeCopy(config, u"bert");
  // The second argument is false, so the dialog waits for the user; the automatic run below passes
  // true.
  CSyncDlg dialog(*doc, false);
  QCOMPARE(dialog.Panels().size(), 1);
  CSyncListDlg* panel = dialog.Panels().front();
  QVERIFY(panel->SynchronizeLink()->isEnabled());
  // The log stays hidden until a run has produced lines to show.
  QVERIFY(panel->LogList()->isHidden());
  dialog.SynchronizeAllButton()->click();
  QCOMPARE(panel->LogList()->count(), 1);
  QCOMPARE(panel->LogList()->item(0)->text(), QStringLiteral("Copy \"Bank\" to main file."));
  // After a run, the panel's links and the run-all button are disabled, so a second run needs a
  // new dialog.
  QVERIFY(!panel->SynchronizeLink()->isEnabled());
  QVERIFY(!panel->RelocateLink()->isEnabled());
  QVERIFY(!dialog.SynchronizeAllButton()->isEnabled());
  QVERIFY(dialog.ChangedEntries());
  dialog.SyncWhenSavingBox()->setChecked(true);
  dialog.CloseButton()->click();
  // The checkbox is stored only on close, and equals kSyncWhenSaving alone because the document
  // was made with flags 0.
  QCOMPARE(doc->GetSyncFlags(), kSyncWhenSaving);
  // Both hold at once: the document counts as modified while main.kvault on disk already has the
  // copy's value.
  QVERIFY(doc->IsModified());
  QCOMPARE(UserIn(config.Path(QStringLiteral("main.kvault"))), std::u16string(u"bert"));
  QVERIFY(messages.texts.isEmpty());

  // Nothing to do the next time: "File is synchronous."
  CSyncDlg again(*doc, false);
  // With both sides equal the run changes nothing, so the status label reports it and the log
  // stays hidden.
  again.SynchronizeAllButton()->click();
  QCOMPARE(again.Panels().front()->StatusLabel()->text(), QStringLiteral("File is synchronous."));
  QVERIFY(again.Panels().front()->LogList()->isHidden());
  again.CloseButton()->click();
}

void SyncDialogsTest::AutomaticRunClosesByItselfUnlessAConflictWasMerged() {
  TempConfig config;
  MessageRecorder messages;
  auto doc = MakeMainWithCopy(config);
  ChangeCopy(config, u"bert");
  {
    CSyncDlg dialog(*doc, true);
    QElapsedTimer timer;
    timer.start();
    dialog.exec();  // returns by itself
    // Without a conflict the automatic dialog ends exec() on its own; 5000 ms only bounds a hang.
    QVERIFY(timer.elapsed() < 5000);
  }
  QCOMPARE(UserIn(config.Path(QStringLiteral("copy.kvault"))), std::u16string(u"bert"));

  // Now both sides change the same entry, the copy to "carl" and the main document to "dora",
  // which produces a conflict.
  ChangeCopy(config, u"carl");
  CEntry* bank = doc->FindEntryByBarPath(u"Bank");
  static_cast<CValueObject&>(*bank->GetDataObjects()[0]).SetValue(u"dora");
  bank->Touch();
  bool stayedOpen = false;
  // Armed before exec() because exec() blocks; the polling timer finds the dialog while it runs
  // and closes it from the action.
  WhenModal<CSyncDlg>([&](CSyncDlg* dlg) {
    stayedOpen = true;
    QCOMPARE(dlg->Panels().front()->LogList()->item(0)->text(),
             QStringLiteral("Conflict in \"Bank\" solved by merging data."));
    dlg->CloseButton()->click();
  });
  CSyncDlg conflict(*doc, true);
  conflict.exec();
  QVERIFY(stayedOpen);
  // A merged conflict keeps both values and adds a message object, so the one data object becomes
  // three.
  QCOMPARE(bank->GetDataObjects().size(), size_t(3));  // message, dora, carl
}

void SyncDialogsTest::RelocateAndDeleteAsk() {
  TempConfig config;
  MessageRecorder messages;
  auto doc = MakeMainWithCopy(config);
  CSyncDlg dialog(*doc, false);
  CSyncListDlg* panel = dialog.Panels().front();
  // The file prompt is replaced so no file dialog opens; choosing the main file itself is refused
  // with a message.
  dialog.SetFilePrompt(
      [&](QWidget*, const QString&) { return config.Path(QStringLiteral("main.kvault")); });
  panel->RelocateLink()->click();
  QCOMPARE(messages.texts.value(0), QStringLiteral("Cannot choose the main file as sync file"));

  // A real file has to exist at the new place before relocating to it succeeds.
  QFile::copy(config.Path(QStringLiteral("copy.kvault")),
              config.Path(QStringLiteral("moved.kvault")));
  dialog.SetFilePrompt(
      [&](QWidget*, const QString&) { return config.Path(QStringLiteral("moved.kvault")); });
  panel->RelocateLink()->click();
  QCOMPARE(ToQString(doc->GetSyncRecords().front()->GetPath().view()),
           config.Path(QStringLiteral("moved.kvault")));

  // No keeps the connection; only Yes removes the record and its panel.
  messages.answer = QMessageBox::No;
  panel->DeleteLink()->click();
  QCOMPARE(doc->GetSyncRecords().size(), size_t(1));
  messages.answer = QMessageBox::Yes;
  panel->DeleteLink()->click();
  QVERIFY(doc->GetSyncRecords().empty());
  QVERIFY(dialog.Panels().isEmpty());
  QCOMPARE(messages.texts.last(),
           QStringLiteral("Do you want to delete the connection to this sync file?"));
  // Deleting the connection leaves the sync file on disk.
  QVERIFY(QFile::exists(config.Path(QStringLiteral("moved.kvault"))));
}

void SyncDialogsTest::ASynchronisationFileOffersToBecomeAnOrdinaryFile() {
  TempConfig config;
  MessageRecorder messages;
  auto main = MakeMainWithCopy(config);
  CMainDoc copy;
  copy.OpenWithPassword(Fs(config.Path(QStringLiteral("copy.kvault"))), u"");
  QVERIFY(copy.IsMobileCopy());
  CSyncFileMessageDlg dialog(copy, LoadQString(20288));
  QCOMPARE(dialog.TextLabel()->text(),
           QStringLiteral("Synchronization can only be started from the main file."));
  // With the box checked, accept asks first; No leaves the copy as it was.
  dialog.DeleteConnectionBox()->setChecked(true);
  messages.answer = QMessageBox::No;
  dialog.accept();
  QVERIFY(copy.IsMobileCopy());
  messages.answer = QMessageBox::Yes;
  dialog.accept();
  // Yes turns the copy into an ordinary file and marks it modified.
  QVERIFY(!copy.IsMobileCopy());
  QVERIFY(copy.IsModified());
  QCOMPARE(messages.texts.last(),
           QStringLiteral("Are you sure to delete the connection to the main file?"));
}

void SyncDialogsTest::MobileCopyToAFolderWithTheProgram() {
  TempConfig config;
  MessageRecorder messages;
  auto doc = std::make_unique<CMainDoc>();
  doc->NewDocument(5, u"", true);
  QVERIFY(doc->SaveAs(Fs(config.Path(QStringLiteral("Bank.kvault")))));
  QDir(config.Folder()).mkpath(QStringLiteral("program"));
  QDir(config.Folder()).mkpath(QStringLiteral("stick"));
  const QString program = config.Path(QStringLiteral("program/quillock"));
  // The checks below look only at whether these files arrive and whether the program stays
  // executable, so their contents don't matter.
  for (const QString& name : {program, config.Path(QStringLiteral("program/kvault07.lng"))}) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("program bytes");
  }
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  PSettingsStore settings;
  settings.WriteString(u"Settings", u"Language", u"7");
  // The language setting must reach the copied ini, and the recent file path must not, as checked
  // after the copy.
  settings.WriteString(u"Recent File List", u"File1", u"/secret/path.kvault");

  CCopyMobileDlg::Setup setup{u"desk", Fs(program), &settings};
  CCopyMobileDlg dialog(*doc, setup);
  dialog.FolderChoice()->setChecked(true);
  QVERIFY(dialog.FolderField()->isEnabled());
  QVERIFY(!dialog.HandheldChoice()->isEnabled());
  dialog.FolderField()->setText(config.Path(QStringLiteral("stick/")));
  // The trailing slash typed into the field is dropped.
  QCOMPARE(dialog.TargetFolder(), config.Path(QStringLiteral("stick")));
  dialog.CopyProgramBox()->setChecked(true);
  dialog.accept();
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(messages.texts.last(),
           QStringLiteral("The file has successfully been copied to the target."));
  QCOMPARE(doc->GetSyncRecords().size(), size_t(1));
  QVERIFY(doc->IsModified());
  QVERIFY(QFile::exists(config.Path(QStringLiteral("stick/Bank.kvault"))));
  // The program is copied under the name quillockMobile and keeps its execute permission.
  QVERIFY(QFileInfo(config.Path(QStringLiteral("stick/quillockMobile"))).isExecutable());
  QVERIFY(QFile::exists(config.Path(QStringLiteral("stick/kvault07.lng"))));
  // No lock file is left behind by writing the ini.
  QVERIFY(!QFile::exists(config.Path(QStringLiteral("stick/kvault.ini.lock"))));
  QFile ini(config.Path(QStringLiteral("stick/kvault.ini")));
  QVERIFY(ini.open(QIODevice::ReadOnly));
  const QString iniText = QString::fromUtf8(ini.readAll());
  QVERIFY(iniText.contains(QStringLiteral("Language=7")));
  QVERIFY(!iniText.contains(QStringLiteral("secret")));

  // The target exists: No keeps the dialog open; a second copy to the same
  // place keeps the one connection.
  CCopyMobileDlg again(*doc, setup);
  again.FolderChoice()->setChecked(true);
  again.FolderField()->setText(config.Path(QStringLiteral("stick")));
  messages.answer = QMessageBox::No;
  again.accept();
  // Answering No to overwriting leaves the dialog unaccepted.
  QCOMPARE(again.result(), int(QDialog::Rejected));
  QCOMPARE(messages.texts.last(),
           QStringLiteral("The target file already exists. Do you want to overwrite it?"));
  messages.answer = QMessageBox::Yes;
  again.accept();
  QCOMPARE(again.result(), int(QDialog::Accepted));
  // Copying again to the same place replaces the connection rather than adding a second one.
  QCOMPARE(doc->GetSyncRecords().size(), size_t(1));

  // A folder that does not exist cannot take the copy.
  CCopyMobileDlg missing(*doc, setup);
  missing.FolderChoice()->setChecked(true);
  missing.FolderField()->setText(config.Path(QStringLiteral("nowhere")));
  missing.accept();
  QCOMPARE(missing.result(), int(QDialog::Rejected));
  // The folder is not created; the copy fails with a message and the dialog stays unaccepted.
  QCOMPARE(messages.texts.last(), QStringLiteral("Cannot create file."));
}

void SyncDialogsTest::BackupTargetDialogChecksItsFields() {
  MessageRecorder messages;
  CBackupDlg dialog(CBackupDlg::kOneFile, CBackupTarget::New(), QStringLiteral("desk"));
  // A new target starts with suffix "_Backup" and the computer name passed in, with the computer
  // and copies fields disabled.
  QCOMPARE(dialog.SuffixField()->text(), QStringLiteral("_Backup"));
  QCOMPARE(dialog.ComputerField()->text(), QStringLiteral("desk"));
  QVERIFY(!dialog.ComputerBox()->isChecked());
  QVERIFY(!dialog.ComputerField()->isEnabled());
  QVERIFY(!dialog.CopiesField()->isEnabled());
  dialog.accept();
  QCOMPARE(messages.texts.last(), QStringLiteral("Please enter the backup path."));
  dialog.PathField()->setText(QStringLiteral("/backup/"));
  dialog.CopiesBox()->setChecked(true);
  dialog.CopiesField()->setText(QStringLiteral("1"));
  dialog.accept();
  QCOMPARE(messages.texts.last(),
           QStringLiteral("the number of copies:\nInvalid value.\n(Valid range from 2 to 999)"));
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
  dialog.CopiesField()->setText(QStringLiteral("3"));
  dialog.ComputerBox()->setChecked(true);
  dialog.ReadOnlyBox()->setChecked(true);
  dialog.accept();
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  // The path is stored without its trailing slash.
  const CBackupTarget expected{u"/backup", u"desk", 3, true, u"_Backup"};
  QVERIFY(dialog.Target() == expected);

  CBackupDlg all(CBackupDlg::kAllFiles, expected, QStringLiteral("desk"));
  // For all files there is no computer box, and Target drops the computer name that expected
  // carried.
  QVERIFY(all.ComputerBox() == nullptr);
  QVERIFY(all.Target().computer.empty());
}

void SyncDialogsTest::UpdateDialogShowsWhatTheServerSays() {
  QTcpServer server;
  QVERIFY(server.listen(QHostAddress::LocalHost));
  // body is captured by reference, so reassigning it later changes what the next connection is
  // sent.
  QByteArray body =
      "<application name=\"kvault\"><release version=\"4.4\"><note>"
      "<text xml:lang=\"en\">Faster</text><text xml:lang=\"de\">Schneller</text>"
      "</note></release></application>";
  connect(&server, &QTcpServer::newConnection, &server, [&] {
    QTcpSocket* socket = server.nextPendingConnection();
    connect(socket, &QTcpSocket::readyRead, socket, [socket, &body] {
      socket->readAll();
      socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
      socket->disconnectFromHost();
    });
  });
  // Keeps any proxy from the environment off the local request.
  qputenv("no_proxy", "127.0.0.1");
  CUpdateSettings settings;
  settings.address = "http://127.0.0.1:" + std::to_string(server.serverPort()) + "/v.xml";
  settings.timeoutSeconds = 2;
  CUpdateDlg dialog(settings, 1031);
  // The own version is below the release's 4.4, so the dialog reports a new version and shows the
  // update-page button.
  dialog.SetOwnVersion("4.3.01");
  QCOMPARE(dialog.TextField()->toPlainText(), QStringLiteral("Please wait..."));
  QVERIFY(dialog.UpdatePageButton()->isHidden());
  dialog.Start();
  QTRY_VERIFY_WITH_TIMEOUT(dialog.Finished(), 10000);
  // The expected text carries the reply's de note, not its en one.
  QCOMPARE(dialog.TextField()->toPlainText(),
           QStringLiteral("A new version is available\n\nVersion 4.4\nSchneller\n"));
  QVERIFY(!dialog.UpdatePageButton()->isHidden());

  // The truncated XML makes the second dialog fail with its error text.
  body = "<application name=\"kvault\"><release version=\"4.4\">";  // malformed
  CUpdateDlg failing(settings, 9);
  failing.Start();
  QTRY_VERIFY_WITH_TIMEOUT(failing.Finished(), 10000);
  QVERIFY(failing.TextField()->toPlainText().startsWith(
      QStringLiteral("Cannot get update information\n")));
}

void SyncDialogsTest::SavingSynchronisesAndWritesBackupsReportingFailuresOnce() {
  TempConfig config;
  MessageRecorder messages;
  const QString file = config.Path(QStringLiteral("main.kvault"));
  {
    auto doc = MakeMainWithCopy(config, kSyncWhenSaving);
    QDir(config.Folder()).mkpath(QStringLiteral("bk"));
    // Each backup target is one tab-separated string; bad.txt does not exist as a folder and is
    // expected to fail.
    doc->GetFileOptions().AddBackupTarget(FromQString(config.Path(QStringLiteral("bk"))) +
                                          u"\t\t\t0\t_Backup\t");
    doc->GetFileOptions().AddBackupTarget(FromQString(config.Path(QStringLiteral("bad.txt"))) +
                                          u"\t\t\t0\t\t");
    QVERIFY(doc->Save());
  }
  ChangeCopy(config, u"bert");
  CTheApp app;
  QVERIFY(app.InitInstance({file}));
  bool syncDialogRan = false;
  // The hook reports whether saving ran the sync dialog at all.
  app.SyncCommands().SetSyncDlgHook([&](CSyncDlg&) { syncDialogRan = true; });
  app.Document()->SetModifiedFlag();
  QVERIFY(app.OnFileSave());
  QVERIFY(syncDialogRan);
  QCOMPARE(ToQString(
               app.Document()->FindEntryByBarPath(u"Bank")->GetDataObjects()[0]->GetValue().view()),
           QStringLiteral("bert"));
  // Saving after the sync leaves the document unmodified, with the copy's value in it.
  QVERIFY(!app.Document()->IsModified());
  QCOMPARE(UserIn(config.Path(QStringLiteral("bk/main_Backup.kvault"))), std::u16string(u"bert"));
  // The bk target gets main plus its suffix; the failing target is reported in exactly one
  // message.
  QCOMPARE(messages.texts.size(), 1);
  QCOMPARE(messages.texts.front(), QStringLiteral("Error writing backup files:\n\nInvalid Path: ") +
                                       config.Path(QStringLiteral("bad.txt")) +
                                       QStringLiteral("\n"));
  app.Frame()->PrepareToClose();
}

void SyncDialogsTest::OpeningAFileThatAsksForItSynchronises() {
  TempConfig config;
  MessageRecorder messages;
  const QString file = config.Path(QStringLiteral("main.kvault"));
  MakeMainWithCopy(config, kSyncWhenOpening);
  ChangeCopy(config, u"bert");
  CTheApp app;
  QVERIFY(app.InitInstance({file}));
  // Synchronising on open completes later, so the value is polled for up to 10 s.
  QTRY_COMPARE_WITH_TIMEOUT(
      ToQString(
          app.Document()->FindEntryByBarPath(u"Bank")->GetDataObjects()[0]->GetValue().view()),
      QStringLiteral("bert"), 10000);
  // The menu command is there too.
  QVERIFY(app.Frame()->Action(cmd::kSynchronize)->isEnabled());
  QVERIFY(app.Frame()->Action(cmd::kMobileCopy)->isEnabled());
  app.Frame()->PrepareToClose();
}

// Through the included registry header this registers the class with the shared test main instead
// of defining main.
QTEST_MAIN(SyncDialogsTest)
#include "sync_dialogs_test.moc"
