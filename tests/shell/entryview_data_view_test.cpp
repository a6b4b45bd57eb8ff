// The entry data view and its title line over the sample document: rows,
// action buttons, the reveal rule, copies, kept copies, deletes,
// cross-references and the empty view.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <optional>

#include "app_test_support.h"
#include "model/data_object_factory.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "model/ref_object.h"
#include "model/text_objects.h"
#include "shell/common/message_box.h"
#include "shell/dialogs/field_dialog.h"
#include "shell/dialogs/password_widgets.h"
#include "shell/entryview/action_host.h"
#include "shell/entryview/data_view.h"
#include "shell/entryview/data_view_title.h"

using namespace quillock;

namespace {

// Every text handed to the clipboard handler installed in init, in order; it is cleared at the
// start of each slot.
QStringList g_copied;

// Eight copies of one character, the value text the view is expected to show while a password is
// hidden.
QString Mask() {
  return QString(8, QChar(0x25CF));
}

// Runs `step` on the field dialog as soon as it is shown modally.
void OnFieldDialog(std::function<void(CFieldDlg*)> step) {
  // Queued before the click that opens the dialog modally, so it runs inside the modal loop; if no
  // field dialog is active, QVERIFY fails and the step is skipped.
  QTimer::singleShot(0, [step] {
    auto* dialog = qobject_cast<CFieldDlg*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    step(dialog);
  });
}

}  // namespace

// Each slot gets a fresh sample document marked as unmodified, plus the Hotmail entry taken from
// it.
class DataViewTest : public QObject {
  Q_OBJECT

  std::unique_ptr<CMainDoc> m_doc;
  // Points into m_doc, so it is valid only until cleanup resets the document.
  CEntry* m_hotmail = nullptr;

 private slots:
  void init() {
    m_messages.emplace();
    g_copied.clear();
    // The handler reads the SecureString's data as 16-bit characters of the given length and
    // returns true, so copies count as successful.
    CActionHost::SetClipboardHandler([](const SecureString& text) {
      g_copied << QString(reinterpret_cast<const QChar*>(text.data()),
                          static_cast<qsizetype>(text.size()));
      return true;
    });
    m_doc = std::make_unique<CMainDoc>();
    m_doc->NewDocument(kCipherBlowfish, u"pw", true);
    // Clearing the flag lets each IsModified check reflect only what the slot itself did.
    m_doc->SetModifiedFlag(false);
    m_hotmail = m_doc->FindEntryByPath(u"Internet | Hotmail");
    QVERIFY(m_hotmail);
  }
  void cleanup() {
    m_messages.reset();
    // The handler is removed so no later code writes into g_copied.
    CActionHost::SetClipboardHandler(nullptr);
    m_doc.reset();
  }

  void rowsShowLabelsValuesAndButtons() {
    CDataView view;
    view.ShowEntry(m_doc.get(), m_hotmail);
    QCOMPARE(view.RowCount(), 4);
    QCOMPARE(view.LabelText(0), QString("URL:"));
    QCOMPARE(view.LabelText(2), QString("Password:"));
    QCOMPARE(view.ValueText(2), Mask());
    QCOMPARE(view.LabelText(3), QString("Memo:"));
    QVERIFY(view.ValueText(3).startsWith("This is a sample entry."));
    // The label column must fit the labels within the range 100 to 180.
    QVERIFY(view.LabelColumnWidth() >= 100 && view.LabelColumnWidth() <= 180);
    // Buttons in the object's order with the tooltips of the string table.
    QAbstractButton* open = view.ActionButton(0, kActionOpenURL);
    QVERIFY(open);
    QCOMPARE(open->toolTip(), QString("Open URL in browser"));
    QCOMPARE(view.ActionButton(1, kActionCopy)->toolTip(), QString("Copy text to clipboard"));
    QCOMPARE(view.ActionButton(1, kActionEdit)->toolTip(), QString("Edit this field"));
    QCOMPARE(view.ActionButton(1, kActionDrag)->toolTip(),
             QString("Drag and drop text to an input field\nUse SHIFT to drag to edit fields."));
    QCOMPARE(view.ActionButton(2, kActionShowPassword)->toolTip(),
             QString("Click to display password for 5 seconds. Click twice to display it until "
                     "switched off."));
    // Only the password row offers the reveal action; the URL row must have none.
    QVERIFY(!view.ActionButton(0, kActionShowPassword));
  }

