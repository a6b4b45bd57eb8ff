// The small dialogs of the main window: Quick Access from the entry editor
// and Organize, the folder chooser, file Properties, About and the support
// forum, and the menus in the language of the language file.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>

#include "app_test_support.h"
#include "framework/paths.h"
#include "framework/string_table.h"
#include "framework/version.h"
#include "model/data_object.h"
#include "model/data_object_factory.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "shell/about/about_dlg.h"
#include "shell/about/properties_dlg.h"
#include "shell/about/support_forum.h"
#include "shell/app/settings.h"
#include "shell/app/startup_dlg.h"
#include "shell/app/the_app.h"
#include "shell/binding/dx_types.h"
#include "shell/dialogs/data_page.h"
#include "shell/dialogs/entry_editor.h"
#include "shell/dialogs/folder_chooser.h"
#include "shell/help/help_pages.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"
#include "shell/mainwindow/sort_dlg.h"
#include "shell/quickaccess/organize_dlg.h"
#include "shell/quickaccess/quick_access_dlg.h"
#include "shell/quickaccess/view_quick_access.h"

using namespace quillock;
using namespace quillock::test;

namespace {

std::filesystem::path Fs(const QString& path) {
  return std::filesystem::path(path.toStdString());
}

// Returns the data page row whose object has that label, or -1 when none has.
int RowOfLabel(const CDataPage& page, std::u16string_view label) {
  for (int row = 0; row < page.RowCount(); ++row) {
    if (page.RowObject(row)->GetLabel().view() == label) return row;
  }
  return -1;
}

CDataObject* ObjectLabelled(CEntry& entry, std::u16string_view label) {
  for (const auto& object : entry.GetDataObjects()) {
    if (object->GetLabel().view() == label) return object.get();
  }
  return nullptr;
}

// Turns an object's value into a QString to compare with the clipboard.
QString Value(CDataObject* object) {
  return QString::fromStdU16String(std::u16string(object->GetValue().view()));
}

}  // namespace

// init and cleanup run around each test. Each test therefore gets a newly saved sample file,
// opened in a new application with its window shown.
class SmallDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void init();
  void cleanup();

  void QuickAccessButtonOfTheEditorAddsToTheMenu();
  void QuickAccessDialogAsksBeforeRemovingAGivenText();
  void OrganizeEditsMovesAndRemovesItems();
  void FolderChooserSitsUnderTheFieldAndMovesTheEntry();
  void PropertiesOfSavedAndUnsavedFiles();
  void AboutLinksAndTheSupportForum();
  void SortMixesFoldersWithEntriesAndKeepsTheSelection();
  void EveryCommandIsAvailable();
  void MenusFollowTheLanguageFile();

 private:
  CMainFrame* Frame() { return m_app->Frame(); }
  CMainDoc* Doc() { return m_app->Document(); }
  CEntry* Find(const char16_t* path) { return Doc()->FindEntryByBarPath(path); }
  // Edits the entry in the real editor; `inside` runs while it is open, then
  // OK closes it.
  void EditWith(CEntry* entry, const std::function<void(CEditFrame*)>& inside);
  QStringList QuickAccessMenuTexts();

  // Held by unique_ptr so cleanup can destroy them in a fixed order. MenusFollowTheLanguageFile
  // also replaces m_app partway through a test.
  std::unique_ptr<TempConfig> m_config;
  std::unique_ptr<MessageRecorder> m_messages;
  std::unique_ptr<CTheApp> m_app;
  QString m_file;
};

void SmallDialogsTest::init() {
  m_config = std::make_unique<TempConfig>();
  m_messages = std::make_unique<MessageRecorder>();
  m_file = m_config->Path(QStringLiteral("Small.kvault"));
  {
    CMainDoc doc;
    doc.NewDocument(2, u"pw", true);
    QVERIFY(doc.SaveAs(Fs(m_file)));
  }
  m_app = std::make_unique<CTheApp>();
  AnswerStartup(*m_app);
  QVERIFY(m_app->InitInstance({m_file}));
  // The window is shown and exposed so that geometry checks, such as the folder chooser's, use
  // mapped widgets.
  Frame()->show();
  QVERIFY(QTest::qWaitForWindowExposed(Frame()));
}

