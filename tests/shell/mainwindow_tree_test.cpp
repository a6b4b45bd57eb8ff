// The main window's tree: drag and drop, move, rename, delete, insert, sort,
// collapse and expand, type-ahead, special nodes, the folder list and the
// navigation history — always checked against the document.
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>
#include <functional>

#include "app_test_support.h"
#include "framework/positions.h"
#include "model/data_object_factory.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "model/records/find_data.h"
#include "model/template.h"
#include "model/text_objects.h"
#include "shell/app/new_file_prompt.h"
#include "shell/app/startup_dlg.h"
#include "shell/app/the_app.h"
#include "shell/common/drag_formats.h"
#include "shell/common/qt_text.h"
#include "shell/entryview/data_view.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/compact_wnd.h"
#include "shell/mainwindow/entry_tree.h"
#include "shell/mainwindow/entry_tree_model.h"
#include "shell/mainwindow/find_dlg.h"
#include "shell/mainwindow/folder_list.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"
#include "shell/mainwindow/sort_dlg.h"
#include "shell/mainwindow/view_embedded_files.h"
#include "shell/mainwindow/view_find.h"
#include "shell/mainwindow/view_navigation.h"
#include "shell/mainwindow/view_tree_edit.h"
#include "support/doc_builder.h"

using namespace quillock;
using namespace quillock::test;

namespace {

// Converts the entry's name to a QString so it can be compared with QStringLiteral values and with
// the text the tree and list models return.
QString Name(const CEntry* e) {
  return ToQString(e->GetName(true).view());
}

// Walks only the direct children in sibling order, so the list shows document order; the move,
// sort and insert tests compare against it. A folder with no children gives an empty list.
QStringList ChildNames(const CEntry* folder) {
  QStringList names;
  for (const CEntry* c = folder->GetFirstChild(); c; c = c->GetNextSibling()) names << Name(c);
  return names;
}

// Every item the model has made shows the entry at the same place in the
// document: same parent, same row, same name.
void CheckModelMatchesDocument(CEntryTreeModel* model, const QModelIndex& parent,
                               const CEntry* folder) {
  // The row count is compared first, so a model with extra or missing rows fails before the loop
  // asks for rows by position.
  QCOMPARE(model->rowCount(parent), static_cast<int>(folder->CountChildren()));
  int row = 0;
  // The row counter advances together with the sibling pointer, so row n of the model is paired
  // with the nth child in the document.
  for (const CEntry* c = folder->GetFirstChild(); c; c = c->GetNextSibling(), ++row) {
    const QModelIndex index = model->index(row, 0, parent);
    // Checks both directions: the item points at this entry, the entry's own parent pointer agrees
    // with the walk, and the model's parent() leads back to the index being walked.
    QCOMPARE(model->EntryAt(index), c);
    QCOMPARE(c->GetParent(), folder);
    QCOMPARE(model->parent(index), parent);
    QCOMPARE(model->data(index).toString(), Name(c));
    // Recurses only into entries that have children. Callers pass model index (0, 0), the root
    // folder's item, together with the document root.
    if (c->GetFirstChild()) CheckModelMatchesDocument(model, index, c);
  }
}

using test::AddText;

}  // namespace

// Qt Test fixture: each private slot is one test, and init and cleanup run around every one, so
// each test starts from a fresh application holding the same sample document.
class MainWindowTreeTest : public QObject {
  Q_OBJECT
 private slots:
  // Keeps the application running when its last visible window closes, for example when compact
  // mode hides the frame.
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void init();
  void cleanup();

  void DropMovesItemAndKeepsDocumentConsistent();
  void DropWithCopyModifierDuplicatesSubtree();
  void InvalidDropTargetsAreRefused();
  void DataObjectDropCopiesAfterQuestion();
  void MoveUpAndDownFollowSiblings();
  void RenameInPlaceTrimsAndRefusesEmptyNames();
  void DeleteAsksFirst();
  void NewFolderAndNewEntryGoWhereTheSelectionSays();
  void SortPutsFoldersAtTheEnd();
  void TemplatesAndTheEditorsFolderChoice();
  void CollapseAndExpandInTwoStages();
  void TypeAheadSelectsMatchingEntry();
  void SpecialNodesFollowExpiry();
  void FolderListShowsChildrenWithObjectColumns();
  void HistoryGoesBackAndForward();
  void CommandTableMarksUnavailableCommands();
  void EmbeddedFilesNodeListsAndDeletes();
  void CompactModeFollowsTheSelection();
  void SearchFolderAndStoredSearchListMatches();
  void FindNextFindAllAndStoreSearch();
  void FindNextContinuesInsideTheShownEntry();
  void ChangesMadeElsewhereShowEverywhere();
  void BulkChangesRebuildOnce();
  void ChangesInFoldersNotShownYet();

 private:
  // Looks up an entry by the names below the root joined with " | ". It returns null when no entry
  // has that path, which the delete and move tests use to check that an entry has gone.
  CEntry* Find(const char16_t* path) { return m_app->Document()->FindEntryByBarPath(path); }
  CMainView* View() { return m_app->Frame()->View(); }
  CEntryTreeModel* Model() { return View()->TreeModel(); }
  // Sends a drag of `data` onto `target` through the tree's viewport.
  bool SendDrop(QMimeData* data, const QModelIndex& target, Qt::KeyboardModifiers modifiers);

  // Temporary configuration that holds the settings and files the tests write. It is reset last in
  // cleanup, after the application that uses it.
  std::unique_ptr<TempConfig> m_config;
  // Records the text of each message box and gives back `answer` to questions. Tests set `answer`
  // before a command and read texts.last() to check what the user was told.
  std::unique_ptr<MessageRecorder> m_messages;
  std::unique_ptr<CTheApp> m_app;
  // Watches the tree model's signals. It is reset first in cleanup, before the application that
  // owns the model it watches.
  std::unique_ptr<QAbstractItemModelTester> m_modelTester;
};

