/*
 * Edits the label and value of one data object in a small dialog whose controls depend on the
 * object's kind. Text and password objects get a protected line edit with generate, hide-text and
 * keep-copy controls; memos get a multi-line editor, and all other kinds a plain line edit.
 * CDXCryptString bindings write label and value into the object on OK, then AfterStore sets the
 * password flag and records the keep-copy choice. EditField clones the object before the dialog
 * runs and hands that clone to the caller when a kept copy was chosen. Delete ends the dialog with
 * its own result and flag.
 */
#include "shell/dialogs/field_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "framework/settings.h"
#include "model/text_objects.h"
#include "shell/app/settings.h"
#include "shell/binding/crypt_string_binding.h"
#include "shell/common/keyboard_access.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/dialog_hooks.h"
#include "shell/dialogs/password_widgets.h"

namespace quillock {

namespace {
constexpr uint32_t kIdAskDeleteObject = 20226;  // "Do you want to delete this object?"
constexpr uint32_t kIdDeleteButton = 20302;     // "Delete"
constexpr uint32_t kIdLabelCaption = 20700;     // "Label:"
constexpr uint32_t kIdValueCaption = 20701;     // "&Value:"
constexpr uint32_t kIdTitleText = 20702;        // "Edit Text Field / Password"
constexpr uint32_t kIdGenerateButton = 20703;   // "Generate..."
constexpr uint32_t kIdHideTextCheck = 20704;    // "&Hide Text"
constexpr uint32_t kIdKeepCopyCheck = 20705;    // "Keep a copy of the current text/password."
constexpr uint32_t kIdTitleMemo = 20706;        // "Edit Memo Field"
constexpr uint32_t kIdTitleURL = 20707;         // "Edit URL"
constexpr char16_t kSettings[] = u"Settings";
constexpr char16_t kKeepCopyKey[] = u"KeepCopy";
}  // namespace

CFieldDlg::CFieldDlg(CDataObject& object, QWidget* parent)
    : PDX2Dialog(parent), m_object(object), m_kind(object.GetKind()) {
  auto* grid = new QGridLayout(this);
  // The label is shown but cannot be edited here; it is still bound, so its value passes through
  // the binding.
  auto* label = new QLineEdit(this);
  label->setReadOnly(true);
  auto* labelCaption = new QLabel(LoadQString(kIdLabelCaption), this);
  labelCaption->setBuddy(label);
  grid->addWidget(labelCaption, 0, 0);
  grid->addWidget(label, 0, 1);
  auto* valueCaption = new QLabel(LoadQString(kIdValueCaption), this);
  grid->addWidget(valueCaption, 1, 0, Qt::AlignTop);

  int labelId = 0;
  int valueId = 0;
  // Password objects share the text layout; the only difference is the hide-text state.
  const bool text = m_kind == kKindText || m_kind == kKindPassword;
  if (text) {
    setWindowTitle(LoadQString(kIdTitleText));
    labelId = kIdTextLabel;
    valueId = kIdTextValue;
    m_protected = new CProtectedEdit(this, false);
    m_valueWidget = m_protected->Edit();
    grid->addWidget(m_protected, 1, 1);
    m_generate = new QPushButton(LoadQString(kIdGenerateButton), this);
    SetControlId(m_generate, kIdGenerate);
    // Enabled only when the password generator handler is installed.
    m_generate->setEnabled(HasPasswordGenerator());
    connect(m_generate, &QPushButton::clicked, this, &CFieldDlg::Generate);
    grid->addWidget(m_generate, 1, 2);
    m_hideText = new QCheckBox(LoadQString(kIdHideTextCheck), this);
    SetControlId(m_hideText, kIdHideText);
    grid->addWidget(m_hideText, 2, 1);
    connect(m_hideText, &QCheckBox::toggled, this, [this](bool hide) {
      m_protected->Edit()->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
    });
    m_keepCopy = new QCheckBox(LoadQString(kIdKeepCopyCheck), this);
    SetControlId(m_keepCopy, kIdKeepCopy);
    grid->addWidget(m_keepCopy, 3, 1, 1, 2);
    connect(m_protected->Edit(), &QLineEdit::textEdited, this, &CFieldDlg::ValueEdited);
    // The hide-text checkbox is bound to m_password, so hiding the text and marking the object as
    // a password are one setting. A non-single-text object keeps the member's starting value.
    if (const auto* single = dynamic_cast<const CSingleText*>(&object)) {
      m_password = single->IsPassword() ? 1 : 0;
    }
    m_set.Bind(DXCode(kDXBool, kDXCtlCheckBox), kIdHideText, &m_password);
  } else if (m_kind == kKindMemo) {
    setWindowTitle(LoadQString(kIdTitleMemo));
    labelId = kIdMemoLabel;
    valueId = kIdMemoValue;
    auto* memo = new QPlainTextEdit(this);
    MakeTabMoveOn(memo);
    m_valueWidget = memo;
    grid->addWidget(memo, 1, 1, 1, 2);
    grid->setRowStretch(1, 1);
  } else {
    setWindowTitle(LoadQString(kIdTitleURL));
    labelId = kIdUrlLabel;
    valueId = kIdUrlValue;
    m_valueWidget = new QLineEdit(this);
    grid->addWidget(m_valueWidget, 1, 1, 1, 2);
  }
  valueCaption->setBuddy(m_valueWidget);
  SetControlId(label, labelId);
  SetControlId(m_valueWidget, valueId);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), kIdOk);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), kIdCancel);
  // ResetRole keeps Delete from triggering the box's accepted or rejected signals; it has its own
  // handler.
  m_delete = buttons->addButton(LoadQString(kIdDeleteButton), QDialogButtonBox::ResetRole);
  SetControlId(m_delete, kIdDelete);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_delete, &QPushButton::clicked, this, &CFieldDlg::AskDelete);
  grid->addWidget(buttons, 4, 0, 1, 3);
  grid->setColumnStretch(1, 1);

  m_set.BindData(kDXCtlEdit, labelId, CDXCryptString::Make(CDXCryptString::Field::Label, &object));
  m_set.BindData(kDXCtlEdit, valueId, CDXCryptString::Make(CDXCryptString::Field::Value, &object));
  SetFirstFocus(valueId);
  // Memos get a fixed larger size. Other kinds are 440 wide at their natural height.
  resize(m_kind == kKindMemo ? 460 : 440, m_kind == kKindMemo ? 320 : sizeHint().height());
}