void SmallDialogsTest::cleanup() {
  // The application goes first, while its configuration and message recorder still exist. The URL
  // opener is cleared so no test's hook reaches the next test.
  m_app.reset();
  SetUrlOpener(nullptr);
  m_messages.reset();
  m_config.reset();
}

// WhenModal is armed before the command because kEditEntry blocks until the editor closes, and the
// callback runs inside it. The ran flag proves the editor really opened.
void SmallDialogsTest::EditWith(CEntry* entry, const std::function<void(CEditFrame*)>& inside) {
  QVERIFY(Frame()->View()->SelectEntryById(entry->GetId()));
  bool ran = false;
  WhenModal<CEditFrame>([&](CEditFrame* editor) {
    inside(editor);
    editor->OkButton()->click();
    ran = true;
  });
  Frame()->OnCommand(cmd::kEditEntry);
  QVERIFY(ran);
}

QStringList SmallDialogsTest::QuickAccessMenuTexts() {
  // A throwaway menu filled by the same call as the tray, which yields only the item texts.
  QMenu menu;
  Frame()->AddQuickAccessItems(&menu);
  QStringList texts;
  for (QAction* a : menu.actions()) texts << a->text();
  return texts;
}

void SmallDialogsTest::QuickAccessButtonOfTheEditorAddsToTheMenu() {
  CEntry* hotmail = Find(u"Internet | Hotmail");
  QString shownText;
  EditWith(hotmail, [&](CEditFrame* editor) {
    // The proposal uses the name as typed, not as stored.
    editor->NameField()->setText(QStringLiteral("Mail"));
    // The Password row's Quick Access button opens the proposal dialog. The proposal is built from
    // the folder and the name typed in the editor, even before OK stores that name.
    const int row = RowOfLabel(*editor->DataPage(), u"Password");
    QVERIFY(row >= 0);
    WhenModal<CQuickAccessDlg>([&](CQuickAccessDlg* dialog) {
      QVERIFY(dialog->AddBox()->isChecked());
      shownText = dialog->TextField()->text();
      dialog->TextField()->setText(QStringLiteral("Mail & more"));
      dialog->accept();
    });
    editor->DataPage()->RowButton(row, CDataPage::Button::QuickAccess)->click();
    QVERIFY(editor->DataPage()->RowButton(row, CDataPage::Button::QuickAccess)->isChecked());
  });
  // A backslash (written "\\" here) joins folder and entry name in the proposed text.
  QCOMPARE(shownText, QStringLiteral("Internet\\Mail - Copy Password"));
  QVERIFY(Doc()->IsModified());
  // The menu lists it at once and its item copies the password.
  QCOMPARE(QuickAccessMenuTexts(), QStringList{QStringLiteral("Mail && more")});
  // kQuickAccessFirst + n runs item n of the list, so item 0 copies the password.
  Frame()->OnCommand(cmd::kQuickAccessFirst);
  QCOMPARE(QApplication::clipboard()->text(), Value(ObjectLabelled(*hotmail, u"Password")));

  // A second object comes after the first; Cancel of a fresh proposal
  // leaves the object out of the menu.
  CEntry* ebay = Find(u"Internet | eBay");
  EditWith(ebay, [&](CEditFrame* editor) {
    CDataPage* page = editor->DataPage();
    // Rejecting a fresh proposal leaves the button unchecked and the object out of the list.
    // Accepting the next proposal keeps its generated text.
    WhenModal<CQuickAccessDlg>([](CQuickAccessDlg* dialog) { dialog->reject(); });
    page->RowButton(RowOfLabel(*page, u"URL"), CDataPage::Button::QuickAccess)->click();
    QVERIFY(
        !page->RowButton(RowOfLabel(*page, u"URL"), CDataPage::Button::QuickAccess)->isChecked());
    WhenModal<CQuickAccessDlg>([](CQuickAccessDlg* dialog) { dialog->accept(); });
    page->RowButton(RowOfLabel(*page, u"Password"), CDataPage::Button::QuickAccess)->click();
  });
  QCOMPARE(QuickAccessMenuTexts(), (QStringList{QStringLiteral("Mail && more"),
                                                QStringLiteral("Internet\\eBay - Copy Password")}));
  Frame()->OnCommand(cmd::kQuickAccessFirst + 1);
  QCOMPARE(QApplication::clipboard()->text(), Value(ObjectLabelled(*ebay, u"Password")));
  // Deleting the entry takes its item out of the menu.
  QVERIFY(Frame()->View()->SelectEntryById(hotmail->GetId()));
  // Deleting the selected entry removes its object's item, leaving only the second entry's item.
  Frame()->OnCommand(cmd::kDelete);
  QCOMPARE(QuickAccessMenuTexts(), QStringList{QStringLiteral("Internet\\eBay - Copy Password")});
}

