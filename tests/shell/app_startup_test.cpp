// Start-up of the program: the start-up dialog in its states, File/New with
// the sample tree, editing, saving and opening again, wrong passwords, the
// command line and the delayed automatic save.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app_test_support.h"
#include "framework/paths.h"
#include "framework/positions.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "model/text_objects.h"
#include "shell/app/startup_dlg.h"
#include "shell/app/the_app.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/data_page.h"
#include "shell/dialogs/entry_editor.h"
#include "shell/dialogs/master_password_dlg.h"
#include "shell/dialogs/password_widgets.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/entry_tree.h"
#include "shell/mainwindow/entry_tree_model.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"
#include "shell/mainwindow/view_tree_edit.h"

using namespace quillock;
using namespace quillock::test;

namespace {

// The QString is converted through toStdString, which is UTF-8, so paths with non-ASCII characters
// keep their bytes.
std::filesystem::path Fs(const QString& path) {
  return std::filesystem::path(path.toStdString());
}

// A password file with the sample tree, saved at `path`.
void MakeFile(const QString& path, uint32_t type, const std::u16string& password,
              bool samples = true) {
  // QVERIFY in this void helper only returns from the helper on failure. The calling test goes on,
  // and then fails when it opens the file.
  CMainDoc doc;
  doc.NewDocument(type, password, samples);
  QVERIFY(doc.SaveAs(Fs(path)));
}

CValueObject* PasswordOf(CEntry* entry) {
  // Returns the first data object whose kind is kKindPassword. The result is null if the entry has
  // none, or if that object is not a CValueObject.
  for (const auto& object : entry->GetDataObjects()) {
    if (object->GetKind() == kKindPassword) return dynamic_cast<CValueObject*>(object.get());
  }
  return nullptr;
}

// A start-up dialog hook that types the master password and presses OK.
CTheApp::StartupDlgHook EnterPassword(const QString& password) {
  // The zero-delay timer runs the typing and the click only when an event loop handles it. Using
  // the dialog as the timer's context drops the call if the dialog is destroyed first.
  return [password](CStartupDlg& dlg) {
    QTimer::singleShot(0, &dlg, [&dlg, password] {
      dlg.PasswordEdit()->setText(password);
      dlg.OkButton()->click();
    });
  };
}

QString TextAt(const QAbstractItemModel* model, const QModelIndex& index) {
  return model->data(index, Qt::DisplayRole).toString();
}

}  // namespace

class AppStartupTest : public QObject {
  Q_OBJECT
 private slots:
  // Without this, closing the last window in one test could make QApplication quit, and that would
  // end the later tests.
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

  void FirstRunNewFileEditSaveAndReopen();
  void WrongPasswordsWaitThenEndTheProgram();
  void CorrectPasswordAfterFailuresOpens();
  void RecentFilesThatExistAreOffered();
  void FileWithoutMasterPasswordOpensWithoutDialog();
  void ReadOnlySwitchOpensReadOnly();
  void UninstallRemovesSettings();
  void AutomaticSaveAfterEachModification();
  void CancelledStartEndsWithoutWindow();
  void OpenFileButtonLeavesTheFirstRunState();
  void MissingFileIsReported();
  void StartTypeCompactOpensTheCompactWindow();
  void CompactModeTwiceAfterMinimisedStartShowsTheWindow();
  void RecentFileThatIsGoneLeavesTheList();
  void ExitStoresPlacementAndEmptiesOurClipboard();
  void FileOpenElsewhereOpensOnlyReadOnly();
};

