/*
 * Edits one CTAN in place. The constructor copies its index, TAN, BEN, amount, note and usage time
 * into the fields, and accept writes all of them back before closing; Cancel leaves the TAN
 * untouched. The four secret line edits are filled with SetLineEditSecret, read back with
 * TakeLineEditText, and wiped in the destructor. The "used" check box decides whether date, time,
 * amount and note can be edited, and whether accept stores a usage time or 0.
 */
#include "shell/tools/edit_tan_dlg.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "model/tan_list.h"
#include "shell/binding/dx_data.h"
#include "shell/common/buddy_label.h"
#include "shell/common/qt_text.h"
#include "shell/tools/secret_text.h"

namespace quillock {

namespace {
constexpr uint32_t kIdTitle = 21188;   // "Edit Transaction Number"
constexpr uint32_t kIdIndex = 21189;   // "&Index:"
constexpr uint32_t kIdTan = 21190;     // "&Transaction number (TAN):"
constexpr uint32_t kIdBen = 21191;     // "&Confirmation Number (BEN):"
constexpr uint32_t kIdUsed = 21192;    // "TAN is used"
constexpr uint32_t kIdDate = 21193;    // "&Usage date:"
constexpr uint32_t kIdAmount = 21194;  // "&Amount:"
constexpr uint32_t kIdNote = 21195;    // "&Note:"
}  // namespace

CEditTANDlg::CEditTANDlg(CTAN& tan, QWidget* parent)
    : QDialog(parent),
      m_target(tan),
      m_index(new QLineEdit(this)),
      m_tan(new QLineEdit(this)),
      m_ben(new QLineEdit(this)),
      m_used(new QCheckBox(LoadQString(kIdUsed), this)),
      m_date(new QDateEdit(this)),
      m_time(new QTimeEdit(this)),
      m_amount(new QLineEdit(this)),
      m_note(new QPlainTextEdit(this)) {
  setWindowTitle(LoadQString(kIdTitle));
  setObjectName(QStringLiteral("Dlg147"));
  SetLineEditSecret(m_index, tan.GetIndex());
  SetLineEditSecret(m_tan, tan.GetTAN());
  SetLineEditSecret(m_ben, tan.GetBEN());
  SetLineEditSecret(m_amount, tan.GetAmount());
  m_note->setPlainText(ToQString(tan.GetNote().view()));
  // Four text lines plus 10 pixels for frame and margins; for example, a line spacing of 16 gives
  // a height of 74.
  m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 4 + 10);
  m_date->setCalendarPopup(true);
  // The date uses the locale's short format. The time shows seconds, which is the precision accept
  // compares at.
  m_date->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
  m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  const bool used = !tan.IsFree();
  m_used->setChecked(used);
  // A free TAN starts the pickers at the current local time, so ticking the box needs no
  // adjustment. A used TAN shows its stored time, converted from UTC to local time.
  const QDateTime usage =
      used ? FileTimeToUtc(tan.GetUsageTime()).toLocalTime() : QDateTime::currentDateTime();
  m_date->setDate(usage.date());
  m_time->setTime(usage.time());

  auto* form = new QFormLayout;
  form->addRow(BuddyLabel(kIdIndex, m_index, this), m_index);
  form->addRow(BuddyLabel(kIdTan, m_tan, this), m_tan);
  form->addRow(BuddyLabel(kIdBen, m_ben, this), m_ben);
  form->addRow(QString(), m_used);
  auto* when = new QHBoxLayout;
  when->addWidget(m_date);
  when->addWidget(m_time);
  form->addRow(BuddyLabel(kIdDate, m_date, this), when);
  form->addRow(BuddyLabel(kIdAmount, m_amount, this), m_amount);
  form->addRow(BuddyLabel(kIdNote, m_note, this), m_note);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  connect(m_used, &QCheckBox::toggled, this, &CEditTANDlg::UsedToggled);
  // Called by hand because setChecked ran before the connection existed, so the enabled states
  // have to be set here once.
  UsedToggled(used);
  // Width is fixed at 420; the height comes from the layout.
  resize(420, sizeHint().height());
}

CEditTANDlg::~CEditTANDlg() {
  // Wipes the four secret fields on every way out, whether the dialog was accepted or cancelled.
  for (QLineEdit* field : {m_index, m_tan, m_ben, m_amount}) WipeLineEdit(field);
}

void CEditTANDlg::UsedToggled(bool used) {
  // A TAN that had no usage time is used from now on.
  if (used && m_target.IsFree()) {
    const QDateTime now = QDateTime::currentDateTime();
    m_date->setDate(now.date());
    m_time->setTime(now.time());
  }
  // Unticking only disables these fields. Their contents stay and accept still writes amount and
  // note back, but the usage time becomes 0.
  for (QWidget* widget : std::initializer_list<QWidget*>{m_date, m_time, m_amount, m_note})
    widget->setEnabled(used);
}

void CEditTANDlg::accept() {
  // The secret fields are read back with TakeLineEditText, the counterpart of the
  // SetLineEditSecret calls in the constructor.
  m_target.SetIndex(TakeLineEditText(m_index).view());
  m_target.SetTAN(TakeLineEditText(m_tan).view());
  m_target.SetBEN(TakeLineEditText(m_ben).view());
  m_target.SetAmount(TakeLineEditText(m_amount).view());
  m_target.SetNote(FromQString(m_note->toPlainText()));
  // Stays 0 when the box is unticked.
  FileTime usage = 0;
  if (m_used->isChecked()) {
    const QDateTime chosen(m_date->date(), m_time->time());
    const FileTime before = m_target.GetUsageTime();
    // Unchanged pickers keep the stored time to the last tick.
    const QDateTime shown = FileTimeToUtc(before).toLocalTime();
    // For example, a stored 14:03:27.5 shows as 14:03:27; left alone, it keeps its half second.
    // Changing the minute stores 14:04:27.000 converted to UTC. A stored time of 0 always takes
    // the picked value.
    const bool unchanged = before != 0 && shown.date() == chosen.date() &&
                           shown.time().toString(QStringLiteral("HHmmss")) ==
                               chosen.time().toString(QStringLiteral("HHmmss"));
    usage = unchanged ? before : UtcToFileTime(chosen.toUTC());
  }
  m_target.SetUsageTime(usage);
  // Closes only after every field has been written to the target.
  QDialog::accept();
}

}  // namespace quillock