void SmallDialogsTest::QuickAccessDialogAsksBeforeRemovingAGivenText() {
  CEntry* ebay = Find(u"Internet | eBay");
  CDataObject* password = ObjectLabelled(*ebay, u"Password");
  password->SetQuickAccessText(u"eBay");
  // The user's own text: unchecking asks; No keeps the dialog open.
  CQuickAccessDlg dialog(*password, false);
  dialog.show();
  QVERIFY(dialog.AddBox()->isChecked());
  dialog.AddBox()->setChecked(false);
  m_messages->answer = QMessageBox::No;
  dialog.accept();
  QCOMPARE(m_messages->texts.size(), 1);
  QVERIFY(m_messages->texts[0].contains(QStringLiteral("remove this object")));
  QVERIFY(dialog.isVisible());
  QCOMPARE(password->GetQuickAccessText(), u"eBay");
  m_messages->answer = QMessageBox::Yes;
  dialog.accept();
  QVERIFY(!password->HasQuickAccessText());
  // A fresh proposal goes without a question, as does an emptied text.
  CQuickAccessDlg proposed(*password, true);
  proposed.TextField()->clear();
  proposed.accept();
  QCOMPARE(m_messages->texts.size(), 2);
  QVERIFY(!password->HasQuickAccessText());
}

void SmallDialogsTest::OrganizeEditsMovesAndRemovesItems() {
  CEntry* hotmail = Find(u"Internet | Hotmail");
  CEntry* ebay = Find(u"Internet | eBay");
  ObjectLabelled(*hotmail, u"Password")->SetQuickAccessText(u"One");
  ObjectLabelled(*ebay, u"Password")->SetQuickAccessText(u"Two");
  ObjectLabelled(*ebay, u"URL")->SetQuickAccessText(u"Three");
  Doc()->RebuildQuickAccess();
  // Clearing the flag makes the later IsModified checks show that Cancel left the document alone
  // and OK changed it.
  Doc()->SetModifiedFlag(false);
  const QStringList before = QuickAccessMenuTexts();  // in the order of the tree
  QCOMPARE(before.size(), 3);
  // Resolves the third item to its object through entry id and object id, so its mark can be
  // checked after the item is removed.
  const CQuickAccess& last = *Doc()->GetQuickAccess()[2];
  CDataObject* lastObject =
      Doc()->FindEntryById(last.GetEntryId())->FindDataObject(last.GetObjectId());

  // Cancel changes nothing.
  WhenModal<COrganizeQuickAccessDlg>([](COrganizeQuickAccessDlg* dialog) {
    dialog->List()->setCurrentItem(dialog->List()->topLevelItem(0));
    dialog->MoveSelected(1);
    dialog->reject();
  });
  Frame()->OnCommand(cmd::kOrganize);
  QCOMPARE(QuickAccessMenuTexts(), before);
  QVERIFY(!Doc()->IsModified());

  WhenModal<COrganizeQuickAccessDlg>([](COrganizeQuickAccessDlg* dialog) {
    QTreeWidget* list = dialog->List();
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Internet | Hotmail"));
    // First row: no Move up.
    list->setCurrentItem(list->topLevelItem(0));
    QVERIFY(!dialog->UpButton()->isEnabled());
    QVERIFY(dialog->DownButton()->isEnabled());
    dialog->DownButton()->click();
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("One"));
    // Edit: an empty text is refused, then renamed.
    WhenModal<CMenuTextDlg>([](CMenuTextDlg* edit) {
      edit->TextField()->clear();
      edit->accept();
      QVERIFY(edit->isVisible());
      edit->TextField()->setText(QStringLiteral("First"));
      edit->accept();
    });
    dialog->EditButton()->click();
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("First"));
    // Last row: no Move down; Remove asks.
    list->setCurrentItem(list->topLevelItem(2));
    QVERIFY(!dialog->DownButton()->isEnabled());
    dialog->RemoveButton()->click();
    QCOMPARE(list->topLevelItemCount(), 2);
    dialog->accept();
  });
  Frame()->OnCommand(cmd::kOrganize);
  // After OK, the former second item comes first, followed by the renamed item. The removed item's
  // object has lost its mark.
  QCOMPARE(QuickAccessMenuTexts(), (QStringList{before[1], "First"}));
  QCOMPARE(ObjectLabelled(*hotmail, u"Password")->GetQuickAccessText(), u"First");
  QVERIFY(!lastObject->HasQuickAccessText());
  QVERIFY(Doc()->IsModified());
  QVERIFY(m_messages->texts.last().contains(QStringLiteral("remove this item")));
}