// Two CTheApp lifetimes share one TempConfig. The first creates, edits and saves the file; the
// second opens it through the recent list it left behind.
void AppStartupTest::FirstRunNewFileEditSaveAndReopen() {
  TempConfig config;
  MessageRecorder messages;
  const QString file = config.Path(QStringLiteral("first.kvault"));
  {
    CTheApp app;
    bool checkedFirstRun = false;
    // The first-run checks are folded into a flag that is checked after InitInstance, which also
    // proves the hook ran at all. A QVERIFY inside the hook would only return from the lambda.
    app.SetStartupDlgHook([&](CStartupDlg& dlg) {
      // First run: welcome text, only "Open File..." and "New File" lead on.
      checkedFirstRun = dlg.IsFirstRun() && dlg.WelcomeText()->isVisibleTo(&dlg) &&
                        !dlg.OkButton()->isEnabled() && !dlg.FileCombo()->isEnabled() &&
                        !dlg.PasswordEdit()->isEnabled() && !dlg.ReadOnlyBox()->isVisibleTo(&dlg) &&
                        !dlg.StartCombo()->isVisibleTo(&dlg) && dlg.NewFileButton()->isEnabled() &&
                        dlg.OpenFileButton()->isVisibleTo(&dlg);
      QTimer::singleShot(0, &dlg, [&dlg] { dlg.NewFileButton()->click(); });
    });
    // This is registered before InitInstance because "New File" opens the new-password dialog
    // during start-up. Both fields get the same text so the dialog can be accepted.
    WhenModal<CNewPasswordDlg>([](CNewPasswordDlg* dlg) {
      dlg->PasswordField()->Edit()->setText(QStringLiteral("Correct horse 7"));
      dlg->RepeatField()->Edit()->setText(QStringLiteral("Correct horse 7"));
      dlg->accept();
    });
    QVERIFY(app.InitInstance({}));
    QVERIFY(checkedFirstRun);
    QVERIFY(app.Frame());
    QVERIFY(app.Document());

    // The sample tree shows under "Passwords".
    CMainView* view = app.Frame()->View();
    CEntryTreeModel* model = view->TreeModel();
    const QModelIndex root = model->index(0, 0);
    QCOMPARE(TextAt(model, root), QStringLiteral("Passwords"));
    QCOMPARE(model->rowCount(root), 2);
    QCOMPARE(TextAt(model, model->index(0, 0, root)), QStringLiteral("Internet"));
    QCOMPARE(TextAt(model, model->index(1, 0, root)), QStringLiteral("Online Banking"));
    QVERIFY(view->Tree()->isExpanded(root));
    const QModelIndex internet = model->index(0, 0, root);
    QCOMPARE(TextAt(model, model->index(0, 0, internet)), QStringLiteral("Hotmail"));

    // Select Hotmail and change its password in the editor.
    view->Tree()->setCurrentIndex(model->index(0, 0, internet));
    CEntry* hotmail = view->SelectedEntry();
    QVERIFY(hotmail);
    const int32_t hotmailId = hotmail->GetId();
    QVERIFY(app.Frame()->Action(cmd::kEditEntry)->isEnabled());
    WhenModal<CEditFrame>([](CEditFrame* editor) {
      // Field 2 is taken as the password value, and the check on its echo mode guards that
      // assumption.
      auto* field = qobject_cast<QLineEdit*>(editor->DataPage()->ValueField(2));
      QVERIFY(field);
      QCOMPARE(field->echoMode(), QLineEdit::Password);
      field->selectAll();
      // selectAll first makes the typed keys replace the old password instead of adding to it.
      QTest::keyClicks(field, QStringLiteral("Changed-Pw-42"));
      QVERIFY(editor->EndWithCommand(kIdOk));
    });
    // The editor opened here is handled by the WhenModal registered just above, which must come
    // before this call.
    app.Frame()->OnCommand(cmd::kEditEntry);
    QVERIFY(app.Document()->IsModified());
    QVERIFY(app.Frame()->windowTitle().contains(QLatin1Char('*')));
    // The entry is looked up again by its id in the document to show that the change reached the
    // stored data, not just the editor.
    CEntry* stored = app.Document()->FindEntryById(hotmailId);
    QCOMPARE(ToQString(PasswordOf(stored)->GetValue().view()), QStringLiteral("Changed-Pw-42"));

    // Save: a new file asks for its name.
    app.SetFilePromptHook([&](const QString&, bool open) { return open ? QString() : file; });
    app.Frame()->OnCommand(cmd::kSave);
    QVERIFY(QFile::exists(file));
    QVERIFY(!app.Document()->IsModified());
    // The title is built from the file's base name without its extension, and the "*" for unsaved
    // changes is gone.
    QCOMPARE(app.Frame()->windowTitle(), QStringLiteral("first - Quillock"));
    QCOMPARE(app.RecentFiles().Size(), 1);
  }

  // Open it again with the password: the change is there.
  CTheApp app;
  // After one saved file the dialog is not in its first-run state: the recent file is offered, and
  // the open and new buttons are hidden.
  app.SetStartupDlgHook([](CStartupDlg& dlg) {
    QCOMPARE(dlg.FileCombo()->count(), 1);
    QVERIFY(!dlg.OpenFileButton()->isVisibleTo(&dlg));
    QVERIFY(!dlg.NewFileButton()->isVisibleTo(&dlg));
    QVERIFY(dlg.StartCombo()->isVisibleTo(&dlg));
    QTimer::singleShot(0, &dlg, [&dlg] {
      dlg.PasswordEdit()->setText(QStringLiteral("Correct horse 7"));
      dlg.OkButton()->click();
    });
  });
  QVERIFY(app.InitInstance({file}));
  CEntry* hotmail = app.Document()->FindEntryByBarPath(u"Internet | Hotmail");
  QVERIFY(hotmail);
  QCOMPARE(ToQString(PasswordOf(hotmail)->GetValue().view()), QStringLiteral("Changed-Pw-42"));
  QVERIFY(!app.Document()->IsReadOnly());
  QVERIFY(messages.texts.isEmpty());
}

