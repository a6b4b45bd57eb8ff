// Edit fields bound to the protected texts of data objects.
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

#include "app_test_support.h"
#include "model/data_object_factory.h"
#include "model/text_objects.h"
#include "shell/binding/crypt_string_binding.h"
#include "shell/binding/dx_dialog.h"
#include "shell/common/message_box.h"
#include "storage/crypt_object.h"

using namespace quillock;

namespace {

// The label is the field's buddy, so binding messages call the field "Label"; control id 100 ties
// the field to the bindings.
class Dialog : public PDX2Dialog {
 public:
  Dialog() {
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel("&Label:", this);
    field = new QLineEdit(this);
    caption->setBuddy(field);
    SetControlId(field, 100);
    layout->addWidget(caption);
    layout->addWidget(field);
  }
  QLineEdit* field;
};

}  // namespace

class CryptStringBindingTest : public QObject {
  Q_OBJECT

  CCryptObject m_key;

 private slots:
  void initTestCase() {
    // One key for every test: a new salt and the password "key" with AES.
    m_key.NewSalt();
    m_key.SetPassword(kCipherAES, u"key");
  }
  // A fresh recorder for each test collects the message box texts.
  void init() { m_messages.emplace(); }
  void cleanup() { m_messages.reset(); }

  void equalTextsShowAndStoreIntoEveryObject() {
    auto a = CreateDataObject<CSingleText>(&m_key, u"User");
    auto b = CreateDataObject<CSingleText>(&m_key, u"User");
    Dialog dialog;
    auto data = std::make_unique<CDXCryptString>(CDXCryptString::Field::Label, true);
    data->AddObject(a.get());
    data->AddObject(b.get());
    dialog.Bindings().BindData(kDXCtlEdit, 100, std::move(data));
    // Both objects hold the label "User", so the field shows it.
    dialog.InitDialog();
    QCOMPARE(dialog.field->text(), QString("User"));
    dialog.field->setText("Login:");
    QVERIFY(dialog.EndWithCommand(kIdOk));
    // Trailing colons are removed for labels; the text is protected again.
    QCOMPARE(a->GetLabel().ToU16String(), std::u16string(u"Login"));
    QCOMPARE(b->GetLabel().ToU16String(), std::u16string(u"Login"));
    // Under the same key both objects hold the same protected bytes.
    QVERIFY(a->GetLabelBytes() == b->GetLabelBytes());
  }

  void differentTextsShowNoValueAndStayUntouched() {
    auto a = CreateDataObject<CSingleText>(&m_key);
    auto b = CreateDataObject<CSingleText>(&m_key);
    a->SetValue(u"one");
    b->SetValue(u"two");
    Dialog dialog;
    // The two values differ, so the field starts empty; an untouched empty field is not checked
    // against the 1..10 range and neither value changes.
    auto data = std::make_unique<CDXCryptString>(CDXCryptString::Field::Value);
    data->AddObject(a.get());
    data->AddObject(b.get());
    dialog.Bindings().BindData(kDXCtlEdit, 100, std::move(data));
    dialog.Bindings().SetRange(100, int64_t{1}, int64_t{10});
    dialog.InitDialog();
    QVERIFY(dialog.field->text().isEmpty());
    QVERIFY(dialog.EndWithCommand(kIdOk));
    QVERIFY(m_messages->texts.isEmpty());
    QCOMPARE(a->GetValue().ToU16String(), std::u16string(u"one"));
    QCOMPARE(b->GetValue().ToU16String(), std::u16string(u"two"));
  }

  void checkedLikeStrings() {
    auto a = CreateDataObject<CSingleText>(&m_key, u"Name");
    Dialog dialog;
    dialog.Bindings().BindData(kDXCtlEdit, 100,
                               CDXCryptString::Make(CDXCryptString::Field::Label, a.get()));
    // Labels may be 1 to 4 characters; "Too long" has 8, so OK is refused.
    dialog.Bindings().SetRange(100, int64_t{1}, int64_t{4});
    dialog.InitDialog();
    dialog.field->setText("Too long");
    QVERIFY(!dialog.EndWithCommand(kIdOk));
    QCOMPARE(m_messages->texts,
             QStringList{"Label:\nInvalid text length.\n(Valid range from 1 to 4 characters)"});
    dialog.field->clear();
    // An empty label is asked for instead, and after both failures the stored label is still
    // "Name".
    QVERIFY(!dialog.EndWithCommand(kIdOk));
    QCOMPARE(m_messages->texts.last(), QString("Please enter Label."));
    QCOMPARE(a->GetLabel().ToU16String(), std::u16string(u"Name"));
  }

 private:
  std::optional<test::MessageRecorder> m_messages;
};

QTEST_MAIN(CryptStringBindingTest)
#include "binding_crypt_string_test.moc"