void SmallDialogsTest::FolderChooserSitsUnderTheFieldAndMovesTheEntry() {
  CEntry* hotmail = Find(u"Internet | Hotmail");
  CEntry* banking = Find(u"Online Banking");
  EditWith(hotmail, [&](CEditFrame* editor) {
    QWidget* field = FindControl(editor, CEditFrame::kIdFolder);
    QWidget* button = FindControl(editor, CEditFrame::kIdFolderButton);
    QVERIFY(field && button);
    WhenModal<CFolderChooser>([&](CFolderChooser* chooser) {
      // Directly under the field, as wide as field and button together.
      const QPoint below = field->mapToGlobal(QPoint(0, field->height()));
      QCOMPARE(chooser->geometry().topLeft(), below);
      QCOMPARE(chooser->geometry().right(),
               button->mapToGlobal(QPoint(button->width() - 1, 0)).x());
      QCOMPARE(chooser->ChosenFolder(), hotmail->GetParent());
      // Search folders are not offered; the root is.
      QVERIFY(chooser->SelectFolder(Doc()->GetRoot()));
      QVERIFY(chooser->SelectFolder(banking));
      chooser->accept();
    });
    QMetaObject::invokeMethod(button, "click");
    QCOMPARE(editor->Folder(), banking);
  });
  QCOMPARE(hotmail->GetParent(), banking);
}