void AppStartupTest::WrongPasswordsWaitThenEndTheProgram() {
  TempConfig config;
  MessageRecorder messages;
  const QString file = config.Path(QStringLiteral("locked.kvault"));
  // The wait function records the delays instead of sleeping. The loop stops early if the dialog
  // closes. Four wrong passwords give four messages and waits of 0, 1 and 2 seconds, and then the
  // start ends with no frame.
  MakeFile(file, 4, u"right");
  CTheApp app;
  QList<int> waits;
  app.SetStartupDlgHook([&](CStartupDlg& dlg) {
    dlg.SetWaitFunction([&](int seconds) { waits << seconds; });
    QTimer::singleShot(0, &dlg, [&dlg] {
      for (int i = 0; i < 4 && dlg.isVisible(); ++i) {
        dlg.PasswordEdit()->setText(QStringLiteral("wrong%1").arg(i));
        dlg.OkButton()->click();
      }
    });
  });
  QVERIFY(!app.InitInstance({file}));
  QVERIFY(!app.Frame());
  QCOMPARE(app.LastStartupFailures(), 4);
  QCOMPARE(waits, (QList<int>{0, 1, 2}));
  QCOMPARE(messages.texts.count(QStringLiteral("Password is not correct.")), 4);
}

void AppStartupTest::CorrectPasswordAfterFailuresOpens() {
  TempConfig config;
  MessageRecorder messages;
  const QString file = config.Path(QStringLiteral("second.kvault"));
  // A no-op wait function keeps the test from sleeping. Two failures come before "right", so
  // LastStartupFailures is 2 and there are only the two error messages.
  MakeFile(file, 2, u"right");
  CTheApp app;
  app.SetStartupDlgHook([&](CStartupDlg& dlg) {
    dlg.SetWaitFunction([](int) {});
    QTimer::singleShot(0, &dlg, [&dlg] {
      for (const char* pw : {"no", "nope", "right"}) {
        dlg.PasswordEdit()->setText(QString::fromLatin1(pw));
        dlg.OkButton()->click();
      }
    });
  });
  QVERIFY(app.InitInstance({file}));
  QVERIFY(app.Document());
  QCOMPARE(app.LastStartupFailures(), 2);
  QCOMPARE(messages.texts.size(), 2);
}

