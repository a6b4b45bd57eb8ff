// The Quick Access menu lists the file's marked data objects in list order
// and runs the object's default action.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "app_test_support.h"
#include "model/data_object.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "shell/app/startup_dlg.h"
#include "shell/app/the_app.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"
#include "shell/quickaccess/view_quick_access.h"

using namespace quillock;
using namespace quillock::test;

namespace {

// Returns the entry's first data object whose label matches, or nullptr. Callers dereference the
// result, so each label they pass must exist in the sample file.
CDataObject* ObjectLabelled(CEntry& entry, std::u16string_view label) {
  for (const auto& object : entry.GetDataObjects()) {
    if (object->GetLabel().view() == label) return object.get();
  }
  return nullptr;
}

// Finds the Quick Access menu by its content rather than its title: it is the menu whose last
// action carries cmd::kOrganize as data. The size check skips a menu holding nothing but that
// action, and nullptr means no menu matched.
QMenu* QuickAccessMenu(CMainFrame* frame) {
  for (QAction* a : frame->menuBar()->actions()) {
    if (a->menu() && a->menu()->actions().size() >= 2 &&
        a->menu()->actions().last()->data().toInt() == cmd::kOrganize)
      return a->menu();
  }
  return nullptr;
}

}  // namespace

class QuickAccessTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void MenuListsItemsInOrderAndCopiesTheirValues();
};

void QuickAccessTest::MenuListsItemsInOrderAndCopiesTheirValues() {
  TempConfig config;
  MessageRecorder messages;
  const QString file = config.Path(QStringLiteral("q.kvault"));
  {
    CMainDoc doc;
    doc.NewDocument(2, u"pw", true);
    doc.SaveAs(std::filesystem::path(file.toStdString()));
  }
  CTheApp app;
  AnswerStartup(app);
  QVERIFY(app.InitInstance({file}));
  CMainFrame* frame = app.Frame();
  QMenu* menu = QuickAccessMenu(frame);
  QVERIFY(menu);

  // Nothing marked: one disabled item.
  emit menu->aboutToShow();
  QCOMPARE(menu->actions().size(), 3);
  QCOMPARE(menu->actions()[0]->text(), QStringLiteral("<no objects defined>"));
  QVERIFY(!menu->actions()[0]->isEnabled());

  CMainDoc* doc = app.Document();
  CEntry* ebay = doc->FindEntryByBarPath(u"Internet | eBay");
  CEntry* hotmail = doc->FindEntryByBarPath(u"Internet | Hotmail");
  // SetQuickAccessText marks an object, and RebuildQuickAccess turns the marks into the document's
  // ordered item list. The first rebuild orders the two passwords; the object marked afterwards is
  // appended behind them.
  ObjectLabelled(*ebay, u"Password")->SetQuickAccessText(u"eBay & more");
  ObjectLabelled(*hotmail, u"Password")->SetQuickAccessText(u"Hotmail password");
  doc->RebuildQuickAccess();
  // A newly marked object comes last; the others keep their order.
  ObjectLabelled(*hotmail, u"E-Mail address")->SetQuickAccessText(u"Hotmail address");
  doc->RebuildQuickAccess();

  emit menu->aboutToShow();
  QStringList texts;
  for (QAction* a : menu->actions()) texts << a->text();
  // The menu doubles "&" to "&&" so it is shown rather than taken as a mnemonic. Only the three
  // item texts are compared; the two trailing actions are just counted.
  const QStringList expected{QStringLiteral("Hotmail password"), QStringLiteral("eBay && more"),
                             QStringLiteral("Hotmail address"), QString(), QString()};
  QCOMPARE(texts.mid(0, 3), expected.mid(0, 3));
  QCOMPARE(menu->actions().size(), 5);

  // Item 1 is the password marked "eBay & more". Running it copies that object's value to the
  // clipboard.
  menu->actions()[1]->trigger();
  QCOMPARE(QApplication::clipboard()->text(),
           QString::fromStdU16String(
               std::u16string(ObjectLabelled(*ebay, u"Password")->GetValue().view())));
  // The tray's items run the same objects.
  QMenu tray;
  // The tray receives the three items only. Their data ids run from kTrayQuickAccessFirst in list
  // order, so item 2 is the newly marked address object.
  frame->AddQuickAccessItems(&tray);
  QCOMPARE(tray.actions().size(), 3);
  QCOMPARE(tray.actions()[2]->data().toInt(), cmd::kTrayQuickAccessFirst + 2);
  tray.actions()[2]->trigger();
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("donald.duck@example.com"));
  // An item whose object is gone does nothing.
  hotmail->GetDataObjects().clear();
  QVERIFY(!frame->View()->QuickAccess().RunItem(0));
  QVERIFY(!doc->IsModified());
}

QTEST_MAIN(QuickAccessTest)
#include "quick_access_test.moc"