CFieldDlg::~CFieldDlg() {
  // Wipes the protected edit here too, covering paths that skip CFieldDlg::done.
  if (m_protected) m_protected->Wipe();
}

void CFieldDlg::OnInitDialog() {
  // Keep-copy starts unchecked and disabled until the first edit. It is hidden when the object is
  // itself a kept copy.
  if (m_keepCopy) {
    // Disabled until the value is first changed; never offered for a copy.
    m_keepCopy->setChecked(false);
    m_keepCopy->setEnabled(false);
    m_keepCopy->setVisible(!m_object.IsKeptCopy());
  }
  // Applies the loaded password flag to the echo mode.
  if (m_hideText)
    m_protected->Edit()->setEchoMode(m_password ? QLineEdit::Password : QLineEdit::Normal);
}

void CFieldDlg::ValueEdited() {
  // Acts once per dialog, and only for the text layout, which alone has the checkbox.
  if (m_valueChanged || !m_keepCopy) return;
  m_valueChanged = true;
  // A kept copy only records that it changed; it never offers another copy.
  if (m_object.IsKeptCopy()) return;
  m_keepCopy->setEnabled(true);
  // Enabled and preset to the remembered choice, stored as 0/1 under Settings/KeepCopy.
  m_keepCopy->setChecked(settings::Store().GetInt(kSettings, kKeepCopyKey, 0) != 0);
}

void CFieldDlg::Generate() {
  auto* single = dynamic_cast<CSingleText*>(&m_object);
  if (!single) return;
  SecureString password;
  if (!RunPasswordGenerator(this, *single, password)) return;
  // The SecureString's UTF-16 units are viewed as QChars; its size is the number of units.
  m_protected->Edit()->setText(QString(reinterpret_cast<const QChar*>(password.data()),
                                       static_cast<qsizetype>(password.size())));
  // Called by hand because setText does not emit textEdited, so a generated value would not
  // otherwise enable keep-copy.
  ValueEdited();
}

void CFieldDlg::AskDelete() {
  if (MessageBox(this, kIdAskDeleteObject, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::Question, QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  // QDialog::done is called by qualified name, so CFieldDlg::done does not run: the keep-copy
  // choice is not saved, and the wipe is left to the destructor.
  m_flags = kActionResultDeleteObject;
  QDialog::done(kIdDelete);
}

void CFieldDlg::AfterStore(int) {
  // The bindings have stored label and value; the copy was taken before.
  if (auto* single = dynamic_cast<CSingleText*>(&m_object)) single->SetPassword(m_password != 0);
  m_flags = kActionResultChanged;
  // Requires an edit (checkbox enabled), an object that is not a kept copy, and a ticked box.
  m_keepChosen =
      m_keepCopy && m_keepCopy->isEnabled() && !m_object.IsKeptCopy() && m_keepCopy->isChecked();
}

void CFieldDlg::done(int result) {
  // Only an accepted dialog updates the remembered keep-copy default.
  if (result == QDialog::Accepted && m_keepCopy) {
    settings::Store().WriteInt(kSettings, kKeepCopyKey, m_keepCopy->isChecked() ? 1 : 0);
  }
  if (m_protected) m_protected->Wipe();
  PDX2Dialog::done(result);
}

int32_t EditField(CDataObject& object, QWidget* parent, std::unique_ptr<CDataObject>* keptCopy) {
  // The old value is copied before the dialog may store a new one.
  std::unique_ptr<CDataObject> before = object.Clone();
  CFieldDlg dialog(object, parent);
  // Cancel and Delete return the dialog's flags unchanged, and the clone is dropped.
  if (dialog.exec() != QDialog::Accepted) return dialog.ResultFlags();
  int32_t flags = dialog.ResultFlags();
  // Without a keptCopy out-pointer the flag is not set and the clone is discarded.
  if (dialog.KeepCopyChosen() && keptCopy) {
    flags |= kActionResultKeepCopy;
    *keptCopy = std::move(before);
  }
  return flags;
}

}  // namespace quillock