void AppStartupTest::RecentFilesThatExistAreOffered() {
  TempConfig config;
  MessageRecorder messages;
  const QString a = config.Path(QStringLiteral("a.kvault"));
  const QString b = config.Path(QStringLiteral("b.kvault"));
  MakeFile(a, 2, u"pa");
  MakeFile(b, 2, u"pb");
  // File2 names a file that does not exist, so only b and a are offered, in stored order. Index 1
  // picks a, opened read-only, which disables Save and kEmptyEntry.
  settings::SetString(QStringLiteral("Recent File List"), QStringLiteral("File1"), b);
  settings::SetString(QStringLiteral("Recent File List"), QStringLiteral("File2"),
                      config.Path(QStringLiteral("gone.kvault")));
  settings::SetString(QStringLiteral("Recent File List"), QStringLiteral("File3"), a);
  settings::SetInt(QStringLiteral("Settings"), QStringLiteral("StartupType"), 0);
  CTheApp app;
  QStringList offered;
  app.SetStartupDlgHook([&](CStartupDlg& dlg) {
    for (int i = 0; i < dlg.FileCombo()->count(); ++i)
      offered << dlg.FileCombo()->itemData(i).toString();
    QVERIFY(!dlg.IsFirstRun());
    QVERIFY(dlg.OkButton()->isEnabled());
    QVERIFY(!dlg.WelcomeText()->isVisibleTo(&dlg));
    QVERIFY(dlg.ReadOnlyBox()->isVisibleTo(&dlg));
    QTimer::singleShot(0, &dlg, [&dlg] {
      dlg.FileCombo()->setCurrentIndex(1);
      dlg.ReadOnlyBox()->setChecked(true);
      dlg.StartCombo()->setCurrentIndex(0);
      dlg.PasswordEdit()->setText(QStringLiteral("pa"));
      dlg.OkButton()->click();
    });
  });
  QVERIFY(app.InitInstance({}));
  QCOMPARE(offered, (QStringList{b, a}));
  QVERIFY(app.Document()->IsReadOnly());
  QVERIFY(app.Frame()->windowTitle().startsWith(QStringLiteral("a (read-only) - Quillock")));
  QVERIFY(!app.Frame()->Action(cmd::kSave)->isEnabled());
  QVERIFY(!app.Frame()->Action(cmd::kEmptyEntry)->isEnabled());
  // The file opened moves to the top of the list.
  QCOMPARE(app.RecentFiles()[0], a);
}

void AppStartupTest::FileWithoutMasterPasswordOpensWithoutDialog() {
  TempConfig config;
  MessageRecorder messages;
  const QString file = config.Path(QStringLiteral("open.kvault"));
  // The file has an empty master password. If the dialog were shown, the hook would reject it and
  // InitInstance would fail.
  MakeFile(file, 5, u"");
  CTheApp app;
  bool dialogShown = false;
  app.SetStartupDlgHook([&](CStartupDlg& dlg) {
    dialogShown = true;
    QTimer::singleShot(0, &dlg, &QDialog::reject);
  });
  QVERIFY(app.InitInstance({file}));
  QVERIFY(!dialogShown);
  QVERIFY(app.Document()->FindEntryByBarPath(u"Internet | eBay"));
}

void AppStartupTest::ReadOnlySwitchOpensReadOnly() {
  TempConfig config;
  MessageRecorder messages;
  const QString file = config.Path(QStringLiteral("ro.kvault"));
  MakeFile(file, 3, u"pw");
  CTheApp app;
  bool presetReadOnly = false;
  app.SetStartupDlgHook([&](CStartupDlg& dlg) {
    presetReadOnly = dlg.ReadOnlyBox()->isChecked();
    QTimer::singleShot(0, &dlg, [&dlg] {
      dlg.PasswordEdit()->setText(QStringLiteral("pw"));
      dlg.OkButton()->click();
    });
  });
  // Stored as 0 so that the run's "/language=9" would show up if it were written back. "-READONLY"
  // must also pre-check the dialog's read-only box.
  settings::SetInt(QStringLiteral("Settings"), QStringLiteral("Language"), 0);
  QVERIFY(app.InitInstance({QStringLiteral("-READONLY"), file, QStringLiteral("/language=9")}));
  QVERIFY(presetReadOnly);
  QVERIFY(app.Document()->IsReadOnly());
  QCOMPARE(app.LanguageInUse(), 9);
  // The language of this run is not stored, not even when options are written.
  app.Frame()->OnCommand(cmd::kAlwaysOnTop);
  QCOMPARE(settings::GetInt(QStringLiteral("Settings"), QStringLiteral("Language"), -1), 0);
}