  // The same action stands in the same column on every row, all buttons of
  // one size, also where a row lacks some of the actions.
  void buttonColumnsLineUp() {
    CDataView view;
    view.resize(600, 400);
    view.ShowEntry(m_doc.get(), m_hotmail);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // For each action, the first row that has the button fixes x and size, and every later row
    // with it must match; rows without it are skipped, and x >= 0 proves that at least one row had
    // it.
    for (int32_t action : {kActionCopy, kActionEdit, kActionDrag}) {
      int x = -1;
      QSize size;
      for (int row = 0; row < view.RowCount(); ++row) {
        QAbstractButton* button = view.ActionButton(row, action);
        if (!button) continue;
        const int here = button->mapTo(&view, QPoint(0, 0)).x();
        if (x < 0) {
          x = here;
          size = button->size();
        }
        QCOMPARE(here, x);
        QCOMPARE(button->size(), size);
      }
      QVERIFY(x >= 0);
    }
  }

  void revealRule_data() {
    QTest::addColumn<qint64>("untilOffset");  // display-until minus now, in seconds (0 = hidden)
    QTest::addColumn<qint64>("expected");     // new display-until minus now; -1 = hidden
    QTest::newRow("hidden: five seconds") << qint64(0) << qint64(5);
    QTest::newRow("second click within a second: 30 days") << qint64(5) << qint64(30 * 86400);
    QTest::newRow("clicked again later: hidden") << qint64(2) << qint64(-1);
    QTest::newRow("long reveal clicked: hidden") << qint64(20 * 86400) << qint64(-1);
  }

  void revealRule() {
    QFETCH(qint64, untilOffset);
    QFETCH(qint64, expected);
    // "now" is 1000 days of FileTime ticks; "until" is now plus the offset in seconds, or 0 for
    // hidden, and the second argument says whether a reveal is running.
    const FileTime now = 1000 * kFileTimeTicksPerDay;
    const FileTime until =
        untilOffset ? now + static_cast<FileTime>(untilOffset) * kFileTimeTicksPerSecond : 0;
    const FileTime next = CDataView::NextDisplayUntil(until, untilOffset != 0, now);
    if (expected < 0) {
      QCOMPARE(next, FileTime{0});
    } else {
      // The long reveal counts from the first click, 5 s before `until`.
      const FileTime firstReveal = untilOffset ? until - CDataView::kRevealTicks : now;
      const FileTime want =
          untilOffset ? firstReveal + static_cast<FileTime>(expected) * kFileTimeTicksPerSecond
                      : now + static_cast<FileTime>(expected) * kFileTimeTicksPerSecond;
      QCOMPARE(next, want);
    }
  }

  void revealShowsThenMasksAgain() {
    CDataView view;
    view.ShowEntry(m_doc.get(), m_hotmail);
    // A single click reveals the stored value and switches the tooltip to the switch-off text.
    view.ActionButton(2, kActionShowPassword)->click();
    QCOMPARE(view.ValueText(2), QString("Rk5vTqWmz"));
    QCOMPARE(view.ActionButton(2, kActionShowPassword)->toolTip(),
             QString("Click to switch off the password display."));
    // A tick 6 s ahead is past the short reveal, so the value is masked again.
    view.Tick(NowFileTime() + 6 * kFileTimeTicksPerSecond);
    QCOMPARE(view.ValueText(2), Mask());
    // Clicking twice at once keeps it visible until clicked again.
    view.ActionButton(2, kActionShowPassword)->click();
    view.ActionButton(2, kActionShowPassword)->click();
    view.Tick(NowFileTime() + 3600 * kFileTimeTicksPerSecond);
    QCOMPARE(view.ValueText(2), QString("Rk5vTqWmz"));
    view.ActionButton(2, kActionShowPassword)->click();
    QCOMPARE(view.ValueText(2), Mask());
    // Revealing is only the view's state: the document stays unmodified.
    QVERIFY(!m_doc->IsModified());
  }