void SmallDialogsTest::PropertiesOfSavedAndUnsavedFiles() {
  CMainDoc doc;
  doc.NewDocument(2, u"pw", false);
  // Builds one folder F holding entry E with two data objects, plus an entry G at the root.
  CEntry* folder = doc.InsertEntry(nullptr, doc.CreateEntry(u"F", true), false);
  std::unique_ptr<CEntry> entry = doc.CreateEntry(u"E", false);
  entry->AddDataObject(NewEditorDataObject(kKindText, &doc.GetKeyObject(), u"a"));
  entry->AddDataObject(NewEditorDataObject(kKindPassword, &doc.GetKeyObject(), u"b"));
  doc.InsertEntry(folder, std::move(entry), true);
  doc.InsertEntry(nullptr, doc.CreateEntry(u"G", false), false);
  // Never saved: only the counts.
  QCOMPARE(CPropertiesDlg(doc).Values(), (QStringList{"", "", "", "1", "2", "2"}));

  const QString file = m_config->Path(QStringLiteral("Props.kvault"));
  QVERIFY(doc.SaveAs(Fs(file)));
  const QStringList values = CPropertiesDlg(doc).Values();
  QCOMPARE(values[0], QStringLiteral("Props.kvault"));
  QCOMPARE(values[1], QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
  QLocale grouped;
  // The expected size uses the locale's group separator, forced on by clearing OmitGroupSeparator,
  // followed by " Bytes".
  grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
  QCOMPARE(values[2], grouped.toString(QFileInfo(file).size()) + QStringLiteral(" Bytes"));
  // Confirms the separator is really present: a size of 1234 gives "1,234 Bytes" (11 characters),
  // but "1234 Bytes" without it has 10.
  QVERIFY2(QFileInfo(file).size() < 1000 || values[2].size() > 10, qPrintable(values[2]));

  // The command shows the open file's.
  WhenModal<CPropertiesDlg>([this](CPropertiesDlg* dialog) {
    QCOMPARE(dialog->Values()[0], QStringLiteral("Small.kvault"));
    dialog->accept();
  });
  Frame()->OnCommand(cmd::kProperties);
}

void SmallDialogsTest::AboutLinksAndTheSupportForum() {
  QList<QUrl> opened;
  // The opener records each URL instead of opening it, and cleanup removes it.
  SetUrlOpener([&opened](const QUrl& url) {
    opened << url;
    return true;
  });
  {
    CAboutDlg about;
    QCOMPARE(
        about.VersionLabel()->text(),
        QString::fromLatin1(ProgramVersionText().data(), qsizetype(ProgramVersionText().size())));
    QVERIFY(about.MailField()->isReadOnly());
    // "web" opens one link and leaves NextCommand at Nothing. "update" opens nothing and only sets
    // the next command for the caller.
    about.FollowLink(QStringLiteral("web"));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(about.NextCommand(), CAboutDlg::Next::Nothing);
    about.FollowLink(QStringLiteral("update"));
    QCOMPARE(about.NextCommand(), CAboutDlg::Next::CheckForUpdate);
  }
  // The forum link closes the box and runs the forum command: registration
  // page with "Don't ask again".
  settings::SetString(QStringLiteral("Settings"), QStringLiteral("ForumRegistration"),
                      QStringLiteral("https://forum.example.org/join"));
  // The forum dialog's callback is armed inside the About callback because that dialog only opens
  // once About follows the "forum" link.
  WhenModal<CAboutDlg>([](CAboutDlg* about) {
    WhenModal<CSupportForumDlg>([](CSupportForumDlg* forum) {
      forum->DontAskBox()->setChecked(true);
      forum->RegistrationButton()->click();
    });
    about->FollowLink(QStringLiteral("forum"));
  });
  Frame()->OnCommand(cmd::kAbout);
  QCOMPARE(opened.last(), QUrl(QStringLiteral("https://forum.example.org/join")));
  // Checking "Don't ask again" stores 1 under NoMessage/Forum.
  QCOMPARE(settings::GetInt(QStringLiteral("NoMessage"), QStringLiteral("Forum"), 0), 1);
  // Not asked again: the start page opens at once. An address that is not
  // http(s) is not used.
  settings::SetString(QStringLiteral("Settings"), QStringLiteral("ForumAddress"),
                      QStringLiteral("file:///etc/passwd"));
  // With that flag set, the forum command opens the start page at once. The non-http address is
  // ignored in favour of the built-in https one, making three URLs in all: the web link, the
  // registration page and the start page.
  Frame()->OnCommand(cmd::kSupportForum);
  QCOMPARE(opened.last(), QUrl(QStringLiteral("https://forum.quillock.tarnwick.example/")));
  QCOMPARE(opened.size(), 3);
}

void SmallDialogsTest::SortMixesFoldersWithEntriesAndKeepsTheSelection() {
  CEntry* root = Doc()->GetRoot();
  // Adds an entry Bank at the root, beside the two sample folders. Each case then sorts the root
  // without recursion: mixed orders everything by name, while folders first puts both folders
  // ahead of Bank. Each choice is stored under Settings/SubFolderPos.
  Doc()->InsertEntry(root, Doc()->CreateEntry(u"Bank", false), true);
  Doc()->SetModifiedFlag(false);
  auto names = [root] {
    QStringList list;
    for (CEntry* c = root->GetFirstChild(); c; c = c->GetNextSibling())
      list << QString::fromStdU16String(std::u16string(c->GetName().view()));
    return list;
  };
  CEntry* ebay = Find(u"Internet | eBay");
  const struct {
    int placement;
    QStringList order;
  } cases[] = {{CSortDlg::kFoldersMixed, {"Bank", "Internet", "Online Banking"}},
               {CSortDlg::kFoldersFirst, {"Internet", "Online Banking", "Bank"}}};
  for (const auto& c : cases) {
    QVERIFY(Frame()->View()->SelectEntryById(root->GetId()));
    WhenModal<CSortDlg>([&c](CSortDlg* dialog) {
      QVERIFY(dialog->PlacementCombo()->isEnabled());
      dialog->PlacementCombo()->setCurrentIndex(c.placement);
      dialog->RecursiveBox()->setChecked(false);
      dialog->accept();
    });
    Frame()->OnCommand(cmd::kSort);
    QCOMPARE(names(), c.order);
    QCOMPARE(settings::GetInt(QStringLiteral("Settings"), QStringLiteral("SubFolderPos"), -1),
             c.placement);
  }
  QVERIFY(Doc()->IsModified());
  // The selection stays where it was; a folder without sub-folders offers
  // neither choice.
  QVERIFY(Frame()->View()->SelectEntryById(ebay->GetId()));
  // Selecting the entry and then its parent leaves a folder that has no sub-folders selected. Both
  // controls are therefore disabled, and the selection is still that folder after sorting.
  QVERIFY(Frame()->View()->SelectEntryById(ebay->GetParent()->GetId()));
  WhenModal<CSortDlg>([](CSortDlg* dialog) {
    QVERIFY(!dialog->PlacementCombo()->isEnabled());
    QVERIFY(!dialog->RecursiveBox()->isEnabled());
    dialog->accept();
  });
  Frame()->OnCommand(cmd::kSort);
  QCOMPARE(Frame()->View()->SelectedEntry(), ebay->GetParent());
}

void SmallDialogsTest::EveryCommandIsAvailable() {
  // TAN list printing and icons come from elsewhere; every command of the
  // table has its handler here.
  QCOMPARE(Frame()->UnavailableCommands(), QList<int>{});
}

void SmallDialogsTest::MenusFollowTheLanguageFile() {
  // The first application must be destroyed before the program path and string source change.
  m_app.reset();
  // The German language file beside the program, chosen on the command line.
  const QString program = m_config->Path(QStringLiteral("program"));
  QVERIFY(QDir().mkpath(program));
  QVERIFY(QFile::copy(QStringLiteral(QUILLOCK_TEST_DATA_DIR "/../../resources/lang/kvault07.lng"),
                      program + QStringLiteral("/kvault07.lng")));
  // Pointing the program path into the temporary folder makes the copied language file sit beside
  // the program.
  SetProgramPath(Fs(program + QStringLiteral("/quillock")));
  m_app = std::make_unique<CTheApp>();
  AnswerStartup(*m_app);
  // Everything is read before any check. The application and the global string source and program
  // path are then reset ahead of the QVERIFYs, because a failing check returns at once and would
  // otherwise leave the language active for later tests.
  const bool started = m_app->InitInstance({QStringLiteral("/Language=7"), m_file});
  QStringList titles;
  for (QAction* a : Frame()->menuBar()->actions()) titles << a->text();
  const QString findPrevious = Frame()->Action(cmd::kFindPrevious)->text();
  const QString organize = Frame()->Action(cmd::kOrganize)->text();
  const QString sort = Frame()->Action(cmd::kSort)->text();
  m_app.reset();
  SetStringSource(nullptr);
  SetProgramPath({});
  QVERIFY(started);
  QCOMPARE(titles.mid(0, 2), (QStringList{"&Datei", "&Bearbeiten"}));
  QVERIFY(titles.contains(QStringLiteral("&Schnellzugriff")));
  // In a menu action's text, the tab separates the item's label from its shortcut text.
  QCOMPARE(findPrevious, QStringLiteral("&R\u00FCckw\u00E4rts suchen\tUmschalt + F3"));
  QCOMPARE(organize, QStringLiteral("&Organisieren..."));
  QCOMPARE(sort, QStringLiteral("&Sortieren"));
}

QTEST_MAIN(SmallDialogsTest)
#include "small_dialogs_test.moc"