void AppStartupTest::UninstallRemovesSettings() {
  TempConfig config;
  settings::SetInt(QStringLiteral("Settings"), QStringLiteral("AutoLock"), 1);
  const QString path = settings::SettingsFilePath();
  // The settings file must exist first, or its removal below would prove nothing.
  QVERIFY(QFile::exists(path));
  {
    // With another argument "/uninstall" is not the uninstall command.
    CTheApp app;
    app.SetStartupDlgHook([](CStartupDlg& dlg) { QTimer::singleShot(0, &dlg, &QDialog::reject); });
    // With a second argument, start-up runs normally. The rejected dialog makes it fail, but the
    // settings are kept.
    QVERIFY(!app.InitInstance({QStringLiteral("/uninstall"), QStringLiteral("x")}));
    QVERIFY(QFile::exists(path));
  }
  CTheApp app;
  bool dialogShown = false;
  app.SetStartupDlgHook([&](CStartupDlg&) { dialogShown = true; });
  // The uninstall command alone ends start-up without the dialog and deletes both the settings
  // file and its folder.
  QVERIFY(!app.InitInstance({QStringLiteral("/UNINSTALL")}));
  QVERIFY(!dialogShown);
  QVERIFY(!QFile::exists(path));
  QVERIFY(!QDir(config.Folder() + QStringLiteral("/Tarnwick")).exists());
}

void AppStartupTest::AutomaticSaveAfterEachModification() {
  TempConfig config;
  MessageRecorder messages;
  const QString file = config.Path(QStringLiteral("auto.kvault"));
  MakeFile(file, 2, u"pw");
  // SaveFile 2 turns on the automatic save after each change. The new name's spaces are not in the
  // bar path found below, so the stored name is trimmed.
  settings::SetInt(QStringLiteral("Settings"), QStringLiteral("SaveFile"), 2);
  CTheApp app;
  app.SetStartupDlgHook(EnterPassword(QStringLiteral("pw")));
  QVERIFY(app.InitInstance({file}));
  CMainView* view = app.Frame()->View();
  CEntry* ebay = app.Document()->FindEntryByBarPath(u"Internet | eBay");
  QVERIFY(view->SelectEntryById(ebay->GetId()));
  QVERIFY(view->TreeEdit().ApplyRename(ebay, QStringLiteral("  Auction  ")));
  QVERIFY(app.Document()->IsModified());
  // Not at once, but at the next idle step 2.5 seconds later.
  QTest::qWait(1000);
  QVERIFY(app.Document()->IsModified());
  // One second is too early for the save. QTRY polls for up to 5 seconds, which covers the
  // 2.5-second delay and the idle step.
  QTRY_VERIFY_WITH_TIMEOUT(!app.Document()->IsModified(), 5000);
  CMainDoc reread;
  reread.OpenWithPassword(Fs(file), u"pw", true);
  QVERIFY(reread.FindEntryByBarPath(u"Internet | Auction"));
}

void AppStartupTest::CancelledStartEndsWithoutWindow() {
  TempConfig config;
  CTheApp app;
  // Cancelling the start-up dialog makes InitInstance fail, and no main window is made.
  app.SetStartupDlgHook([](CStartupDlg& dlg) { QTimer::singleShot(0, &dlg, &QDialog::reject); });
  QVERIFY(!app.InitInstance({}));
  QVERIFY(!app.Frame());
}

void AppStartupTest::OpenFileButtonLeavesTheFirstRunState() {
  TempConfig config;
  MessageRecorder messages;
  const QString file = config.Path(QStringLiteral("picked.kvault"));
  MakeFile(file, 2, u"pw");
  CTheApp app;
  // Open returns the test file, so "Open File..." leaves the first-run state with that file
  // chosen. Clicking it a second time must not add the same path again.
  app.SetFilePromptHook([&](const QString&, bool open) { return open ? file : QString(); });
  app.SetStartupDlgHook([&](CStartupDlg& dlg) {
    QVERIFY(dlg.IsFirstRun());
    QTimer::singleShot(0, &dlg, [&dlg, file] {
      dlg.OpenFileButton()->click();
      QVERIFY(!dlg.WelcomeText()->isVisibleTo(&dlg));
      QVERIFY(dlg.OkButton()->isEnabled());
      QVERIFY(dlg.FileCombo()->isEnabled());
      QVERIFY(dlg.PasswordEdit()->isEnabled());
      QCOMPARE(dlg.FileCombo()->currentData().toString(), file);
      // The same file again is not added twice.
      dlg.OpenFileButton()->click();
      QCOMPARE(dlg.FileCombo()->count(), 1);
      dlg.PasswordEdit()->setText(QStringLiteral("pw"));
      dlg.OkButton()->click();
    });
  });
  QVERIFY(app.InitInstance({}));
  QCOMPARE(ToQString(FromFsPath(app.Document()->GetPath())), file);
}

