/*
 * Builds and runs the two master password dialogs on a shared base. CMasterPasswordDlg lays out
 * the new password, its repetition, the strength meter with a weak-password line, and the
 * encryption combo; each subclass adds its own rows around these and then the shared button row.
 * The combo index is bound to m_encryption, so the cipher type is that index plus two, and "No
 * Password" (index 3) disables the fields and skips the repetition check. On OK, ValidateMore
 * checks the input, AfterStore turns the password and cipher into m_masterKey, and done wipes the
 * fields; RunChangeMasterPassword drives the change dialog and hands the key to the document.
 */
#include "shell/dialogs/master_password_dlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "model/main_doc.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/dialog_hooks.h"
#include "shell/dialogs/password_widgets.h"
#include "storage/crypt_object.h"

namespace quillock {

namespace {

constexpr uint32_t kIdNewTitle = 20710;            // "Choosing a Master Password"
constexpr uint32_t kIdNewPasswordLabel = 20711;    // "&Master password:"
constexpr uint32_t kIdNewRepeatLabel = 20712;      // "&Repeat master password:"
constexpr uint32_t kIdEncryptionLabel = 20713;     // "Encryption:"
constexpr uint32_t kIdCreateSamplesRadio = 20714;  // "&Create some sample entries"
constexpr uint32_t kIdNoSamplesRadio = 20715;      // "&Don't create entries, start with empty file"
constexpr uint32_t kIdChangeTitle = 20716;         // "Change Master Password"
constexpr uint32_t kIdCurrentPasswordLabel = 20717;  // "Current Master Password:"
constexpr uint32_t kIdChangePasswordLabel = 20718;   // "New Master Password:"
constexpr uint32_t kIdChangeRepeatLabel = 20719;     // "Repeat new master password:"
constexpr uint32_t kIdTipsLink = 20720;              // "Tips"
constexpr uint32_t kIdInfoLink = 20721;              // "Info"
constexpr uint32_t kIdPasswordsDiffer = 20726;  // "The first password does not match the second."
constexpr uint32_t kIdCurrentPasswordWrong =
    20727;                                         // "The current master password is not correct."
constexpr uint32_t kIdPasswordTips = 20756;        // "Password Tips"
constexpr uint32_t kIdWeakMasterPassword = 21000;  // the warning under the meter
// The items of the encryption combo: "Blowfish (448 bits)", "Twofish (256 bits)",
// "AES, Rijndael (256 bits)", "No Password".
constexpr uint32_t kIdEncryptionItems[] = {20722, 20723, 20724, 20725};

// Combo index of "No Password", the fourth item; FillEncryptionCombo adds items in
// kIdEncryptionItems order, so this must stay the position of that array's last entry.
constexpr int kNoPasswordIndex = 3;

// The label goes into column 0 of the row and the caller puts the field into column 1; the buddy
// lets the label's mnemonic move focus to the field.
QLabel* AddLabel(QGridLayout* grid, int row, const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text, grid->parentWidget());
  label->setBuddy(buddy);
  grid->addWidget(label, row, 0);
  return label;
}

// The control id goes on the inner line edit, the widget that holds the text and takes focus, not
// on the wrapper.
CProtectedEdit* AddPasswordField(QWidget* dialog, int id) {
  auto* field = new CProtectedEdit(dialog);
  SetControlId(field->Edit(), id);
  return field;
}

// The meter with the link "Tips" after it.
QWidget* MeterRow(QWidget* dialog, CPasswordQualityCtrl* meter, int meterId, int tipsId) {
  auto* row = new QWidget(dialog);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  SetControlId(meter, meterId);
  layout->addWidget(meter, 1);
  QWidget* tips = MakeLink(LoadQString(kIdTipsLink), row);
  SetControlId(tips, tipsId);
  // MakeLink returns a QLabel typed as QWidget, hence the cast; with meter as the context object,
  // the connection ends when the meter is destroyed.
  QObject::connect(static_cast<QLabel*>(tips), &QLabel::linkActivated, meter,
                   [meter] { meter->ShowTips(); });
  layout->addWidget(tips);
  return row;
}

// The warning line shown while the new password is weak for a master
// password, with a link to "Password Tips". It only advises.
QLabel* WeakWarning(QWidget* dialog, CPasswordQualityCtrl* meter) {
  auto* label = new QLabel(dialog);
  label->setWordWrap(true);
  label->setTextFormat(Qt::RichText);
  // Both texts are escaped before going into the rich-text markup, so characters such as < or & in
  // a translation show literally; the href only serves as a target for linkActivated.
  label->setText(QStringLiteral("%1 <a href=\"#tips\">%2</a>")
                     .arg(LoadQString(kIdWeakMasterPassword).toHtmlEscaped(),
                          LoadQString(kIdPasswordTips).toHtmlEscaped()));
  QObject::connect(label, &QLabel::linkActivated, meter, [meter] { meter->ShowTips(); });
  // Starts hidden; only UpdateWeakWarning shows it.
  label->setVisible(false);
  return label;
}

QWidget* EncryptionRow(QWidget* dialog, QComboBox* combo, int comboId, int infoId, int topic) {
  auto* row = new QWidget(dialog);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  SetControlId(combo, comboId);
  // Fills the four items before the combo is laid out, so index 0 is current until a binding or
  // preset changes it.
  FillEncryptionCombo(combo);
  layout->addWidget(combo, 1);
  QWidget* info = MakeLink(LoadQString(kIdInfoLink), row);
  SetControlId(info, infoId);
  // The Info link opens the help topic passed in; the connection is tied to the dialog's lifetime.
  QObject::connect(static_cast<QLabel*>(info), &QLabel::linkActivated, dialog,
                   [dialog, topic] { ShowHelpTopic(dialog, topic); });
  layout->addWidget(info);
  return row;
}

QDialogButtonBox* Buttons(PBindingDialog* dialog) {
  // OK and Cancel get the shared control ids kIdOk and kIdCancel.
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  SetControlId(box->button(QDialogButtonBox::Ok), kIdOk);
  SetControlId(box->button(QDialogButtonBox::Cancel), kIdCancel);
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

// Reads both fields and compares them; the buffers are wiped on return.
bool SameText(const CProtectedEdit* a, const CProtectedEdit* b) {
  return a->Secret() == b->Secret();
}

}  // namespace

// Clears first, so refilling the same combo never duplicates items; the order of
// kIdEncryptionItems gives indexes 0 to 3.
void FillEncryptionCombo(QComboBox* combo) {
  combo->clear();
  for (uint32_t id : kIdEncryptionItems) combo->addItem(LoadQString(id));
}

// --- CMasterPasswordDlg -------------------------------------------------------------

CMasterPasswordDlg::CMasterPasswordDlg(const RowIds& ids, QWidget* parent)
    : PDX2Dialog(parent), m_ids(ids) {}

// The null checks cover a dialog that never reached AddPasswordRows; otherwise the fields are
// wiped even when done was not called.
CMasterPasswordDlg::~CMasterPasswordDlg() {
  if (m_password) m_password->Wipe();
  if (m_repeat) m_repeat->Wipe();
}

// Must run before OnInitDialog and before any signal fires, since EncryptionChanged and
// UpdateWeakWarning dereference every pointer set here. Example: starting at row 1, as
// CChangePasswordDlg does, the password, repetition, meter, warning and encryption rows take rows
// 1 to 5, and 6 is returned.
int CMasterPasswordDlg::AddPasswordRows(QGridLayout* grid, int row, uint32_t passwordLabel,
                                        uint32_t repeatLabel) {
  m_password = AddPasswordField(this, m_ids.password);
  m_repeat = AddPasswordField(this, m_ids.repeat);
  m_meter = new CPasswordQualityCtrl(this);
  m_encryptionCombo = new QComboBox(this);

  AddLabel(grid, row, LoadQString(passwordLabel), m_password->Edit());
  grid->addWidget(m_password, row++, 1);
  AddLabel(grid, row, LoadQString(repeatLabel), m_repeat->Edit());
  grid->addWidget(m_repeat, row++, 1);
  grid->addWidget(MeterRow(this, m_meter, m_ids.meter, kIdTips), row++, 1);
  m_weakWarning = WeakWarning(this, m_meter);
  grid->addWidget(m_weakWarning, row++, 1);
  AddLabel(grid, row, LoadQString(kIdEncryptionLabel), m_encryptionCombo);
  QWidget* encryption =
      EncryptionRow(this, m_encryptionCombo, m_ids.encryption, m_ids.info, kHelpTopicInfo);
  grid->addWidget(encryption, row++, 1);

  // Each keystroke in the new password field rates it and reconsiders the warning; the repetition
  // field never feeds the meter.
  connect(m_password, &CProtectedEdit::textChanged, this, [this] {
    m_meter->SetPassword(m_password->Secret());
    UpdateWeakWarning();
  });
  connect(m_encryptionCombo, &QComboBox::currentIndexChanged, this,
          &CMasterPasswordDlg::EncryptionChanged);
  // PresetCipherType writes m_encryption before the dialog shows, and GetCipherType reads it after
  // OK, adding 2.
  m_set.Bind(DXCode(kDXInt, kDXCtlComboIndex), m_ids.encryption, &m_encryption);
  return row;
}

// The bottom row spans both columns, and column 1 stretches so the fields widen with the dialog.
// The resize comes after all rows exist, so the starting height fits them at width 460.
void CMasterPasswordDlg::AddButtonRow(QGridLayout* grid, int row) {
  auto* protection = new CKeyProtectionButton(this);
  SetControlId(protection, kIdKeyProtection);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(protection);
  bottom->addStretch(1);
  bottom->addWidget(Buttons(this));
  grid->addLayout(bottom, row, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  resize(460, sizeHint().height());
}

// Maps a cipher type to a combo index by subtracting 2, the reverse of GetCipherType. For example,
// kCipherNone, the fourth item, gives 3, which is kNoPasswordIndex. A type outside the range falls
// back to index 0.
void CMasterPasswordDlg::PresetCipherType(uint32_t type) {
  const bool known = type >= kCipherBlowfish && type <= kCipherNone;
  m_encryption = known ? static_cast<int32_t>(type) - 2 : 0;
}

// Empties the meter and applies the preset combo choice once, so the enabled states and the
// warning match it before the user acts.
void CMasterPasswordDlg::OnInitDialog() {
  m_meter->SetPassword({});
  EncryptionChanged();
}

void CMasterPasswordDlg::EncryptionChanged() {
  // "No Password" disables both password fields.
  const bool none = m_encryptionCombo->currentIndex() == kNoPasswordIndex;
  m_password->setEnabled(!none);
  m_repeat->setEnabled(!none);
  // Switching to or from "No Password" can show or hide the warning without any typing.
  UpdateWeakWarning();
}

// Warns only while a password is in use, the meter holds text, and the meter rates that text weak
// for a master password; an empty field never warns.
void CMasterPasswordDlg::UpdateWeakWarning() {
  const bool none = m_encryptionCombo->currentIndex() == kNoPasswordIndex;
  const CPasswordQuality& quality = m_meter->Quality();
  const bool weak = !none && quality.GetLength() > 0 && quality.IsWeakMasterPassword();
  // Returns when the line already has the wanted state: weak and shown, or not weak and hidden.
  if (weak != m_weakWarning->isHidden()) return;
  // The wrapped line asks for its height at the fields' width; the dialog
  // grows to its layout's new minimum.
  if (weak) m_weakWarning->setMinimumHeight(m_weakWarning->heightForWidth(m_password->width()));
  m_weakWarning->setVisible(weak);
  if (!weak) {
    // The rows close up again once the layout has let go of the line.
    QTimer::singleShot(0, this, [this] { resize(width(), sizeHint().height()); });
  }
}

// With "No Password" the fields are disabled and their contents ignored, so any text passes.
bool CMasterPasswordDlg::CheckRepetition() {
  if (m_encryptionCombo->currentIndex() == kNoPasswordIndex || SameText(m_password, m_repeat)) {
    return true;
  }
  MessageBox(this, kIdPasswordsDiffer, QMessageBox::Ok, QMessageBox::Warning);
  m_password->Edit()->setFocus(Qt::OtherFocusReason);
  m_password->Edit()->selectAll();
  return false;
}

// For kCipherNone the key is built from an empty password, whatever the disabled field still
// holds. Otherwise the password is read into a SecureString that lives only inside this block.
void CMasterPasswordDlg::AfterStore(int) {
  const uint32_t type = GetCipherType();
  if (type == kCipherNone) {
    m_masterKey.FromPassword(type, {});
  } else {
    const SecureString password = m_password->Secret();
    m_masterKey.FromPassword(type, password);
  }
}

// Runs for OK and Cancel alike. The tips window is a separate window, so it is hidden here rather
// than left open after the dialog closes.
void CMasterPasswordDlg::done(int result) {
  m_password->Wipe();
  m_repeat->Wipe();
  if (CPWTipsDlg* tips = m_meter->TipsWindow()) tips->hide();
  PDX2Dialog::done(result);
}

// --- CNewPasswordDlg ----------------------------------------------------------------

CNewPasswordDlg::CNewPasswordDlg(bool createSamples, QWidget* parent)
    : CMasterPasswordDlg({kIdPassword, kIdRepeat, kIdMeter, kIdEncryption, kIdInfo}, parent),
      m_sampleChoice(createSamples ? 0 : 1) {
  setWindowTitle(LoadQString(kIdNewTitle));
  auto* grid = new QGridLayout(this);
  // The shared rows start at row 0; the two sample radios follow at the returned row and span both
  // columns.
  int row = AddPasswordRows(grid, 0, kIdNewPasswordLabel, kIdNewRepeatLabel);

  auto* samples = new QRadioButton(LoadQString(kIdCreateSamplesRadio), this);
  auto* empty = new QRadioButton(LoadQString(kIdNoSamplesRadio), this);
  SetControlId(samples, kIdCreateSamples);
  SetControlId(empty, kIdNoSamples);
  auto* group = new QButtonGroup(this);
  group->addButton(samples);
  group->addButton(empty);
  grid->addWidget(samples, row++, 0, 1, 2);
  grid->addWidget(empty, row++, 0, 1, 2);
  AddButtonRow(grid, row);

  // m_sampleChoice uses 0 for sample entries and 1 for an empty file, both in the constructor's
  // preset and in GetCreateSamples.
  m_set.Bind(DXCode(kDXInt, kDXCtlRadio), kIdCreateSamples, &m_sampleChoice);
  SetFirstFocus(kIdPassword);
}

// Only the repetition is checked; a weak password is let through.
bool CNewPasswordDlg::ValidateMore(int) {
  return CheckRepetition();
}

// --- CChangePasswordDlg ---------------------------------------------------------------

CChangePasswordDlg::CChangePasswordDlg(const CCryptObject& fileKey, QWidget* parent)
    : CMasterPasswordDlg({kIdNew, kIdRepeat, kIdMeter, kIdEncryption, kIdInfo}, parent),
      m_fileKey(fileKey),
      m_current(AddPasswordField(this, kIdCurrent)) {
  setWindowTitle(LoadQString(kIdChangeTitle));
  auto* grid = new QGridLayout(this);
  AddLabel(grid, 0, LoadQString(kIdCurrentPasswordLabel), m_current->Edit());
  grid->addWidget(m_current, 0, 1);
  // The current password takes row 0, the shared rows start at 1, and the button row goes at the
  // row they return.
  AddButtonRow(grid, AddPasswordRows(grid, 1, kIdChangePasswordLabel, kIdChangeRepeatLabel));

  // The combo starts on the cipher the open file already uses.
  const uint32_t type = fileKey.GetType();
  PresetCipherType(type);
  // A file without a master password has no current password to give.
  if (type == kCipherNone) m_set.DisableControl(kIdCurrent, true);
  SetFirstFocus(type == kCipherNone ? kIdNew : kIdCurrent);
}

CChangePasswordDlg::~CChangePasswordDlg() {
  m_current->Wipe();
}

void CChangePasswordDlg::OnInitDialog() {
  // Sets the enabled state of the current field directly, in addition to the constructor's
  // DisableControl, before the base applies the combo choice.
  m_current->setEnabled(m_fileKey.GetType() != kCipherNone);
  CMasterPasswordDlg::OnInitDialog();
}

bool CChangePasswordDlg::ValidateMore(int) {
  // Files without a master password skip the current-password check and go straight to the
  // repetition check.
  if (m_fileKey.GetType() != kCipherNone) {
    // The check runs on a copy of the key object: a failed check drops the
    // cipher of the object it runs on.
    CCryptObject probe;
    probe.CopyKeyFrom(m_fileKey);
    if (!probe.VerifyPassword(m_current->Secret())) {
      MessageBox(this, kIdCurrentPasswordWrong, QMessageBox::Ok, QMessageBox::Warning);
      m_current->Edit()->setFocus(Qt::OtherFocusReason);
      m_current->Edit()->selectAll();
      return false;
    }
  }
  return CheckRepetition();
}

void CChangePasswordDlg::done(int result) {
  m_current->Wipe();
  CMasterPasswordDlg::done(result);
}

// --- the command ---------------------------------------------------------------

bool RunChangeMasterPassword(QWidget* parent, CMainDoc& doc) {
  // A read-only file gets no dialog and no message.
  if (doc.IsReadOnly()) return false;
  std::u16string message;
  if (doc.IsMobileCopy()) {
    // The document knows the text of this refusal.
    doc.ChangeMasterPassword(CMasterKey(), &message);
    MessageBox(parent, std::u16string_view(message), QMessageBox::Ok, QMessageBox::Information);
    return false;
  }
  CMasterKey key;
  {
    // The dialog lives in its own block, so it and its fields are gone before the document starts
    // re-encrypting; only the assigned key leaves the block.
    CChangePasswordDlg dialog(doc.GetKeyObject(), parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    key = dialog.GetMasterKey();
  }
  const bool changed = doc.ChangeMasterPassword(key, &message);
  // The local key is cleared right after use, whether or not the change succeeded.
  key.Clear();
  if (!changed)
    MessageBox(parent, std::u16string_view(message), QMessageBox::Ok, QMessageBox::Warning);
  return true;
}

}  // namespace quillock