  void copyUsesTheClipboardRoutine() {
    CDataView view;
    view.ShowEntry(m_doc.get(), m_hotmail);
    // The password row's copy action must pass the plain value to the handler, once, without
    // modifying the document.
    view.ActionButton(2, kActionCopy)->click();
    QCOMPARE(g_copied, QStringList{"Rk5vTqWmz"});
    QVERIFY(!m_doc->IsModified());
  }

  // "Keep a copy" leaves the old value right after the field.
  void editWithKeptCopy() {
    CDataView view;
    view.ShowEntry(m_doc.get(), m_hotmail);
    QSignalSpy changed(&view, &CDataView::dataChanged);
    const FileTime before = m_hotmail->GetModified();
    // Waiting 1 ms makes sure the new modification time can be greater than the old one.
    QTest::qWait(1);  // a new modification time differs from the old one
    OnFieldDialog([](CFieldDlg* dialog) {
      QCOMPARE(dialog->windowTitle(), QString("Edit Text Field / Password"));
      // Keep a copy is disabled until the value differs from the stored one, and becomes enabled
      // after typing.
      QVERIFY(!dialog->KeepCopyBox()->isEnabled());
      auto* field = qobject_cast<QLineEdit*>(dialog->ValueField());
      field->selectAll();
      QTest::keyClicks(field, "New-Secret-1");
      QVERIFY(dialog->KeepCopyBox()->isEnabled());
      dialog->KeepCopyBox()->setChecked(true);
      dialog->accept();
    });
    view.ActionButton(2, kActionEdit)->click();
    // The kept copy becomes a new row and object 3, right after the edited object 2; its label
    // carries today's date in the locale's short format.
    QCOMPARE(view.RowCount(), 5);
    const QString date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    QCOMPARE(view.LabelText(3), QString("Password (till %1):").arg(date));
    CDataObjects& objects = m_hotmail->GetDataObjects();
    QCOMPARE(objects[2]->GetValue().ToU16String(), std::u16string(u"New-Secret-1"));
    QCOMPARE(objects[3]->GetValue().ToU16String(), std::u16string(u"Rk5vTqWmz"));
    QVERIFY(objects[3]->IsKeptCopy());
    QVERIFY(!objects[2]->IsKeptCopy());
    // The copy gets an id of its own, distinct from the edited object's.
    QVERIFY(objects[3]->GetId() != objects[2]->GetId());
    QVERIFY(m_doc->IsModified());
    QVERIFY(m_hotmail->GetModified() > before);
    QCOMPARE(changed.count(), 1);

    // A kept copy never offers to keep another copy.
    OnFieldDialog([](CFieldDlg* dialog) {
      QVERIFY(dialog->KeepCopyBox()->isHidden());
      dialog->reject();
    });
    // Editing the kept copy shows its dialog with the keep-copy box hidden, and the dialog is then
    // rejected.
    view.ActionButton(3, kActionEdit)->click();
  }

  void deleteFromTheFieldDialog() {
    CDataView view;
    view.ShowEntry(m_doc.get(), m_hotmail);
    OnFieldDialog([](CFieldDlg* dialog) { dialog->DeleteButton()->click(); });
    // Row 3 is the memo; the recorder logs the confirmation text, and the delete proceeds, leaving
    // three rows and three objects.
    view.ActionButton(3, kActionEdit)->click();
    QCOMPARE(m_messages->texts, QStringList{"Do you want to delete this object?"});
    QCOMPARE(view.RowCount(), 3);
    QCOMPARE(m_hotmail->GetDataObjects().size(), size_t{3});
    QVERIFY(m_doc->IsModified());
  }

  void cancelledEditChangesNothing() {
    CDataView view;
    view.ShowEntry(m_doc.get(), m_hotmail);
    // Text typed and then rejected leaves the document unmodified and all four rows in place.
    OnFieldDialog([](CFieldDlg* dialog) {
      QTest::keyClicks(qobject_cast<QLineEdit*>(dialog->ValueField()), "zzz");
      dialog->reject();
    });
    view.ActionButton(1, kActionEdit)->click();
    QVERIFY(!m_doc->IsModified());
    QCOMPARE(view.RowCount(), 4);
  }