void AppStartupTest::MissingFileIsReported() {
  TempConfig config;
  MessageRecorder messages;
  const QString file = config.Path(QStringLiteral("never.kvault"));
  CTheApp app;
  app.SetStartupDlgHook([](CStartupDlg& dlg) {
    // OK on a file that does not exist shows one message and keeps the dialog open; reject then
    // ends start-up.
    QTimer::singleShot(0, &dlg, [&dlg] {
      dlg.PasswordEdit()->setText(QStringLiteral("x"));
      dlg.OkButton()->click();
      QVERIFY(dlg.isVisible());
      dlg.reject();
    });
  });
  QVERIFY(!app.InitInstance({file}));
  QCOMPARE(messages.texts, QStringList{QStringLiteral("File does not exist")});
}

void AppStartupTest::StartTypeCompactOpensTheCompactWindow() {
  TempConfig config;
  MessageRecorder messages;
  const QString file = config.Path(QStringLiteral("compact.kvault"));
  MakeFile(file, 2, u"pw");
  CTheApp app;
  // Choosing compact start opens the compact window with the frame hidden, and stores 1 as
  // StartupType for the next run.
  AnswerStartup(app, QStringLiteral("pw"), CStartupDlg::kCompact);
  QVERIFY(app.InitInstance({file}));
  QTRY_VERIFY(app.Frame()->View()->CompactWindow() != nullptr);
  QVERIFY(!app.Frame()->isVisible());
  // The choice is remembered for the next start.
  QCOMPARE(settings::GetInt(QStringLiteral("Settings"), QStringLiteral("StartupType"), -1), 1);
}

void AppStartupTest::CompactModeTwiceAfterMinimisedStartShowsTheWindow() {
  TempConfig config;
  MessageRecorder messages;
  const QString file = config.Path(QStringLiteral("minimised.kvault"));
  MakeFile(file, 2, u"pw");
  CTheApp app;
  // After a minimised start, compact mode is switched on and then off. The second switch must
  // bring back a visible frame that is not minimised.
  AnswerStartup(app, QStringLiteral("pw"), CStartupDlg::kMinimized);
  QVERIFY(app.InitInstance({file}));
  CMainFrame* frame = app.Frame();
  QTRY_VERIFY(frame->isMinimized() || !frame->isVisible());
  frame->OnCommand(cmd::kCompactMode);
  QTRY_VERIFY(frame->View()->CompactWindow() != nullptr);
  frame->OnCommand(cmd::kCompactMode);
  QTRY_VERIFY(frame->View()->CompactWindow() == nullptr);
  QTRY_VERIFY(frame->isVisible());
  QVERIFY(!frame->isMinimized());
}

void AppStartupTest::RecentFileThatIsGoneLeavesTheList() {
  TempConfig config;
  MessageRecorder messages;
  const QString kept = config.Path(QStringLiteral("kept.kvault"));
  const QString gone = config.Path(QStringLiteral("gone.kvault"));
  MakeFile(kept, 2, u"pw");
  MakeFile(gone, 2, u"pw");
  CTheApp app;
  app.SetStartupDlgHook(EnterPassword(QStringLiteral("pw")));
  QVERIFY(app.InitInstance({kept}));
  // kept is added last, so it sits at index 0 and kRecentFirst + 1 names gone. Once the file is
  // deleted, opening it drops it from the list, while kept stays after its open is cancelled.
  app.RecentFiles().Add(gone);
  app.RecentFiles().Add(kept);
  QVERIFY(QFile::remove(gone));
  // Opening the vanished file fails (the dialog says so and is cancelled).
  app.SetStartupDlgHook([](CStartupDlg& dlg) { QTimer::singleShot(0, &dlg, &QDialog::reject); });
  app.Frame()->OnCommand(cmd::kRecentFirst + 1);
  QCOMPARE(app.RecentFiles().Size(), 1);
  QCOMPARE(app.RecentFiles()[0], kept);
  // A file that exists stays even when opening it was cancelled.
  app.Frame()->OnCommand(cmd::kRecentFirst);
  QCOMPARE(app.RecentFiles().Size(), 1);
}

