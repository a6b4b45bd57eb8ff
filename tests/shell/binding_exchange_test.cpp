// The dialog bindings over real widgets: filling, checking with the
// framework's messages, focus on the first bad field, storing only after
// every binding passed.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

#include "app_test_support.h"
#include "shell/binding/dx_dialog.h"
#include "shell/common/message_box.h"

using namespace quillock;

namespace {

// A dialog with labelled controls made on demand.
template <class Base>
class TestDialog : public Base {
 public:
  // The layout is created with the dialog as parent, which installs it; Add reaches it through
  // layout().
  TestDialog() { new QVBoxLayout(this); }

  // Creates an optional label and a widget, gives the widget its control id and makes it the
  // label's buddy; binding messages take the field's name from that label.
  template <class W>
  W* Add(int id, const QString& label = {}) {
    if (!label.isEmpty()) {
      auto* text = new QLabel(label, this);
      this->layout()->addWidget(text);
      m_lastLabel = text;
    }
    auto* widget = new W(this);
    SetControlId(widget, id);
    this->layout()->addWidget(widget);
    if (!label.isEmpty()) m_lastLabel->setBuddy(widget);
    return widget;
  }

 private:
  // Refers to the label made by the latest Add call that had a label.
  QLabel* m_lastLabel = nullptr;
};

using Dialog2 = TestDialog<PDX2Dialog>;
using Dialog1 = TestDialog<PDXDialog>;

}  // namespace

class BindingTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { m_messages.emplace(); }
  void cleanup() { m_messages.reset(); }

  // Each row runs the same test once through the edit set (PDXDialog's Exchange) and once through
  // the general set (PDX2Dialog's Bindings).
  void integerOutOfRangeNamesLabelAndLimits_data() {
    QTest::addColumn<bool>("editSet");
    QTest::newRow("general set") << false;
    QTest::newRow("edit set") << true;
  }

  // Copies 2..999: 1000 is refused with the label without its colon.
  void integerOutOfRangeNamesLabelAndLimits() {
    QFETCH(bool, editSet);
    int32_t copies = 5;
    std::unique_ptr<PBindingDialog> dialog;
    QLineEdit* field = nullptr;
    if (editSet) {
      auto* d = new Dialog1;
      field = d->Add<QLineEdit>(100, "&Copies:");
      // Options 0, then the minimum 2 and the maximum 999.
      d->Exchange().BindInteger(kEditInt, 100, &copies, 0, 2, 999);
      dialog.reset(d);
    } else {
      auto* d = new Dialog2;
      field = d->Add<QLineEdit>(100, "&Copies:");
      d->Bindings().Bind(DXCode(kDXInt, kDXCtlEdit), 100, &copies);
      d->Bindings().SetRange(100, int64_t{2}, int64_t{999});
      dialog.reset(d);
    }
    dialog->InitDialog();
    QCOMPARE(field->text(), QString("5"));
    field->setText("1000");
    // The failed check leaves copies at 5 and puts the focus on the bad field.
    QVERIFY(!dialog->EndWithCommand(kIdOk));
    QCOMPARE(m_messages->texts,
             QStringList{"Copies:\nInvalid value.\n(Valid range from 2 to 999)"});
    QCOMPARE(copies, 5);
    QCOMPARE(dialog->focusWidget(), field);
    field->setText("999");
    QVERIFY(dialog->EndWithCommand(kIdOk));
    QCOMPARE(copies, 999);
    // On success the dialog ends with Accepted.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
  }

  void emptyStringAsksForTheField() {
    Dialog2 dialog;
    std::u16string path = u"x";
    auto* field = dialog.Add<QLineEdit>(100, "File &name:");
    dialog.Bindings().Bind(DXCode(kDXString, kDXCtlEdit), 100, &path);
    dialog.Bindings().SetRange(100, int64_t{1}, int64_t{260});
    dialog.InitDialog();
    field->clear();
    QVERIFY(!dialog.EndWithCommand(kIdOk));
    QCOMPARE(m_messages->texts, QStringList{"Please enter File name."});
    QCOMPARE(path, u"x");

    m_messages->texts.clear();
    // 261 characters is one more than the maximum of 260.
    field->setText(QString(261, 'a'));
    QVERIFY(!dialog.EndWithCommand(kIdOk));
    QCOMPARE(
        m_messages->texts,
        QStringList{"File name:\nInvalid text length.\n(Valid range from 1 to 260 characters)"});
  }

  // Nothing is stored while any binding fails; the first bad field gets the focus.
  void storesOnlyWhenAllPassAndFocusesFirstBad() {
    Dialog2 dialog;
    std::u16string name = u"old";
    int32_t count = 3;
    int16_t small = 4;
    auto* nameField = dialog.Add<QLineEdit>(100, "Name:");
    auto* countField = dialog.Add<QLineEdit>(101, "Count:");
    auto* smallField = dialog.Add<QLineEdit>(102, "Small:");
    dialog.Bindings().Bind(DXCode(kDXString, kDXCtlEdit), 100, &name);
    dialog.Bindings().Bind(DXCode(kDXInt, kDXCtlEdit), 101, &count);
    dialog.Bindings().Bind(DXCode(kDXShort, kDXCtlEdit), 102, &small);
    dialog.Bindings().SetRange(101, int64_t{0}, int64_t{10});
    dialog.Bindings().SetRange(102, int64_t{-5}, int64_t{5});
    dialog.InitDialog();
    nameField->setText("new");
    countField->setText("11");
    smallField->setText("-6");
    // Count 11 is over 10 and fails first; only one message appears although the small field is
    // bad too, and the name is not stored.
    QVERIFY(!dialog.EndWithCommand(kIdOk));
    QCOMPARE(m_messages->texts.size(), 1);
    QCOMPARE(dialog.focusWidget(), countField);
    QCOMPARE(name, u"old");
    countField->setText("10");
    // With the count fixed, -6 under the small field's minimum of -5 is the next failure and takes
    // the focus.
    QVERIFY(!dialog.EndWithCommand(kIdOk));
    QCOMPARE(dialog.focusWidget(), smallField);
    QCOMPARE(m_messages->texts.last(),
             QString("Small:\nInvalid value.\n(Valid range from -5 to 5)"));
    QCOMPARE(name, u"old");
    smallField->setText("-5");
    // Only now, with every binding passing, are all three variables written together.
    QVERIFY(dialog.EndWithCommand(kIdOk));
    QCOMPARE(name, u"new");
    QCOMPARE(count, 10);
    QCOMPARE(small, int16_t{-5});
  }

  void cancelNeitherChecksNorStores() {
    Dialog2 dialog;
    int32_t value = 1;
    auto* field = dialog.Add<QLineEdit>(100, "Value:");
    dialog.Bindings().Bind(DXCode(kDXInt, kDXCtlEdit), 100, &value);
    dialog.Bindings().SetRange(100, int64_t{0}, int64_t{5});
    dialog.InitDialog();
    field->setText("77");
    // Cancel ends the dialog without checking: no message, value stays 1, result Rejected.
    QVERIFY(dialog.EndWithCommand(kIdCancel));
    QVERIFY(m_messages->texts.isEmpty());
    QCOMPARE(value, 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
  }

  // A push button connected as a command validates, stores and ends with its id.
  void commandButtonEndsWithItsId() {
    Dialog2 dialog;
    std::u16string text = u"a";
    auto* field = dialog.Add<QLineEdit>(100, "Text:");
    auto* button = dialog.Add<QPushButton>(0);
    // The button is tied to command 1234; clicking it checks and stores the bindings and ends the
    // dialog with 1234.
    dialog.ConnectCommand(button, 1234);
    dialog.Bindings().Bind(DXCode(kDXString, kDXCtlEdit), 100, &text);
    dialog.InitDialog();
    field->setText("b");
    button->click();
    QCOMPARE(dialog.result(), 1234);
    QCOMPARE(text, u"b");
  }

  void disagreeingVariablesShowNoValue() {
    Dialog2 dialog;
    std::u16string first = u"one", second = u"two";
    int32_t a = 1, b = 2;
    uint32_t w1 = 0x1, w2 = 0x0;
    auto* text = dialog.Add<QLineEdit>(100, "Text:");
    auto* number = dialog.Add<QLineEdit>(101, "Number:");
    auto* box = dialog.Add<QCheckBox>(102);
    dialog.Bindings().Bind(DXCode(kDXString, kDXCtlEdit), 100, &first);
    // AddVariable puts a second variable behind the same control; when the variables differ the
    // control shows no value.
    dialog.Bindings().AddVariable(100, &second);
    dialog.Bindings().Bind(DXCode(kDXInt, kDXCtlEdit), 101, &a);
    dialog.Bindings().SetRange(101, int64_t{1}, int64_t{9});
    dialog.Bindings().AddVariable(101, &b);
    // Bit 0x1 is set in w1 but not in w2, so the check box is partially checked.
    dialog.Bindings().Bind(DXCode(kDXFlag32, kDXCtlCheckBox), 102, &w1, 0x1);
    dialog.Bindings().AddVariable(102, &w2);
    dialog.InitDialog();
    QVERIFY(text->text().isEmpty());
    QVERIFY(number->text().isEmpty());
    QCOMPARE(box->checkState(), Qt::PartiallyChecked);
    // Untouched: no value, nothing changes (and an empty number is no error).
    QVERIFY(dialog.EndWithCommand(kIdOk));
    QVERIFY(m_messages->texts.isEmpty());
    QCOMPARE(first, u"one");
    QCOMPARE(second, u"two");
    QCOMPARE(a, 1);
    QCOMPARE(b, 2);
    QCOMPARE(w1, 0x1u);
    QCOMPARE(w2, 0x0u);
  }

  void typingIntoSharedFieldSetsEveryVariable() {
    Dialog2 dialog;
    std::u16string first = u"one", second = u"two";
    auto* text = dialog.Add<QLineEdit>(100, "Text:");
    dialog.Bindings().Bind(DXCode(kDXString, kDXCtlEdit), 100, &first);
    dialog.Bindings().AddVariable(100, &second);
    dialog.InitDialog();
    // Typed text goes to every variable bound to the field.
    text->setText("both");
    QVERIFY(dialog.EndWithCommand(kIdOk));
    QCOMPARE(first, u"both");
    QCOMPARE(second, u"both");
  }

  void flagBindingTouchesOnlyItsBit_data() {
    QTest::addColumn<bool>("wide");
    QTest::newRow("16-bit word") << false;
    QTest::newRow("32-bit word") << true;
  }

  void flagBindingTouchesOnlyItsBit() {
    QFETCH(bool, wide);
    Dialog2 dialog;
    // Bit 0x10 is set in both words; the word that is not bound must come through untouched.
    uint16_t word16 = 0xF0F0;
    uint32_t word32 = 0xF0F0F0F0;
    auto* box = dialog.Add<QCheckBox>(100);
    if (wide) {
      dialog.Bindings().Bind(DXCode(kDXFlag32, kDXCtlCheckBox), 100, &word32, 0x10);
    } else {
      dialog.Bindings().Bind(DXCode(kDXFlag16, kDXCtlCheckBox), 100, &word16, 0x10);
    }
    dialog.InitDialog();
    QCOMPARE(box->checkState(), Qt::Checked);
    // With a single variable the box is an ordinary two-state box.
    QVERIFY(!box->isTristate());
    box->setChecked(false);
    QVERIFY(dialog.EndWithCommand(kIdOk));
    // Unchecking clears bit 0x10 of the bound word only: 0xF0F0 becomes 0xF0E0 and 0xF0F0F0F0
    // becomes 0xF0F0F0E0.
    QCOMPARE(word16, uint16_t(wide ? 0xF0F0 : 0xF0E0));
    QCOMPARE(word32, wide ? 0xF0F0F0E0u : 0xF0F0F0F0u);
  }

  void zeroShowsEmpty() {
    Dialog1 dialog;
    int32_t limit = 0;
    auto* field = dialog.Add<QLineEdit>(100, "Limit:");
    // kEditZeroShowsEmpty shows 0 as an empty field and reads an empty field back as 0 without
    // asking for it.
    dialog.Exchange().BindInteger(kEditInt, 100, &limit, kEditZeroShowsEmpty, 0, 100);
    dialog.InitDialog();
    QVERIFY(field->text().isEmpty());
    field->setText("7");
    QVERIFY(dialog.EndWithCommand(kIdOk));
    QCOMPARE(limit, 7);

    Dialog1 again;
    auto* field2 = again.Add<QLineEdit>(100, "Limit:");
    again.Exchange().BindInteger(kEditInt, 100, &limit, kEditZeroShowsEmpty, 0, 100);
    again.InitDialog();
    QCOMPARE(field2->text(), QString("7"));
    field2->clear();
    QVERIFY(again.EndWithCommand(kIdOk));
    QCOMPARE(limit, 0);
    QVERIFY(m_messages->texts.isEmpty());
  }

  // Without the option an empty number field with a minimum is asked for.
  void emptyNumberWithoutOptionIsAskedFor() {
    Dialog1 dialog;
    uint16_t minutes = 5;
    auto* field = dialog.Add<QLineEdit>(100, "Minutes:");
    // Minimum 1 and no empty option, so clearing the field makes it required.
    dialog.Exchange().BindInteger(kEditUShort, 100, &minutes, 0, 1, 600);
    dialog.InitDialog();
    field->clear();
    QVERIFY(!dialog.EndWithCommand(kIdOk));
    QCOMPARE(m_messages->texts, QStringList{"Please enter Minutes."});
  }

  void tenthsAndFloats() {
    Dialog1 dialog;
    int32_t tenths = 25;
    double factor = 1.5;
    auto* tenthField = dialog.Add<QLineEdit>(100, "Seconds:");
    auto* factorField = dialog.Add<QLineEdit>(101, "Factor:");
    // kEditLongTenths shows tenths as decimals: 25 appears as "2.5", and the maximum 100 is shown
    // as 10.0 in the message.
    dialog.Exchange().BindInteger(kEditLongTenths, 100, &tenths, 0, 0, 100);
    dialog.Exchange().BindFloat(kEditDouble, 101, &factor, 0, 0.5, 2.0, 0.25);
    dialog.InitDialog();
    QCOMPARE(tenthField->text(), QString("2.5"));
    QCOMPARE(factorField->text(), QString("1.5"));
    tenthField->setText("10.1");
    QVERIFY(!dialog.EndWithCommand(kIdOk));
    QCOMPARE(m_messages->texts.last(),
             QString("Seconds:\nInvalid value.\n(Valid range from 0.0 to 10.0)"));
    // 7.26 seconds is read as 72.6 tenths and stored rounded to 73.
    tenthField->setText("7.26");
    factorField->setText("2.25");
    QVERIFY(!dialog.EndWithCommand(kIdOk));
    // 2.25 is above the factor's maximum 2.0; 0.75 lies within 0.5..2.0 and is accepted.
    QCOMPARE(m_messages->texts.last(),
             QString("Factor:\nInvalid value.\n(Valid range from 0.5 to 2)"));
    factorField->setText("0.75");
    QVERIFY(dialog.EndWithCommand(kIdOk));
    QCOMPARE(tenths, 73);
    QCOMPARE(factor, 0.75);
  }

  // Typing filters and up/down steps of the edit set.
  void typingFilterAndSteps() {
    Dialog1 dialog;
    uint16_t count = 9;
    int32_t tenths = 5;
    auto* field = dialog.Add<QLineEdit>(100, "Count:");
    auto* tenthField = dialog.Add<QLineEdit>(101, "Step:");
    dialog.Exchange().BindInteger(kEditUShort, 100, &count, 0, 0, 10);
    dialog.Exchange().BindInteger(kEditLongTenths, 101, &tenths, 0, -20, 20);
    dialog.show();
    field->setFocus();
    field->clear();
    // The count's minimum is 0, so letters and the minus sign are filtered out: "1a-2" leaves
    // "12".
    QTest::keyClicks(field, "1a-2");
    QCOMPARE(field->text(), QString("12"));
    QTest::keyClick(field, Qt::Key_Down);
    QCOMPARE(field->text(), QString("10"));  // 12 - 1 clamped to 10
    QTest::keyClick(field, Qt::Key_Up);
    // At the maximum 10, Up leaves the value unchanged.
    QCOMPARE(field->text(), QString("10"));
    tenthField->clear();
    // The minimum -20 allows the minus sign; only the "x" is dropped.
    QTest::keyClicks(tenthField, "-0.5x");
    QCOMPARE(tenthField->text(), QString("-0.5"));
    QTest::keyClick(tenthField, Qt::Key_Up);  // tenths step by 10 = 1.0
    QCOMPARE(tenthField->text(), QString("0.5"));
    // The up-down made for the binding steps by the same amount as the arrow keys, 10 tenths: 0.5
    // becomes 1.5.
    PUpDown* upDown = dialog.Exchange().Find(101)->CreateUpDown();
    QVERIFY(upDown);
    emit upDown->stepped(+1);
    QCOMPARE(tenthField->text(), QString("1.5"));
  }

  // Disabled, hidden and read-only edit bindings are not checked.
  void editSetSkipsInactiveFields() {
    Dialog1 dialog;
    int32_t a = 0, b = 0, c = 0;
    auto* fa = dialog.Add<QLineEdit>(100, "A:");
    auto* fb = dialog.Add<QLineEdit>(101, "B:");
    auto* fc = dialog.Add<QLineEdit>(102, "C:");
    for (int id : {100, 101, 102}) {
      dialog.Exchange().BindInteger(kEditInt, id, id == 100 ? &a : id == 101 ? &b : &c, 0, 1, 2);
    }
    dialog.InitDialog();
    fa->setEnabled(false);
    fb->hide();
    fc->setReadOnly(true);
    // All three hold 0 against the range 1..2, yet Validate passes because the disabled, hidden
    // and read-only fields are skipped.
    QVERIFY(dialog.Exchange().Validate());
    fc->setReadOnly(false);
    // Once C is editable again its 0 fails; kValidateQuiet suppresses the message.
    QVERIFY(!dialog.Exchange().Validate(0, kValidateQuiet));
    QVERIFY(m_messages->texts.isEmpty());
  }

  void textBindingsOfTheEditSet() {
    Dialog1 dialog;
    char16_t buffer[6] = u"abc";
    std::u16string text = u"x";
    auto* bufferField = dialog.Add<QLineEdit>(100, "Code:");
    auto* textField = dialog.Add<QLineEdit>(101, "Name:");
    dialog.Exchange().BindText(100, buffer, 6);
    dialog.Exchange().BindString(101, &text, 0, 1, 3);
    dialog.InitDialog();
    QCOMPARE(bufferField->text(), QString("abc"));
    // A buffer of 6 characters allows 5 in the field, keeping one for the terminating zero;
    // "12345" fills it exactly.
    QCOMPARE(bufferField->maxLength(), 5);
    textField->clear();
    QVERIFY(!dialog.EndWithCommand(kIdOk));
    QCOMPARE(m_messages->texts.last(), QString("Please enter Name."));
    textField->setText("abcd");
    QVERIFY(!dialog.EndWithCommand(kIdOk));
    QCOMPARE(m_messages->texts.last(),
             QString("Name:\nInvalid text length.\n(Valid range from 1 to 3 characters)"));
    textField->setText("ab");
    bufferField->setText("12345");
    QVERIFY(dialog.EndWithCommand(kIdOk));
    QCOMPARE(std::u16string(buffer), u"12345");
    QCOMPARE(text, u"ab");
  }

  void choiceKindsOfTheEditSet() {
    Dialog1 dialog;
    uint16_t check = 0;
    int32_t index = 1;
    std::u16string choice = u"beta";
    uint32_t bits = 0x4;
    int32_t radio = 2;
    auto* box = dialog.Add<QCheckBox>(100);
    auto* combo = dialog.Add<QComboBox>(101);
    combo->addItems({"a", "b", "c"});
    auto* textCombo = dialog.Add<QComboBox>(102);
    QCheckBox* boxes[3];
    for (int i = 0; i < 3; ++i) boxes[i] = dialog.Add<QCheckBox>(110 + i);
    QRadioButton* radios[3];
    for (int i = 0; i < 3; ++i) radios[i] = dialog.Add<QRadioButton>(120 + i);
    dialog.Exchange().BindChoice(kEditCheck, 100, &check);
    dialog.Exchange().BindChoice(kEditComboIndex, 101, &index);
    // The list of choices fills the combo box, and the item matching the stored text is selected.
    dialog.Exchange().BindChoice(kEditComboText, 102, &choice, {"alpha", "beta"});
    // Boxes 110 to 112 stand for bits 0 to 2: 0x4 checks the third box, and checking the first as
    // well gives 0x5.
    dialog.Exchange().BindGroup(kEditCheckBits, 110, 112, &bits);
    // The radio index counts from the first id, so 122 means 2 and 120 means 0.
    dialog.Exchange().BindGroup(kEditRadioIndex, 120, 122, &radio);
    dialog.InitDialog();
    QVERIFY(!box->isChecked());
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(textCombo->count(), 2);
    QCOMPARE(textCombo->currentText(), QString("beta"));
    QVERIFY(!boxes[0]->isChecked() && !boxes[1]->isChecked() && boxes[2]->isChecked());
    QVERIFY(radios[2]->isChecked());
    box->setChecked(true);
    combo->setCurrentIndex(2);
    textCombo->setCurrentIndex(0);
    boxes[0]->setChecked(true);
    radios[0]->setChecked(true);
    QVERIFY(dialog.EndWithCommand(kIdOk));
    QCOMPARE(check, uint16_t{1});
    QCOMPARE(index, 2);
    QCOMPARE(choice, u"alpha");
    QCOMPARE(bits, 0x5u);
    QCOMPARE(radio, 0);
  }

  // Radio groups, lists, combo boxes, date pickers and sliders of the general set.
  void generalSetControlKinds() {
    Dialog2 dialog;
    int32_t radio = 1;
    int32_t radioNone = 0;
    int32_t listIndex = 0;
    std::u16string listText = u"two";
    int32_t comboData = 30;
    std::u16string comboText = u"free text";
    uint64_t date = 0;
    int32_t slider = 4;
    auto* group = new QButtonGroup(&dialog);
    QRadioButton* radios[3];
    for (int i = 0; i < 3; ++i) {
      radios[i] = dialog.Add<QRadioButton>(100 + i);
      group->addButton(radios[i]);
    }
    auto* noneGroup = new QButtonGroup(&dialog);
    QRadioButton* noneRadios[2];
    for (int i = 0; i < 2; ++i) {
      noneRadios[i] = dialog.Add<QRadioButton>(110 + i);
      noneGroup->addButton(noneRadios[i]);
    }
    auto* list = dialog.Add<QListWidget>(120);
    list->addItems({"one", "two"});
    auto* list2 = dialog.Add<QListWidget>(121);
    list2->addItems({"one", "two"});
    auto* combo = dialog.Add<QComboBox>(122);
    combo->addItem("ten", 10);
    combo->addItem("thirty", 30);
    auto* editable = dialog.Add<QComboBox>(123);
    editable->setEditable(true);
    editable->addItem("item");
    auto* picker = dialog.Add<PDateTimePicker>(124);
    auto* bar = dialog.Add<QSlider>(125);

    PDXControlSet& set = dialog.Bindings();
    // The radio binding covers the group that starts at id 100; 1 checks the second button.
    set.Bind(DXCode(kDXInt, kDXCtlRadio), 100, &radio);
    set.Bind(DXCode(kDXInt, kDXCtlRadioNone), 110, &radioNone);
    set.Bind(DXCode(kDXInt, kDXCtlListIndex), 120, &listIndex);
    set.Bind(DXCode(kDXString, kDXCtlListText), 121, &listText);
    // The item whose data equals 30 is selected (index 1); picking index 0 later stores its data,
    // 10.
    set.Bind(DXCode(kDXInt, kDXCtlComboData), 122, &comboData);
    // An editable combo box shows the stored text even though no item holds it.
    set.Bind(DXCode(kDXString, kDXCtlComboText), 123, &comboText);
    set.Bind(DXCode(kDXDateTime, kDXCtlDateTime), 124, &date, kDXDate);
    set.Bind(DXCode(kDXInt, kDXCtlSlider), 125, &slider);
    // The slider takes its minimum and maximum from the range.
    set.SetRange(125, int64_t{2}, int64_t{8});
    dialog.InitDialog();

    QVERIFY(radios[1]->isChecked());
    QVERIFY(noneRadios[0]->isChecked());
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(list2->currentRow(), 1);
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(editable->currentText(), QString("free text"));
    QVERIFY(!picker->IsChecked());  // a zero date leaves the picker unchecked
    QCOMPARE(bar->minimum(), 2);
    QCOMPARE(bar->maximum(), 8);
    QCOMPARE(bar->value(), 4);

    // Hiding and disabling act on the whole radio group.
    set.DisableControl(100, true);
    QVERIFY(!radios[2]->isEnabled());
    set.DisableControl(100, false);

    radios[2]->setChecked(true);
    // An exclusive group keeps one button checked, so exclusivity is turned off to leave no radio
    // checked; the bound variable then stays 0.
    noneGroup->setExclusive(false);
    noneRadios[0]->setChecked(false);  // none checked: no value, unchanged
    list->setCurrentRow(1);
    list2->setCurrentRow(0);
    combo->setCurrentIndex(0);
    editable->setEditText("typed");
    picker->SetChecked(true);
    picker->Edit()->setDate(QDate(2024, 2, 29));
    bar->setValue(7);
    QVERIFY(dialog.EndWithCommand(kIdOk));
    QCOMPARE(radio, 2);
    QCOMPARE(radioNone, 0);
    QCOMPARE(listIndex, 1);
    QCOMPARE(listText, u"one");
    QCOMPARE(comboData, 10);
    QCOMPARE(comboText, u"typed");
    // 2024-02-29 00:00 as stored: (days since 1601) * ticks per day.
    QCOMPARE(date, uint64_t{154556} * 864000000000ULL);
    QCOMPARE(slider, 7);
  }

  // Hide and disable lists recorded before the dialog exists; read-only edits.
  void hideAndDisableBeforeAttach() {
    Dialog2 dialog;
    std::u16string text = u"t";
    int32_t other = 1;
    auto* field = dialog.Add<QLineEdit>(100, "Text:");
    QLabel* label = dialog.findChild<QLabel*>();
    auto* number = dialog.Add<QLineEdit>(101, "Number:");
    dialog.Bindings().Bind(DXCode(kDXString, kDXCtlEdit), 100, &text);
    dialog.Bindings().Bind(DXCode(kDXInt, kDXCtlEdit), 101, &other);
    // Recorded before the dialog is shown: the field and its buddy label are hidden, and the
    // disabled edit becomes read-only but stays enabled.
    dialog.Bindings().ShowControl(100, false);
    dialog.Bindings().DisableControl(101, true);
    dialog.show();
    QVERIFY(field->isHidden());
    QVERIFY(label->isHidden());
    QVERIFY(number->isEnabled());
    QVERIFY(number->isReadOnly());
  }

  // Mnemonic ampersands are removed, a doubled one becomes a single "&", surrounding blanks are
  // trimmed and one trailing colon is dropped.
  void labels_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");
    QTest::newRow("colon and mnemonic") << "&Copies:"
                                        << "Copies";
    QTest::newRow("doubled ampersand") << "Save && Close:"
                                       << "Save & Close";
    QTest::newRow("blanks") << "  Name  "
                            << "Name";
    QTest::newRow("one colon only") << "Time::"
                                    << "Time:";
  }

  void labels() {
    QFETCH(QString, label);
    QFETCH(QString, expected);
    QCOMPARE(CleanLabelText(label), expected);
  }

  void explicitLabelWins() {
    Dialog2 dialog;
    std::u16string text = u"x";
    auto* field = dialog.Add<QLineEdit>(100, "Ignored:");
    dialog.Bindings().Bind(DXCode(kDXString, kDXCtlEdit), 100, &text);
    dialog.Bindings().SetRange(100, int64_t{1}, int64_t{5});
    // An explicit label replaces the buddy's text in the messages.
    dialog.Bindings().SetLabel(100, QString("Own name"));
    dialog.InitDialog();
    field->clear();
    QVERIFY(!dialog.EndWithCommand(kIdOk));
    QCOMPARE(m_messages->texts, QStringList{"Please enter Own name."});
  }

  void invalidCodesAreNotBound() {
    PDXControlSet set;
    int32_t value = 0;
    // Codes that don't combine a known value kind with a known control kind are refused, and
    // nothing is recorded.
    QVERIFY(!set.Bind(DXCode(kDXInt, static_cast<DXControlKind>(14)), 1, &value));
    QVERIFY(!set.Bind((0x12u << 8) | kDXCtlEdit, 1, &value));
    QVERIFY(!set.Bind(0, 1, &value));
    QVERIFY(set.Bindings().empty());
  }

  void unsignedAndWideRanges() {
    Dialog2 dialog;
    uint32_t big = 10;
    int64_t wide = 0;
    auto* bigField = dialog.Add<QLineEdit>(100, "Big:");
    auto* wideField = dialog.Add<QLineEdit>(101, "Wide:");
    dialog.Bindings().Bind(DXCode(kDXULong, kDXCtlEdit), 100, &big);
    dialog.Bindings().SetRange(100, int64_t{5}, int64_t{4000000000});
    dialog.Bindings().Bind(DXCode(kDXInt64, kDXCtlEdit), 101, &wide);
    dialog.Bindings().SetRange(101, int64_t{-10000000000}, int64_t{10000000000});
    dialog.InitDialog();
    // Read as unsigned, "-1" wraps to a value far above the maximum, so the check fails.
    bigField->setText("-1");  // read as unsigned: far above the maximum
    QVERIFY(!dialog.Bindings().ValidateControls());
    bigField->setText("3999999999");
    // The check passes and the value stored is -9999999999, with the trailing "x" ignored.
    wideField->setText("-9999999999x");
    QVERIFY(dialog.Bindings().ValidateControls());
    // Checking and storing can be called apart, without ending the dialog.
    dialog.Bindings().StoreControls();
    QCOMPARE(big, 3999999999u);
    QCOMPARE(wide, int64_t{-9999999999});
  }

  void multiLineEditAndFloatText() {
    Dialog2 dialog;
    std::u16string memo = u"line 1\nline 2";
    float ratio = 0.333333f;
    // A QPlainTextEdit is accepted as an edit control and keeps the line break.
    auto* memoField = dialog.Add<QPlainTextEdit>(100, "Memo:");
    auto* ratioField = dialog.Add<QLineEdit>(101, "Ratio:");
    dialog.Bindings().Bind(DXCode(kDXString, kDXCtlEdit), 100, &memo);
    dialog.Bindings().Bind(DXCode(kDXFloat, kDXCtlEdit), 101, &ratio);
    dialog.Bindings().SetRange(101, 0.0, 1.0);
    dialog.InitDialog();
    QCOMPARE(memoField->toPlainText(), QString("line 1\nline 2"));
    // The float is shown with five decimals, while the range message uses six.
    QCOMPARE(ratioField->text(), QString("0.33333"));
    ratioField->setText("1.5");
    QVERIFY(!dialog.EndWithCommand(kIdOk));
    QCOMPARE(m_messages->texts.last(),
             QString("Ratio:\nInvalid value.\n(Valid range from 0.000000 to 1.000000)"));
    // Disabling makes edit fields read-only, not greyed.
    dialog.Bindings().DisableControl(100, true);
    QVERIFY(memoField->isReadOnly() && memoField->isEnabled());
  }

 private:
  std::optional<test::MessageRecorder> m_messages;
};

QTEST_MAIN(BindingTest)
#include "binding_exchange_test.moc"