  void crossReferences() {
    CEntry* ebay = m_doc->FindEntryByPath(u"Internet | eBay");
    auto reference = CreateDataObject<CRefObject>(&m_doc->GetKeyObject(), u"Hotmail password");
    reference->SetLookup(m_doc.get());
    // The reference points to Hotmail's object 2, the password, so the new last row on eBay shows
    // it masked and offers no edit action.
    reference->SetReference(m_hotmail->GetId(), m_hotmail->GetDataObjects()[2]->GetId());
    CRefObject* ref = reference.get();
    ebay->AddDataObject(std::move(reference));
    CDataView view;
    QSignalSpy select(&view, &CDataView::selectEntryRequested);
    view.ShowEntry(m_doc.get(), ebay);
    const int row = view.RowCount() - 1;
    QCOMPARE(view.ValueText(row), Mask());
    QVERIFY(!view.ActionButton(row, kActionEdit));
    QCOMPARE(view.ActionButton(row, kActionGoToReference)->toolTip(),
             QString("Go to the referenced entry"));
    // Revealing the reference shows the referenced password, and going to it emits Hotmail's id
    // once.
    view.ActionButton(row, kActionShowPassword)->click();
    QCOMPARE(view.ValueText(row), QString("Rk5vTqWmz"));
    view.ActionButton(row, kActionGoToReference)->click();
    QCOMPARE(select.count(), 1);
    QCOMPARE(select.first().first().toInt(), m_hotmail->GetId());

    // The object is gone: the entry's path; the entry is gone: the message.
    ref->SetReference(m_hotmail->GetId(), 0x7777);
    view.Refresh();
    QCOMPARE(view.ValueText(row), QString("Internet | Hotmail"));
    ref->SetReference(0x12345, 1);
    view.Refresh();
    QCOMPARE(view.ValueText(row), QString("Referenced entry does not exist."));
  }

  void messageObjectDeletes() {
    auto message = CreateDataObject<CMessageText>(&m_doc->GetKeyObject(), u"Sync");
    message->SetValue(u"Delete this message when you have checked this entry.");
    m_hotmail->AddDataObject(std::move(message));
    CDataView view;
    view.ShowEntry(m_doc.get(), m_hotmail);
    QCOMPARE(view.RowCount(), 5);
    // The message object adds a fifth row, and its delete action removes it and marks the document
    // modified.
    view.ActionButton(4, kActionDelete)->click();
    QCOMPARE(view.RowCount(), 4);
    QVERIFY(m_doc->IsModified());
  }

  // Objects replaced behind the view's back (the editor's Save) are shown anew
  // at the next tick instead of being used.
  void replacedObjectsAreReloaded() {
    CDataView view;
    view.ShowEntry(m_doc.get(), m_hotmail);
    // CopyContents swaps new objects into Hotmail behind the view; Tick must pick up the new value
    // and make the row point at the new object.
    auto copy = std::make_unique<CEntry>(m_doc->GetRows());
    copy->CopyContents(*m_hotmail);
    static_cast<CSingleText*>(copy->GetDataObjects()[1].get())->SetValue(u"other@example.com");
    m_hotmail->CopyContents(*copy);
    view.Tick();
    QCOMPARE(view.ValueText(1), QString("other@example.com"));
    QCOMPARE(view.RowObject(1), m_hotmail->GetDataObjects()[1].get());
  }

  void hiddenObjectsAreNotShown() {
    // The memo is hidden, so only three of the four objects get rows.
    m_hotmail->GetDataObjects()[3]->SetVisible(false);
    CDataView view;
    view.ShowEntry(m_doc.get(), m_hotmail);
    QCOMPARE(view.RowCount(), 3);
  }

  void emptyViewOffersNewEntries() {
    CDataView view;
    QSignalSpy commands(&view, &CDataView::commandRequested);
    // With a null entry the view shows a message instead of rows, with command links for the given
    // template and for the fixed new-entry and new-folder commands.
    view.SetTemplates({{QIcon(), "Password Entry"}});
    view.ShowEntry(m_doc.get(), nullptr);
    QCOMPARE(view.RowCount(), 0);
    const QString text = view.MessageText();
    QVERIFY(text.contains("This folder does not contain entries or subfolders."));
    QVERIFY(text.contains("Add new..."));
    QVERIFY(text.contains("command:9000\">Password Entry"));
    QVERIFY(text.contains("command:32775\">Empty Entry"));
    QVERIFY(text.contains("command:32787\">New Folder"));

    // A read-only document drops the "Add new..." part of the message.
    m_doc->SetReadOnly(true);
    view.ShowEntry(m_doc.get(), nullptr);
    QVERIFY(!view.MessageText().contains("Add new..."));
  }