void AppStartupTest::ExitStoresPlacementAndEmptiesOurClipboard() {
  TempConfig config;
  MessageRecorder messages;
  const QString file = config.Path(QStringLiteral("exit.kvault"));
  MakeFile(file, 2, u"pw");
  CTheApp app;
  app.SetStartupDlgHook(EnterPassword(QStringLiteral("pw")));
  QVERIFY(app.InitInstance({file}));
  app.Frame()->show();
  QGuiApplication::clipboard()->setText(QStringLiteral("secret"));
  // Only platforms that report ownership can show the emptying.
  const bool owned = QGuiApplication::clipboard()->ownsClipboard();
  // A modified file asks; Cancel keeps the program running.
  QVERIFY(app.Frame()->View()->TreeEdit().ApplyRename(
      app.Document()->FindEntryByBarPath(u"Internet"), QStringLiteral("Web")));
  // The rename makes the document modified, so exit asks first. Cancel keeps the program and
  // frame. No exits without saving, stores the window placement, and leaves the old name
  // "Internet" in the file.
  messages.answer = QMessageBox::Cancel;
  QVERIFY(!app.OnAppExit());
  QVERIFY(app.Frame()->isVisible());
  messages.answer = QMessageBox::No;
  QVERIFY(app.OnAppExit());
  QCOMPARE(messages.texts.last(), QStringLiteral("Save changes to exit?"));
  if (owned) QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
  QVERIFY(AppPositions().ReadWindowPlacement(u"MainFrame").has_value());
  // Not saved: the file still has the old name.
  CMainDoc reread;
  reread.OpenWithPassword(Fs(file), u"pw", true);
  QVERIFY(reread.FindEntryByBarPath(u"Internet"));
}

void AppStartupTest::FileOpenElsewhereOpensOnlyReadOnly() {
  TempConfig config;
  const QString file = config.Path(QStringLiteral("shared.kvault"));
  MakeFile(file, 2, u"pw");
  // Another running copy has the file open.
  CMainDoc other;
  // The second document keeps the file open, as another running copy would. The offer is the
  // string with id 22000; only its mention of "read-only" is relied on.
  other.OpenWithPassword(Fs(file), u"pw", false);
  const QString offer = LoadQString(22000);
  QVERIFY(offer.contains(QStringLiteral("read-only")));
  // Declining the offer keeps the dialog open; accepting opens read-only.
  for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    // Each answer gets a fresh recorder and app. Each run must show the offer exactly once.
    MessageRecorder messages;
    messages.answer = answer;
    CTheApp app;
    bool stillOpen = false;
    app.SetStartupDlgHook([&](CStartupDlg& dlg) {
      QTimer::singleShot(0, &dlg, [&] {
        dlg.PasswordEdit()->setText(QStringLiteral("pw"));
        dlg.OkButton()->click();
        stillOpen = dlg.isVisible();
        if (stillOpen) dlg.reject();
      });
    });
    const bool started = app.InitInstance({file});
    QCOMPARE(messages.texts, QStringList{offer});
    // "No" keeps the dialog open, so the test rejects it and start-up fails. "Yes" opens the file
    // read-only.
    if (answer == QMessageBox::No) {
      QVERIFY(stillOpen);
      QVERIFY(!started);
    } else {
      QVERIFY(started);
      QVERIFY(app.Document()->IsReadOnly());
    }
  }
}

QTEST_MAIN(AppStartupTest)
#include "app_startup_test.moc"