// The hooks make the startup dialog press New File and make the new-file prompt accept with
// samples on and a master key. Every test therefore starts from the same sample document, and it
// starts unmodified, which the drop-refusal test relies on.
void MainWindowTreeTest::init() {
  m_config = std::make_unique<TempConfig>();
  m_messages = std::make_unique<MessageRecorder>();
  // Set before InitInstance runs, because that call reaches this prompt through the startup
  // dialog's New File button.
  SetNewFileDialogHook([](QWidget*, bool* samples, CMasterKey* key) {
    *samples = true;
    *key = CMasterKey::Make(2, u"pw");
    return true;
  });
  m_app = std::make_unique<CTheApp>();
  m_app->SetStartupDlgHook([](CStartupDlg& dlg) {
    // singleShot(0) defers the click until control is back in the event loop, that is, after the
    // dialog has been opened.
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.NewFileButton()->click(); });
  });
  // A false return fails the test here, before any later step uses the frame.
  QVERIFY(m_app->InitInstance({}));
  m_app->Frame()->show();
  // Waits until the frame is really on screen. Later tests use drag events, visualRect and grab(),
  // and these need widgets that are laid out and exposed.
  QVERIFY(QTest::qWaitForWindowExposed(m_app->Frame()));
  // Every signal of the tree model is checked against the model's answers.
  m_modelTester = std::make_unique<QAbstractItemModelTester>(
      Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void MainWindowTreeTest::cleanup() {
  // Tear-down runs in reverse order of init. The hook is cleared before the recorder and the
  // config go, so the next test sees no leftover hook or settings.
  m_modelTester.reset();
  m_app.reset();
  SetNewFileDialogHook(nullptr);
  m_messages.reset();
  m_config.reset();
}

// Simulates a drag without a real mouse. It sends enter, move and then drop events to the viewport
// at the centre of the target item. It returns false as soon as the move is refused, which is how
// the tree marks an invalid target; otherwise it returns whether the drop was accepted.
bool MainWindowTreeTest::SendDrop(QMimeData* data, const QModelIndex& target,
                                  Qt::KeyboardModifiers modifiers) {
  CEntryTree* tree = View()->Tree();
  tree->scrollTo(target);
  const QPointF pos = tree->visualRect(target).center();
  // Both move and copy are offered, and the modifiers decide which one the tree takes. In the copy
  // test, Control leads to a copy.
  const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
  QDragEnterEvent enter(pos.toPoint(), actions, data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(tree->viewport(), &enter);
  QDragMoveEvent move(pos.toPoint(), actions, data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(tree->viewport(), &move);
  // If the move is refused, no drop is sent at all, just as a real drag would end.
  if (!move.isAccepted()) return false;
  QDropEvent drop(pos, actions, data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(tree->viewport(), &drop);
  // Lets queued work set off by the drop run before the caller checks the document.
  QCoreApplication::processEvents();
  return drop.isAccepted();
}

// Dropping an entry onto another folder moves it. The total number of entries stays the same, the
// entry becomes the target's last child, it stays selected, the document is marked modified, and
// the model still mirrors the document.
void MainWindowTreeTest::DropMovesItemAndKeepsDocumentConsistent() {
  CEntry* ebay = Find(u"Internet | eBay");
  CEntry* banking = Find(u"Online Banking");
  const int32_t id = ebay->GetId();
  const int before = m_app->Document()->GetRoot()->CountSubtree();
  QMimeData data;
  // The drag carries only an encoded reference to the entry's id, not the entry; the tree resolves
  // the id against the document.
  data.setData(EntryMimeType(), EncodeEntryRef(id));
  QVERIFY(SendDrop(&data, Model()->IndexOf(banking), Qt::NoModifier));
  QCOMPARE(ChildNames(Find(u"Internet")), QStringList{QStringLiteral("Hotmail")});
  QCOMPARE(ChildNames(banking), (QStringList{QStringLiteral("My Bank"), QStringLiteral("eBay")}));
  // An unchanged total shows that this was a move and not a copy.
  QCOMPARE(m_app->Document()->GetRoot()->CountSubtree(), before);
  QCOMPARE(View()->SelectedId(), id);
  QVERIFY(m_app->Document()->IsModified());
  CheckModelMatchesDocument(Model(), Model()->index(0, 0), m_app->Document()->GetRoot());
}

// With Control held, the drop copies the whole folder. Internet plus its two children is 3
// entries, hence before + 3. Every copy gets a fresh id, and the source folder keeps its children.
void MainWindowTreeTest::DropWithCopyModifierDuplicatesSubtree() {
  CEntry* internet = Find(u"Internet");
  CEntry* banking = Find(u"Online Banking");
  const int before = m_app->Document()->GetRoot()->CountSubtree();
  QMimeData data;
  data.setData(EntryMimeType(), EncodeEntryRef(internet->GetId()));
  QVERIFY(SendDrop(&data, Model()->IndexOf(banking), Qt::ControlModifier));
  QCOMPARE(m_app->Document()->GetRoot()->CountSubtree(), before + 3);
  CEntry* copy = Find(u"Online Banking | Internet");
  QVERIFY(copy);
  QVERIFY(copy != internet);
  QCOMPARE(ChildNames(copy), ChildNames(internet));
  // New identifiers everywhere, times cleared.
  for (CEntry *c = copy, *o = internet; c;
       c = c->GetNextInTree(copy), o = o->GetNextInTree(internet)) {
    QVERIFY(c->GetId() != o->GetId());
    QCOMPARE(c->GetCreated(), FileTime{0});
    QCOMPARE(c->GetModified(), FileTime{0});
  }
  // The source folder is left as it was.
  QCOMPARE(ChildNames(internet), (QStringList{QStringLiteral("Hotmail"), QStringLiteral("eBay")}));
  CheckModelMatchesDocument(Model(), Model()->index(0, 0), m_app->Document()->GetRoot());
}

// Every refused drop must leave the document untouched, so afterwards the sub folder still has its
// parent and the document is still unmodified. DropEntry is also called directly with the
// sub-folder pair and with the root and a top-level folder, and both calls are refused.
void MainWindowTreeTest::InvalidDropTargetsAreRefused() {
  CEntry* banking = Find(u"Online Banking");
  CEntry* myBank = Find(u"Online Banking | My Bank");
  CEntry* hotmail = Find(u"Internet | Hotmail");
  QMimeData data;
  data.setData(EntryMimeType(), EncodeEntryRef(banking->GetId()));
  // Into its own sub folder, onto itself, onto an entry: refused.
  View()->Tree()->expand(Model()->IndexOf(banking));
  QVERIFY(!SendDrop(&data, Model()->IndexOf(myBank), Qt::NoModifier));
  QVERIFY(!SendDrop(&data, Model()->IndexOf(banking), Qt::NoModifier));
  QVERIFY(!SendDrop(&data, Model()->IndexOf(hotmail), Qt::NoModifier));
  QVERIFY(!View()->TreeEdit().DropEntry(banking, myBank, false));
  QVERIFY(!View()->TreeEdit().DropEntry(m_app->Document()->GetRoot(), banking, false));
  QCOMPARE(myBank->GetParent(), banking);
  QVERIFY(!m_app->Document()->IsModified());
  // The root cannot be dragged.
  QVERIFY(!(Model()->flags(Model()->index(0, 0)) & Qt::ItemIsDragEnabled));
}

// A data object dragged between entries. With Control held the user is asked about copying, and No
// leaves the target unchanged. With no modifier and the answer Yes, the target gains one object
// and the source loses it. A folder target is refused.
void MainWindowTreeTest::DataObjectDropCopiesAfterQuestion() {
  CEntry* hotmail = Find(u"Internet | Hotmail");
  CEntry* ebay = Find(u"Internet | eBay");
  // front() relies on the sample entry having at least one data object.
  const auto& objects = hotmail->GetDataObjects();
  const int32_t objectId = objects.front()->GetId();
  const size_t ebayCount = ebay->GetDataObjects().size();
  QMimeData data;
  // The reference names both the source entry and the object's id within it.
  data.setData(DataObjectMimeType(), EncodeDataObjectRef(hotmail->GetId(), objectId));
  m_messages->answer = QMessageBox::No;
  QVERIFY(SendDrop(&data, Model()->IndexOf(ebay), Qt::ControlModifier));
  QCOMPARE(ebay->GetDataObjects().size(), ebayCount);
  // Exactly one message box appears, the question, and answering No brings up no further box.
  QCOMPARE(m_messages->texts.size(), 1);
  QVERIFY(m_messages->texts[0].startsWith(
      QStringLiteral("Do you want to copy the object \"URL\"\n to the entry \"eBay\"?")));
  m_messages->answer = QMessageBox::Yes;
  QVERIFY(SendDrop(&data, Model()->IndexOf(ebay), Qt::NoModifier));
  QCOMPARE(ebay->GetDataObjects().size(), ebayCount + 1);
  QVERIFY(!hotmail->FindDataObject(objectId));  // moved
  // Not onto a folder.
  QVERIFY(!SendDrop(&data, Model()->IndexOf(Find(u"Internet")), Qt::NoModifier));
}

// The selected entry is the last child of its folder, so Move Up is enabled and Move Down is not.
// After moving up it is first, Move Up turns off, and the selection follows it. Move Down then
// restores the original order.
void MainWindowTreeTest::MoveUpAndDownFollowSiblings() {
  CEntry* myBank = Find(u"Online Banking | My Bank");
  CEntry* pin = Find(u"Online Banking | My Bank | PIN card");
  QVERIFY(View()->SelectEntryById(pin->GetId()));
  QVERIFY(m_app->Frame()->Action(cmd::kMoveUp)->isEnabled());
  QVERIFY(!m_app->Frame()->Action(cmd::kMoveDown)->isEnabled());
  m_app->Frame()->OnCommand(cmd::kMoveUp);
  // The folder has only two children, so one step up fully reverses their order.
  QCOMPARE(ChildNames(myBank), (QStringList{QStringLiteral("PIN card"), QStringLiteral("Access")}));
  QCOMPARE(View()->SelectedId(), pin->GetId());
  QVERIFY(!m_app->Frame()->Action(cmd::kMoveUp)->isEnabled());
  CheckModelMatchesDocument(Model(), Model()->index(0, 0), m_app->Document()->GetRoot());
  m_app->Frame()->OnCommand(cmd::kMoveDown);
  QCOMPARE(ChildNames(myBank), (QStringList{QStringLiteral("Access"), QStringLiteral("PIN card")}));
  QVERIFY(m_app->Document()->IsModified());
}

// Rename opens the tree's in-place editor, which is found as a line edit under the viewport. Typed
// text is trimmed before it is stored. A name made only of spaces is refused with a message and
// the old name is kept. Renaming the root is refused too.
void MainWindowTreeTest::RenameInPlaceTrimsAndRefusesEmptyNames() {
  CEntry* ebay = Find(u"Internet | eBay");
  QVERIFY(View()->SelectEntryById(ebay->GetId()));
  m_app->Frame()->OnCommand(cmd::kRename);
  auto* editor = View()->Tree()->viewport()->findChild<QLineEdit*>();
  QVERIFY(editor);
  // selectAll makes the typed text replace the old name instead of being inserted into it.
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("  Auctions "));
  // Return commits the edit, and processEvents lets the commit finish before the name is checked.
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  QCOMPARE(Name(ebay), QStringLiteral("Auctions"));
  QVERIFY(m_app->Document()->IsModified());
  QVERIFY(!View()->TreeEdit().ApplyRename(ebay, QStringLiteral("   ")));
  QCOMPARE(Name(ebay), QStringLiteral("Auctions"));
  QCOMPARE(m_messages->texts.last(), QStringLiteral("Empty entry names are not allowed"));
  // Not the root.
  QVERIFY(!View()->TreeEdit().ApplyRename(m_app->Document()->GetRoot(), QStringLiteral("Top")));
}

// Delete asks before removing anything. The question differs for a folder and for an entry, and it
// ends with the entry's bar path. No keeps everything; Yes removes the entry, and then the folder
// that is left. Id 0 selects the root, and for it Delete is disabled.
void MainWindowTreeTest::DeleteAsksFirst() {
  CEntry* internet = Find(u"Internet");
  QVERIFY(View()->SelectEntryById(internet->GetId()));
  m_messages->answer = QMessageBox::No;
  m_app->Frame()->OnCommand(cmd::kDelete);
  QVERIFY(Find(u"Internet"));
  QCOMPARE(
      m_messages->texts.last(),
      QStringLiteral("Do you want to delete this folder and all entries it contains?\n\nInternet"));
  m_messages->answer = QMessageBox::Yes;
  CEntry* hotmail = Find(u"Internet | Hotmail");
  QVERIFY(View()->SelectEntryById(hotmail->GetId()));
  m_app->Frame()->OnCommand(cmd::kDelete);
  QCOMPARE(m_messages->texts.last(),
           QStringLiteral("Do you want to delete this entry?\n\nInternet | Hotmail"));
  QVERIFY(!Find(u"Internet | Hotmail"));
  QVERIFY(View()->SelectEntryById(internet->GetId()));
  m_app->Frame()->OnCommand(cmd::kDelete);
  QVERIFY(!Find(u"Internet"));
  QCOMPARE(ChildNames(m_app->Document()->GetRoot()), QStringList{QStringLiteral("Online Banking")});
  CheckModelMatchesDocument(Model(), Model()->index(0, 0), m_app->Document()->GetRoot());
  // The root cannot be deleted.
  QVERIFY(View()->SelectEntryById(0));
  QVERIFY(!m_app->Frame()->Action(cmd::kDelete)->isEnabled());
}

// New Folder with a folder selected appends to that folder and starts label editing. A new entry
// with an entry selected is placed right after it. The entry editor is replaced by a lambda, so no
// dialog opens: returning the entry accepts it, and returning null cancels.
void MainWindowTreeTest::NewFolderAndNewEntryGoWhereTheSelectionSays() {
  CEntry* internet = Find(u"Internet");
  QVERIFY(View()->SelectEntryById(internet->GetId()));
  m_app->Frame()->OnCommand(cmd::kFolder);
  QCOMPARE(ChildNames(internet).last(), QStringLiteral("New Folder"));
  QCOMPARE(View()->TreeModel()->EntryAt(View()->Tree()->currentIndex())->GetParent(), internet);
  QVERIFY(View()->Tree()->viewport()->findChild<QLineEdit*>());  // label editing started
  // Escape leaves the editor, so the folder keeps its default name; that is why the later list
  // ends with New Folder.
  QTest::keyClick(View()->Tree()->viewport()->findChild<QLineEdit*>(), Qt::Key_Escape);

  // A new entry with an entry selected goes right after it.
  CEntry* hotmail = Find(u"Internet | Hotmail");
  QVERIFY(View()->SelectEntryById(hotmail->GetId()));
  View()->TreeEdit().SetEntryEditor([](CMainDoc&, CEntry* entry, CEntry**, QWidget*) {
    entry->SetName(u"Mail 2");
    return entry;
  });
  m_app->Frame()->OnCommand(cmd::kEmptyEntry);
  QCOMPARE(ChildNames(internet),
           (QStringList{QStringLiteral("Hotmail"), QStringLiteral("Mail 2"), QStringLiteral("eBay"),
                        QStringLiteral("New Folder")}));
  QCOMPARE(Name(View()->SelectedEntry()), QStringLiteral("Mail 2"));
  // Cancel in the editor: nothing is added and the counter is restored.
  const uint32_t counter = m_app->Document()->GetEntryCounter();
  View()->TreeEdit().SetEntryEditor(
      [](CMainDoc&, CEntry*, CEntry**, QWidget*) -> CEntry* { return nullptr; });
  m_app->Frame()->OnCommand(cmd::kEmptyEntry);
  QCOMPARE(m_app->Document()->GetEntryCounter(), counter);
  // Four children: the two sample entries, the new entry and the new folder. The cancelled insert
  // added none.
  QCOMPARE(internet->CountChildren(), 4);
  CheckModelMatchesDocument(Model(), Model()->index(0, 0), m_app->Document()->GetRoot());
}

// A new entry is inserted at the root first, at its end, because id 0 selects the root. Sorting
// the root recursively with folders last then puts that entry before both folders. Names are
// compared without case: in Internet, the child starting with a lowercase e comes before the one
// starting with H.
void MainWindowTreeTest::SortPutsFoldersAtTheEnd() {
  CEntry* root = m_app->Document()->GetRoot();
  QVERIFY(View()->SelectEntryById(Find(u"Online Banking | My Bank")->GetId()));
  View()->TreeEdit().SetEntryEditor([](CMainDoc&, CEntry* entry, CEntry**, QWidget*) {
    entry->SetName(u"Alpha");
    return entry;
  });
  QVERIFY(View()->SelectEntryById(0));
  View()->TreeEdit().InsertNewEntry();
  QCOMPARE(ChildNames(root).last(), QStringLiteral("Alpha"));
  QVERIFY(View()->SelectEntryById(0));
  // Set up before the command that opens the dialog, because OnCommand does not return while the
  // dialog is modal.
  WhenModal<CSortDlg>([](CSortDlg* dlg) {
    QVERIFY(dlg->PlacementCombo()->isEnabled());
    // Folders-last is later read back from the settings as SubFolderPos 1.
    dlg->PlacementCombo()->setCurrentIndex(CSortDlg::kFoldersLast);
    dlg->RecursiveBox()->setChecked(true);
    dlg->accept();
  });
  m_app->Frame()->OnCommand(cmd::kSort);
  QCOMPARE(ChildNames(root), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Internet"),
                                          QStringLiteral("Online Banking")}));
  QCOMPARE(ChildNames(Find(u"Internet")),
           (QStringList{QStringLiteral("eBay"), QStringLiteral("Hotmail")}));
  // The default of -1 makes a missing key fail instead of passing by chance.
  QCOMPARE(settings::GetInt(QStringLiteral("Settings"), QStringLiteral("SubFolderPos"), -1), 1);
  QCOMPARE(settings::GetInt(QStringLiteral("Settings"), QStringLiteral("SortSubFolders"), -1), 1);
  CheckModelMatchesDocument(Model(), Model()->index(0, 0), root);
}

// One template command exists per template, starting at kTemplateFirst, and there is no action
// past the last one. Using the first template builds an entry with one object per kind in it. The
// editor can send the new entry elsewhere through its folder out-parameter, and the entry then
// becomes the last child there.
void MainWindowTreeTest::TemplatesAndTheEditorsFolderChoice() {
  // The default templates are offered as commands 9000 + n.
  QVERIFY(m_app->Templates().size() >= 4);
  QAction* first = m_app->Frame()->Action(cmd::kTemplateFirst);
  QVERIFY(first && first->isEnabled());
  QCOMPARE(first->toolTip(),
           QStringLiteral("New ") + ToQString(m_app->Templates()[0].GetDisplayName()));
  // The action one past the last template must not exist, so the command range matches the
  // template count exactly.
  QVERIFY(!m_app->Frame()->Action(cmd::kTemplateFirst + int(m_app->Templates().size())));
  CEntry* banking = Find(u"Online Banking");
  CEntry* internet = Find(u"Internet");
  QVERIFY(View()->SelectEntryById(Find(u"Internet | Hotmail")->GetId()));
  // The editor sends the new entry to another folder: it goes to the end there.
  View()->TreeEdit().SetEntryEditor([banking](CMainDoc&, CEntry* entry, CEntry** folder, QWidget*) {
    entry->SetName(u"From template");
    *folder = banking;
    return entry;
  });
  m_app->Frame()->OnCommand(cmd::kTemplateFirst);
  CEntry* made = Find(u"Online Banking | From template");
  QVERIFY(made);
  QCOMPARE(banking->GetLastChild(), made);
  QVERIFY(!made->GetDataObjects().empty());
  // m_kinds lists the template's object kinds, and the new entry gets exactly that many objects.
  QCOMPARE(made->GetDataObjects().size(), m_app->Templates()[0].m_kinds.size());
  // Define Template makes a template of the selected entry, up to 64.
  const size_t before = m_app->Templates().size();
  QVERIFY(View()->SelectEntryById(Find(u"Internet | eBay")->GetId()));
  m_app->Frame()->OnCommand(cmd::kDefineTemplate);
  QCOMPARE(m_app->Templates().size(), before + 1);
  // The menu item is the template's name with a mnemonic of its own.
  QCOMPARE(m_app->Frame()->Action(cmd::kTemplateFirst + int(before))->text().remove(u'&'),
           QStringLiteral("eBay"));
  while (m_app->Templates().CanAdd()) m_app->Frame()->OnCommand(cmd::kDefineTemplate);
  // The loop stops at the limit. One more Define then fails with the message, and the count stays
  // at 64.
  m_app->Frame()->OnCommand(cmd::kDefineTemplate);
  QCOMPARE(m_app->Templates().size(), size_t(64));
  QCOMPARE(m_messages->texts.last(),
           QStringLiteral("Cannot add template. The maximum of 64 templates has been reached."));
  // Editing an entry into another folder moves it to the end of that folder.
  View()->TreeEdit().SetEntryEditor(
      [internet](CMainDoc&, CEntry* entry, CEntry** folder, QWidget*) {
        *folder = internet;
        return entry;
      });
  // Editing an existing entry with the editor pointing at another folder moves the entry to the
  // end of that folder and keeps it selected.
  QVERIFY(View()->TreeEdit().EditEntry(made));
  QCOMPARE(internet->GetLastChild(), made);
  QCOMPARE(View()->SelectedEntry(), made);
  CheckModelMatchesDocument(Model(), Model()->index(0, 0), m_app->Document()->GetRoot());
}

// Collapse works in two stages. The first keeps the root open, closes the folders below it, and
// moves a selection out of a closed folder to its top-level folder. The second closes the root as
// well and clears the entries' expanded flags. Expand reverses this: first the root only, then the
// folders.
void MainWindowTreeTest::CollapseAndExpandInTwoStages() {
  CEntryTree* tree = View()->Tree();
  const QModelIndex root = Model()->index(0, 0);
  CEntry* banking = Find(u"Online Banking");
  CEntry* myBank = Find(u"Online Banking | My Bank");
  tree->expand(Model()->IndexOf(banking));
  tree->expand(Model()->IndexOf(myBank));
  // Expanding in the view also sets the entry's own expanded flag; a rebuild reads that flag back.
  QVERIFY(myBank->IsExpanded());
  QVERIFY(View()->SelectEntryById(Find(u"Online Banking | My Bank | Access")->GetId()));
  m_app->Frame()->OnCommand(cmd::kCollapseTree);
  QVERIFY(tree->isExpanded(root));
  QVERIFY(!tree->isExpanded(Model()->IndexOf(banking)));
  QCOMPARE(View()->SelectedEntry(), banking);  // the selection left the closed folder
  m_app->Frame()->OnCommand(cmd::kCollapseTree);
  QVERIFY(!tree->isExpanded(root));
  QVERIFY(!myBank->IsExpanded());
  m_app->Frame()->OnCommand(cmd::kExpandTree);
  QVERIFY(tree->isExpanded(root));
  QVERIFY(!tree->isExpanded(Model()->IndexOf(banking)));
  m_app->Frame()->OnCommand(cmd::kExpandTree);
  QVERIFY(tree->isExpanded(Model()->IndexOf(banking)));
  QVERIFY(tree->isExpanded(Model()->IndexOf(myBank)));
  // The expanded state survives a rebuild.
  View()->RebuildTree(0);
  QVERIFY(tree->isExpanded(Model()->IndexOf(myBank)));
}

// Typed letters gather in a buffer and select an entry that matches, regardless of case: "pin"
// finds PIN card, and "EB" finds the entry whose name starts with a lowercase e and b. QTRY waits
// up to two seconds for the selection and for the buffer to clear.
void MainWindowTreeTest::TypeAheadSelectsMatchingEntry() {
  CEntryTree* tree = View()->Tree();
  tree->setFocus();
  QTest::keyClicks(tree, QStringLiteral("pin"));
  QTRY_COMPARE_WITH_TIMEOUT(View()->SelectedEntry(), Find(u"Online Banking | My Bank | PIN card"),
                            2000);
  // The buffer is forgotten after a pause.
  QTRY_VERIFY_WITH_TIMEOUT(tree->TypeAheadBuffer().isEmpty(), 2000);
  // Typed only after the buffer is empty, so the earlier letters do not join these.
  QTest::keyClicks(tree, QStringLiteral("EB"));
  QTRY_COMPARE_WITH_TIMEOUT(View()->SelectedEntry(), Find(u"Internet | eBay"), 2000);
}

// Special nodes are extra top-level rows after the root folder. An expiry period adds the Expiring
// node after a rebuild. An expiry date of today adds Expired, which then takes row 1, ahead of
// Expiring. Selecting a node fills the folder list with matching entries plus a time column.
void MainWindowTreeTest::SpecialNodesFollowExpiry() {
  CEntryTreeModel* model = Model();
  QCOMPARE(model->rowCount(), 1);  // only the root folder
  CEntry* hotmail = Find(u"Internet | Hotmail");
  CEntry* ebay = Find(u"Internet | eBay");
  hotmail->SetExpiryPeriod(7);
  // The date is derived from the 7-day period set just above, and the list later shows it as "7
  // days".
  hotmail->UpdateExpiryDate();
  View()->RebuildTree(0);
  QCOMPARE(model->rowCount(), 2);
  QCOMPARE(model->data(model->index(1, 0)).toString(), QStringLiteral("Expiring Entries"));
  // An expiry at the start of today already counts as expired and is shown as "today".
  ebay->SetExpiryDate(StartOfLocalDay(NowFileTime()));
  // Adds the new node without a full rebuild.
  View()->UpdateSpecialNodes();
  QCOMPARE(model->rowCount(), 3);
  QCOMPARE(model->data(model->index(1, 0)).toString(), QStringLiteral("Expired Entries"));
  QVERIFY(View()->SelectSpecial(kNodeExpired));
  CFolderListModel* list = View()->FolderList()->Model();
  QCOMPARE(list->rowCount(), 1);
  QCOMPARE(list->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Expired since"));
  QCOMPARE(list->data(list->index(0, 0)).toString(), QStringLiteral("Internet | eBay"));
  QCOMPARE(list->data(list->index(0, 1)).toString(), QStringLiteral("today"));
  QVERIFY(View()->SelectSpecial(kNodeExpiring));
  QCOMPARE(list->data(list->index(0, 1)).toString(), QStringLiteral("7 days"));
  // Activating a row selects that entry in the tree.
  emit View()->FolderList()->rowActivated(0);
  QCOMPARE(View()->SelectedEntry(), hotmail);
}

// A selected folder lists its children: the name column, then columns for the objects. A header
// shows the label when the rows share it and "..." when they differ. The password is shown as six
// copies of one mask character instead of its text. Edit Entry needs a current row in the list.
// The root lists its folders with only the name column.
void MainWindowTreeTest::FolderListShowsChildrenWithObjectColumns() {
  CEntry* internet = Find(u"Internet");
  QVERIFY(View()->SelectEntryById(internet->GetId()));
  QVERIFY(View()->IsFolderListShown());
  CFolderListModel* list = View()->FolderList()->Model();
  QCOMPARE(list->rowCount(), 2);
  QCOMPARE(list->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Entry"));
  // Both entries start with a URL labelled "URL"; the second labels differ.
  QCOMPARE(list->headerData(1, Qt::Horizontal).toString(), QStringLiteral("URL"));
  QCOMPARE(list->headerData(2, Qt::Horizontal).toString(), QStringLiteral("..."));
  QCOMPARE(list->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Password"));
  QCOMPARE(list->data(list->index(0, 3)).toString(), QString(6, QChar(0x25CF)));
  QCOMPARE(list->data(list->index(1, 2)).toString(), QStringLiteral("Donald Duck"));
  QCOMPARE(list->data(list->index(0, 0), Qt::SizeHintRole).toSize().height(), 34);
  for (int w : list->ColumnWidths()) QVERIFY(w >= 30 && w <= 150);
  // Edit Entry acts on the row chosen in a folder's list.
  QVERIFY(!m_app->Frame()->Action(cmd::kEditEntry)->isEnabled());
  View()->FolderList()->setCurrentIndex(list->index(1, 0));
  // Command states are refreshed explicitly before they are checked.
  m_app->Frame()->UpdateCommandStates();
  QVERIFY(m_app->Frame()->Action(cmd::kEditEntry)->isEnabled());
  // The root lists its two folders.
  QVERIFY(View()->SelectEntryById(0));
  QCOMPARE(list->rowCount(), 2);
  QCOMPARE(list->columnCount(), 1);
}

// Selections go into a navigation history. Two selections in quick succession share one record, so
// the count is 2: the starting root plus that record. Back returns to the root, and Forward
// returns to the later entry, not the first one. Moving through the history adds no records.
void MainWindowTreeTest::HistoryGoesBackAndForward() {
  CNavigationHistory& history = View()->History();
  QVERIFY(!m_app->Frame()->Action(cmd::kBack)->isEnabled());
  CEntry* hotmail = Find(u"Internet | Hotmail");
  CEntry* ebay = Find(u"Internet | eBay");
  QVERIFY(View()->SelectEntryById(hotmail->GetId()));
  QVERIFY(View()->SelectEntryById(ebay->GetId()));
  // Quick succession: one record for both.
  QCOMPARE(history.Count(), 2);
  QVERIFY(m_app->Frame()->Action(cmd::kBack)->isEnabled());
  m_app->Frame()->OnCommand(cmd::kBack);
  QCOMPARE(View()->SelectedEntry(), m_app->Document()->GetRoot());
  QVERIFY(m_app->Frame()->Action(cmd::kForward)->isEnabled());
  m_app->Frame()->OnCommand(cmd::kForward);
  QCOMPARE(View()->SelectedEntry(), ebay);
  QCOMPARE(history.Count(), 2);
}

void MainWindowTreeTest::CommandTableMarksUnavailableCommands() {
  // UnavailableCommands lists command ids the frame marks as unavailable. These checks fix which
  // ids must not be in that list, and that every listed id still has an enabled action.
  const QList<int> unavailable = m_app->Frame()->UnavailableCommands();
  QVERIFY(!unavailable.contains(cmd::kLock));
  QVERIFY(!unavailable.contains(cmd::kSort));
  for (int id : {cmd::kOptions, cmd::kPageSetup, cmd::kPrintSetup, cmd::kPrint, cmd::kTipOfTheDay,
                 cmd::kQuickAccessFirst})
    QVERIFY2(!unavailable.contains(id), qPrintable(QString::number(id)));
  QVERIFY(!unavailable.contains(cmd::kPasswordGenerator));
  QVERIFY(!unavailable.contains(cmd::kLearnPasswords));
  // They stay enabled and say so when chosen (common_pictures_test).
  for (int id : unavailable)
    QVERIFY2(m_app->Frame()->Action(id)->isEnabled(), qPrintable(QString::number(id)));
  // The menu text carries its shortcut after a tab. Collapse has two shortcuts. The title of an
  // unsaved, unnamed document has no modified mark.
  QCOMPARE(m_app->Frame()->Action(cmd::kFindPrevious)->text(),
           QStringLiteral("Find &Previous\tShift + F3"));
  QCOMPARE(m_app->Frame()->Action(cmd::kCollapseTree)->shortcuts().size(), 2);
  QCOMPARE(m_app->Frame()->windowTitle(), QStringLiteral("Untitled - Quillock"));
  // Always on top is stored in the options.
  m_app->Frame()->OnCommand(cmd::kAlwaysOnTop);
  QVERIFY(m_app->Frame()->Action(cmd::kAlwaysOnTop)->isChecked());
  QCOMPARE(settings::GetInt(QStringLiteral("Settings"), QStringLiteral("AlwaysOnTop"), 0), 1);
  QVERIFY(m_app->Frame()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// The embedded-files node exists only while the document holds embedded files. Files are embedded
// through the view or by dropping file URLs on the node, and other items refuse such drops.
// Selecting the node lists name and size. Deleting the current row after a Yes removes that file;
// once the last one is gone, the node goes and the root is selected.
void MainWindowTreeTest::EmbeddedFilesNodeListsAndDeletes() {
  QVERIFY(!Model()->HasSpecial(kNodeEmbeddedFiles));
  QVERIFY(m_app->Frame()->Action(cmd::kEmbedFile)->isEnabled());
  QVERIFY(!m_app->Frame()->Action(cmd::kDeleteEmbedded)->isEnabled());
  // The files are written under the temporary config folder.
  const QString first = m_config->Path(QStringLiteral("notes.txt"));
  const QString second = m_config->Path(QStringLiteral("photo.bin"));
  for (const QString& path : {first, second}) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 1234 bytes each, which the size column shows as "1234".
    f.write(QByteArray(1234, 'x'));
  }
  QVERIFY(View()->EmbeddedFiles().EmbedFiles({first}));
  QVERIFY(Model()->HasSpecial(kNodeEmbeddedFiles));
  // Files dropped on the node are embedded too.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(second)});
  QVERIFY(SendDrop(&data, Model()->IndexOfSpecial(kNodeEmbeddedFiles), Qt::NoModifier));
  // Two files: the one embedded directly and the dropped one.
  QCOMPARE(m_app->Document()->GetEmbeddedFiles().size(), size_t(2));
  // Not on other items.
  QVERIFY(!SendDrop(&data, Model()->IndexOf(Find(u"Internet")), Qt::NoModifier));

  QVERIFY(View()->SelectSpecial(kNodeEmbeddedFiles));
  CFolderListModel* list = View()->FolderList()->Model();
  QCOMPARE(list->rowCount(), 2);
  QCOMPARE(list->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Filename"));
  QCOMPARE(list->data(list->index(0, 0)).toString(), QStringLiteral("notes.txt"));
  QCOMPARE(list->data(list->index(0, 1)).toString(), QStringLiteral("1234"));
  View()->FolderList()->setCurrentIndex(list->index(0, 0));
  m_app->Frame()->UpdateCommandStates();
  QVERIFY(m_app->Frame()->Action(cmd::kDeleteEmbedded)->isEnabled());
  QVERIFY(m_app->Frame()->Action(cmd::kExtractFile)->isEnabled());
  m_messages->answer = QMessageBox::Yes;
  m_app->Frame()->OnCommand(cmd::kDeleteEmbedded);
  QCOMPARE(m_app->Document()->GetEmbeddedFiles().size(), size_t(1));
  QCOMPARE(list->rowCount(), 1);
  // The list was rebuilt after the delete, so the current row is set again before the second
  // delete.
  View()->FolderList()->setCurrentIndex(list->index(0, 0));
  m_app->Frame()->OnCommand(cmd::kDeleteEmbedded);
  // The last file gone, the node goes too.
  QVERIFY(!Model()->HasSpecial(kNodeEmbeddedFiles));
  QCOMPARE(View()->SelectedEntry(), m_app->Document()->GetRoot());
}

// Compact mode hides the frame and shows a small window bound to the selected entry. Later
// selections in the view are passed on to it. F9 inside it closes it and shows the frame again,
// and the window's position is saved.
void MainWindowTreeTest::CompactModeFollowsTheSelection() {
  CEntry* hotmail = Find(u"Internet | Hotmail");
  QVERIFY(View()->SelectEntryById(hotmail->GetId()));
  m_app->Frame()->OnCommand(cmd::kCompactMode);
  CCompactWnd* compact = View()->CompactWindow();
  QVERIFY(compact);
  QVERIFY(compact->isVisible());
  QVERIFY(!m_app->Frame()->isVisible());
  QCOMPARE(compact->windowTitle(), QStringLiteral("Quillock"));
  QCOMPARE(compact->Entry(), hotmail);
  // A selection made elsewhere (history, AutoFill) shows there.
  CEntry* ebay = Find(u"Internet | eBay");
  QVERIFY(View()->SelectEntryById(ebay->GetId()));
  QCOMPARE(compact->Entry(), ebay);
  // F9 in the compact window brings the main window back.
  compact->activateWindow();
  // Both calls make the compact window the active one before the F9 key event is sent to it.
  QApplication::setActiveWindow(compact);
  QTest::keyClick(compact, Qt::Key_F9);
  QVERIFY(!View()->CompactWindow());
  QVERIFY(m_app->Frame()->isVisible());
  // The window's place is kept in the position file.
  QVERIFY(AppPositions().ReadDialogPosition(PPositionFile::DialogKey(157)).has_value());
}

// A folder holding a search, when selected, lists the entries that match its search instead of its
// children. New Folder is disabled inside it, and drops onto it are refused. A search stored in
// the document appears as a special Find node named after its text.
void MainWindowTreeTest::SearchFolderAndStoredSearchListMatches() {
  CMainDoc* doc = m_app->Document();
  // CreateEntry gets true here and for the imported folder, and false for plain entries.
  auto folder = doc->CreateEntry(u"Find \"bay\"", true);
  auto search = std::make_unique<CFindData>(&doc->GetKeyObject());
  search->SetSearchText(u"bay");
  folder->SetSearch(std::move(search));
  // A null parent places the folder under the root, at its end.
  CEntry* searchFolder = doc->InsertEntry(nullptr, std::move(folder), true);
  // RebuildTree is given the id to select afterwards, so the search folder is on show.
  View()->RebuildTree(searchFolder->GetId());
  QVERIFY(View()->IsFolderListShown());
  CFolderListModel* list = View()->FolderList()->Model();
  QCOMPARE(list->rowCount(), 1);
  // Only one sample entry matches the search text.
  QCOMPARE(list->EntryAt(0), Find(u"Internet | eBay"));
  // No new folder inside a search folder, and nothing can be dropped on it.
  QVERIFY(!m_app->Frame()->Action(cmd::kFolder)->isEnabled());
  QVERIFY(!View()->TreeEdit().DropEntry(Find(u"Internet | Hotmail"), searchFolder, false));
  // The document's stored search makes the node "Find "...".
  auto stored = std::make_unique<CFindData>(&doc->GetKeyObject());
  stored->SetSearchText(u"pin");
  doc->GetSavedSearches().push_back(std::move(stored));
  View()->UpdateSpecialNodes();
  QVERIFY(Model()->HasSpecial(kNodeFind));
  QCOMPARE(Model()->data(Model()->IndexOfSpecial(kNodeFind)).toString(),
           QStringLiteral("Find \"pin\""));
  QVERIFY(View()->SelectSpecial(kNodeFind));
  QCOMPARE(list->rowCount(), 1);
  QCOMPARE(list->data(list->index(0, 0)).toString(),
           QStringLiteral("Online Banking | My Bank | PIN card"));
}

// Each dialog step is armed with WhenModal before the command that opens it, and the buttons are
// found by their text, mnemonic included. Find Next selects the first match. Find All fills a Find
// node. Store Search turns the search into a folder at the end of the root. Edit Search changes
// that folder's search and its name.
void MainWindowTreeTest::FindNextFindAllAndStoreSearch() {
  // F3 without a search text opens the dialog; Find Next selects the match.
  WhenModal<CFindDlg>([](CFindDlg* dlg) {
    dlg->TextCombo()->setEditText(QStringLiteral("bay"));
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("Find &Next")) b->click();
  });
  m_app->Frame()->OnCommand(cmd::kFindNext);
  QCOMPARE(View()->SelectedEntry(), Find(u"Internet | eBay"));
  // Nothing else matches: the selection stays and the user is told.
  QVERIFY(!View()->Find().FindNext(false));
  QCOMPARE(View()->SelectedEntry(), Find(u"Internet | eBay"));
  QCOMPARE(m_messages->texts.last(),
           QStringLiteral("No data found. Check settings, then try again."));

  // Find All with "Data": the results show under the node Find "Donald".
  WhenModal<CFindDlg>([](CFindDlg* dlg) {
    dlg->TextCombo()->setEditText(QStringLiteral("Donald"));
    dlg->OptionBox(CFindData::kData)->setChecked(true);
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("Find &All")) b->click();
  });
  m_app->Frame()->OnCommand(cmd::kFind);
  QVERIFY(Model()->HasSpecial(kNodeFind));
  QCOMPARE(Model()->data(Model()->IndexOfSpecial(kNodeFind)).toString(),
           QStringLiteral("Find \"Donald\""));
  // SelectedKind reports the special node, since no entry is selected.
  QCOMPARE(View()->SelectedKind(), int(kNodeFind));
  CFolderListModel* list = View()->FolderList()->Model();
  // Hotmail's address, eBay's user ID, Access's user name, PIN card's holder.
  QCOMPARE(list->rowCount(), 4);

  // Store Search makes a search folder at the end of the root.
  WhenModal<CFindDlg>([](CFindDlg* dlg) {
    QCOMPARE(dlg->TextCombo()->currentText(), QStringLiteral("Donald"));
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("Store Search")) b->click();
  });
  m_app->Frame()->OnCommand(cmd::kFind);
  // The stored search folder is taken as the root's last child, where Store Search appends it.
  CEntry* folder = m_app->Document()->GetRoot()->GetLastChild();
  QVERIFY(folder->IsSearchFolder());
  QCOMPARE(Name(folder), QStringLiteral("Find \"Donald\""));
  QCOMPARE(View()->SelectedEntry(), folder);
  QCOMPARE(list->rowCount(), 4);
  // "Edit search options..." changes the folder's search and its name.
  QVERIFY(m_app->Frame()->Action(cmd::kEditSearch)->isEnabled());
  WhenModal<CFindDlg>([](CFindDlg* dlg) {
    dlg->TextCombo()->setEditText(QStringLiteral("PIN"));
    dlg->OptionBox(CFindData::kData)->setChecked(false);
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("Find &Next")) b->click();
  });
  m_app->Frame()->OnCommand(cmd::kEditSearch);
  QCOMPARE(Name(folder), QStringLiteral("Find \"PIN\""));
  // With the new text and Data off, the folder holds a single match.
  QCOMPARE(list->rowCount(), 1);
  // The options are kept in the settings.
  QCOMPARE(
      settings::GetInt(QStringLiteral("Find"), QStringLiteral("Flags"), 0) & int(CFindData::kData),
      int(CFindData::kData));
}

// The working search is set directly, without the dialog. Starting from the folder, Find Next
// selects the first matching entry and highlights the matching object's row in the data view.
// Later calls go on to further matches in the same entry before leaving it, and Find Previous
// first steps back within it. Selecting another entry clears the mark, shown as row -1.
void MainWindowTreeTest::FindNextContinuesInsideTheShownEntry() {
  // "e" with Data: Hotmail's name does not hold it, two of its objects' labels
  // do ("E-Mail", "Memo"), with the password between them.
  CFindData& search = View()->Find().WorkingSearch();
  search.SetSearchText(u"e");
  search.m_options = CFindData::kEntries | CFindData::kData;
  CEntry* hotmail = Find(u"Internet | Hotmail");
  QVERIFY(View()->SelectEntryById(Find(u"Internet")->GetId()));
  CDataView* data = View()->DataView();

  QVERIFY(View()->Find().FindNext(false));
  QCOMPARE(View()->SelectedEntry(), hotmail);
  const int first = data->HighlightedRow();
  QVERIFY(first >= 0);
  // m_lastObject indexes the entry's data objects, so the highlighted row must show that object.
  QCOMPARE(data->RowObject(first), hotmail->GetDataObjects()[size_t(search.m_lastObject)].get());

  // The next match is in the same entry, further down.
  QVERIFY(View()->Find().FindNext(false));
  QCOMPARE(View()->SelectedEntry(), hotmail);
  const int second = data->HighlightedRow();
  QVERIFY(second > first);
  QCOMPARE(data->RowObject(second), hotmail->GetDataObjects()[size_t(search.m_lastObject)].get());
  // The marked row is drawn tinted, the one before it as before.
  const QColor base = data->palette().color(QPalette::Base);
  const QImage view = data->grab().toImage();
  const auto colourAt = [&](int row) {
    const QWidget* widget = data->RowWidget(row);
    return view.pixelColor(widget->mapTo(data, QPoint(widget->width() / 2, 1)));
  };
  QVERIFY(colourAt(second) != base);
  // Once the mark has moved on, the first match is drawn with the base colour again.
  QCOMPARE(colourAt(first), base);

  // Find Previous goes back inside the entry first.
  QVERIFY(View()->Find().FindNext(true));
  QCOMPARE(View()->SelectedEntry(), hotmail);
  QVERIFY(data->HighlightedRow() < second);

  // Another entry clears the mark.
  QVERIFY(View()->SelectEntryById(Find(u"Internet | eBay")->GetId()));
  QCOMPARE(data->HighlightedRow(), -1);
}

void MainWindowTreeTest::ChangesMadeElsewhereShowEverywhere() {
  // Changes made through the document by others (an import, AutoFill) show
  // in the tree, the special nodes, the right pane and the title.
  CMainDoc* doc = m_app->Document();
  CEntry* internet = Find(u"Internet");
  CEntry* hotmail = Find(u"Internet | Hotmail");
  QVERIFY(View()->SelectEntryById(internet->GetId()));
  CFolderListModel* list = View()->FolderList()->Model();
  QCOMPARE(list->rowCount(), 2);
  // Into the folder on show: the tree and its list have it.
  CEntry* added = doc->InsertEntry(internet, doc->CreateEntry(u"Mail 3", false), true);
  CheckModelMatchesDocument(Model(), Model()->index(0, 0), doc->GetRoot());
  QCOMPARE(list->rowCount(), 3);
  QCOMPARE(list->EntryAt(2), added);
  QCOMPARE(m_app->Frame()->windowTitle(), QStringLiteral("Untitled* - Quillock"));
  // Renamed, moved and removed elsewhere.
  doc->RenameEntry(*added, u"Mail 4");
  QCOMPARE(Model()->data(Model()->IndexOf(added)).toString(), QStringLiteral("Mail 4"));
  QVERIFY(doc->MoveEntry(added, Find(u"Online Banking"), true));
  // Moving the entry out of the folder on show brings the list back to 2 rows.
  QCOMPARE(list->rowCount(), 2);
  QVERIFY(doc->MoveUp(Find(u"Internet | eBay")));
  CheckModelMatchesDocument(Model(), Model()->index(0, 0), doc->GetRoot());
  QCOMPARE(View()->SelectedEntry(), internet);
  QVERIFY(doc->DeleteEntry(added));
  CheckModelMatchesDocument(Model(), Model()->index(0, 0), doc->GetRoot());
  // The entry on show is deleted: the selection moves on and the pane follows.
  QVERIFY(View()->SelectEntryById(hotmail->GetId()));
  QVERIFY(doc->DeleteEntry(hotmail));
  // Deleting the selected entry leaves some entry selected instead of none, and the data pane
  // shows that same entry.
  QVERIFY(View()->SelectedEntry() != nullptr);
  QCOMPARE(View()->DataView()->Entry(), View()->SelectedEntry());
  CheckModelMatchesDocument(Model(), Model()->index(0, 0), doc->GetRoot());
  // Data changed elsewhere: the expiry node comes, the entry on show shows it.
  CEntry* ebay = Find(u"Internet | eBay");
  QVERIFY(View()->SelectEntryById(ebay->GetId()));
  ebay->SetExpiryDate(StartOfLocalDay(NowFileTime()));
  AddText(*ebay, u"Note", u"from elsewhere");
  // The expiry date and the new object are set on the entry directly. After DataObjectsChanged,
  // the Expired node exists and the data view's last row shows the new object's label.
  doc->DataObjectsChanged(*ebay);
  QVERIFY(Model()->HasSpecial(kNodeExpired));
  QCOMPARE(View()->DataView()->LabelText(View()->DataView()->RowCount() - 1),
           QStringLiteral("Note:"));
  // Saved elsewhere: the title loses its mark.
  doc->SetModifiedFlag(false);
  QCOMPARE(m_app->Frame()->windowTitle(), QStringLiteral("Untitled - Quillock"));

  // The compact window listens too: a change made in the main window's data
  // view shows there.
  m_app->Frame()->OnCommand(cmd::kCompactMode);
  CCompactWnd* compact = View()->CompactWindow();
  QVERIFY(compact);
  QCOMPARE(compact->Entry(), ebay);
  CDataView* compactData = compact->View();
  const int rows = compactData->RowCount();
  AddText(*ebay, u"More", u"text");
  doc->DataObjectsChanged(*ebay);
  QCOMPARE(compactData->RowCount(), rows + 1);
  m_app->Frame()->OnCommand(cmd::kCompactMode);
}

// While a CBulkChange object exists, inserts are not passed on row by row. There is no reset
// inside the scope; when the scope ends the model resets once, with no rowsInserted signal. The
// folder plus 2000 entries make the import large, and the selection survives the reset.
void MainWindowTreeTest::BulkChangesRebuildOnce() {
  // An import of many entries: one reset of the tree, no row by row.
  CMainDoc* doc = m_app->Document();
  CEntry* banking = Find(u"Online Banking");
  QVERIFY(View()->SelectEntryById(banking->GetId()));
  QSignalSpy resets(Model(), &QAbstractItemModel::modelReset);
  QSignalSpy inserts(Model(), &QAbstractItemModel::rowsInserted);
  {
    // The single reset happens when this object is destroyed at the closing brace.
    CMainDoc::CBulkChange bulk(*doc);
    CEntry* folder = doc->InsertEntry(nullptr, doc->CreateEntry(u"Imported", true), true);
    for (int i = 0; i < 2000; ++i)
      doc->InsertEntry(folder, doc->CreateEntry(u"entry", false), true);
    QCOMPARE(resets.count(), 0);
  }
  QCOMPARE(resets.count(), 1);
  QCOMPARE(inserts.count(), 0);
  QCOMPARE(View()->SelectedEntry(), banking);  // the selection stays
  CheckModelMatchesDocument(Model(), Model()->index(0, 0), doc->GetRoot());
  QVERIFY(doc->IsModified());
}

// Every folder is closed first. Entries are then inserted, moved in and out of, reordered and
// deleted inside folders never opened, a folder is moved to the root, and another folder is moved
// into it. Two ExpandTree calls open the root and then the folders, and the model must still match
// the document.
void MainWindowTreeTest::ChangesInFoldersNotShownYet() {
  // The model makes a folder's items only when the tree asks for them; the
  // model tester would ask for all of them, so it stays out here.
  m_modelTester.reset();
  CMainDoc* doc = m_app->Document();
  // GetNextInTree with no bound walks the rest of the tree below the root.
  for (CEntry* e = doc->GetRoot()->GetFirstChild(); e; e = e->GetNextInTree())
    if (e->IsFolder()) e->SetExpanded(false);
  View()->RebuildTree(0);
  CEntry* banking = Find(u"Online Banking");
  CEntry* myBank = Find(u"Online Banking | My Bank");
  CEntry* internet = Find(u"Internet");
  QVERIFY(!View()->Tree()->isExpanded(Model()->IndexOf(banking)));
  // Into, out of, within and from folders never opened.
  doc->InsertEntry(myBank, doc->CreateEntry(u"Card 2", false), true);
  QVERIFY(doc->MoveEntry(Find(u"Online Banking | My Bank | Access"), internet, true));
  QVERIFY(doc->MoveEntry(Find(u"Internet | Hotmail"), myBank, true));
  QVERIFY(doc->MoveUp(Find(u"Online Banking | My Bank | Card 2")));
  QVERIFY(doc->DeleteEntry(Find(u"Online Banking | My Bank | PIN card")));
  // A null target moves the folder to the root, so it is then found by its name alone.
  QVERIFY(doc->MoveEntry(myBank, nullptr, true));
  QVERIFY(doc->MoveEntry(internet, myBank, true));  // from a shown place into a closed folder
  View()->Navigation().ExpandTree();
  View()->Navigation().ExpandTree();
  CheckModelMatchesDocument(Model(), Model()->index(0, 0), doc->GetRoot());
  // Trace of the folder: Access and PIN card, then Card 2 added; Access moved out; the entry from
  // Internet moved in; Card 2 moved above PIN card; PIN card deleted; Internet moved in last.
  QCOMPARE(ChildNames(Find(u"My Bank")),
           (QStringList{QStringLiteral("Card 2"), QStringLiteral("Hotmail"),
                        QStringLiteral("Internet")}));
}

// QTEST_MAIN supplies a main() that creates the QApplication the widgets need. The .moc include is
// needed because this .cpp declares a Q_OBJECT class.
QTEST_MAIN(MainWindowTreeTest)
#include "mainwindow_tree_test.moc"