  void titleLineShowsThePath() {
    CDataViewTitle title;
    title.resize(600, 24);
    title.SetPath(m_hotmail);
    // The title lists the path from the root to the entry, one item per level.
    QCOMPARE(title.Items().size(), size_t{3});
    QCOMPARE(title.Items()[0].text, QString("Passwords"));
    QCOMPARE(title.Items()[1].text, QString("Internet"));
    QCOMPARE(title.Items()[2].text, QString("Hotmail"));
    QSignalSpy links(&title, &CDataViewTitle::linkClicked);
    QSignalSpy doubles(&title, &CDataViewTitle::lastItemDoubleClicked);
    const QFontMetrics metrics = title.fontMetrics();
    // Example: kLeft + width("Passwords") + kGap + 2 lands just inside "Internet"; adding
    // Internet's width and another gap reaches "Hotmail"; y 12 is the middle of the 24-pixel
    // height.
    const int internetX =
        CDataViewTitle::kLeft + metrics.horizontalAdvance("Passwords") + CDataViewTitle::kGap + 2;
    const int hotmailX = internetX + metrics.horizontalAdvance("Internet") + CDataViewTitle::kGap;
    QTest::mouseClick(&title, Qt::LeftButton, {}, QPoint(internetX, 12));
    QCOMPARE(links.count(), 1);
    QCOMPARE(links.first().first().toInt(), m_hotmail->GetParent()->GetId());
    QTest::mouseClick(&title, Qt::LeftButton, {}, QPoint(hotmailX, 12));
    // The last item is the current selection, so a click on it emits no link, while a double-click
    // on it emits lastItemDoubleClicked once.
    QCOMPARE(links.count(), 1);  // the selection itself is no link
    QTest::mouseDClick(&title, Qt::LeftButton, {}, QPoint(hotmailX, 12));
    QCOMPARE(doubles.count(), 1);
  }

  void titleShortening() {
    CDataViewTitle title;
    const QFontMetrics metrics = title.fontMetrics();
    const std::vector<QString> texts = {"Passwords", "Online Banking", "My Bank", "Access"};
    // Mirrors the title's layout for the test: empty items are skipped, and n shown items get n−1
    // gaps, so four items take three gaps.
    auto width = [&](const std::vector<QString>& shown) {
      int total = 0, count = 0;
      for (const QString& t : shown) {
        if (t.isEmpty()) continue;
        total += metrics.horizontalAdvance(t);
        ++count;
      }
      return total + (count - 1) * CDataViewTitle::kGap;
    };
    // Wide enough: unchanged.
    QCOMPARE(CDataViewTitle::Shorten(texts, metrics, 2000), texts);
    // A little too narrow: the first item shrinks and is then lengthened again.
    const int full = width(texts);
    // Ten pixels short: only the first item is cut to "Pa..." and beyond, later items stay whole,
    // and the result fits the width.
    std::vector<QString> shown = CDataViewTitle::Shorten(texts, metrics, full - 10);
    QVERIFY(shown[0].endsWith("...") && shown[0].startsWith("Pa"));
    QCOMPARE(shown[1], QString("Online Banking"));
    QVERIFY(width(shown) <= full - 10);
    // Very narrow: earlier items become first letters, then disappear; the last stays.
    shown = CDataViewTitle::Shorten(texts, metrics, metrics.horizontalAdvance("Access") + 2);
    QCOMPARE(shown.back(), QString("Access"));
    QVERIFY(shown[0].isEmpty());
    shown = CDataViewTitle::Shorten(texts, metrics, 5);
    QCOMPARE(shown.back(), QString("Access"));
  }

 private:
  // Created per slot so the delete confirmation text can be compared.
  std::optional<test::MessageRecorder> m_messages;
};

QTEST_MAIN(DataViewTest)
#include "entryview_data_view_test.moc"
