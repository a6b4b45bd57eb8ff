/*
 * Implements the password generator dialog and the dot picture used in manual mode. The check
 * boxes, own characters and length are read back by Settings; UpdateCharacterSet passes that
 * result to the CPasswordGenerator whenever any of them changes. UpdateStates then enables
 * controls according to the mode, whether the generator can produce anything, and whether a
 * password exists. Automatic mode replaces the password field with Generate's result, manual mode
 * appends one character per pad click, and the strength meter follows every text change. done
 * copies the field into m_result only on OK and always wipes the field.
 */
#include "shell/tools/generator_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "framework/settings.h"
#include "shell/app/settings.h"
#include "shell/common/buddy_label.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/password_widgets.h"
#include "shell/entryview/action_host.h"
#include "shell/tools/secret_text.h"
#include "tools/generator_settings.h"

namespace quillock {

namespace {
constexpr uint32_t kIdTitle = 21110;  // "Password Generator"
// kIdClasses and kClassFlags are parallel: index i labels check box i and gives its CPWGenData
// flag. Index 4 is own characters, whose edit sits beside that box.
constexpr uint32_t kIdClasses[5] = {21111, 21112, 21113, 21114, 21115};
constexpr uint32_t kClassFlags[5] = {CPWGenData::kLower, CPWGenData::kUpper, CPWGenData::kDigits,
                                     CPWGenData::kPunctuation, CPWGenData::kOwnCharacters};
constexpr uint32_t kIdLength = 21116;         // "Length:"
constexpr uint32_t kIdAutomatic = 21117;      // "Automatic"
constexpr uint32_t kIdManual = 21118;         // "Manual"
constexpr uint32_t kIdManualText = 21119;     // "Each click on a different position ..."
constexpr uint32_t kIdClear = 21120;          // "&Clear"
constexpr uint32_t kIdPassword = 21121;       // "Generated Password:"
constexpr uint32_t kIdSecurityLevel = 21122;  // "&Security level of passwort:"
constexpr uint32_t kIdStore = 21123;          // "Store settings with current data object"
constexpr uint32_t kIdCharacters = 21124;     // "Characters"
constexpr uint32_t kIdGenerate = 20763;       // "&Generate"
constexpr uint32_t kIdTips = 20720;           // "Tips"
}  // namespace

// --- the picture of the manual mode ---------------------------------------------------

CRandomPad::CRandomPad(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::CrossCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMinimumHeight(56);
}

void CRandomPad::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool enabled = isEnabled();
  painter.fillRect(rect(), enabled ? QColor(245, 248, 255) : palette().color(QPalette::Window));
  // A scatter of dots in a fixed pattern: somewhere to aim at.
  painter.setPen(Qt::NoPen);
  // A fixed start value mixed with each index means the dots land in the same places on every
  // paint for a given size; nothing here is random.
  uint32_t seed = 2166136261u;
  for (int i = 0; i < 90; ++i) {
    seed = (seed ^ static_cast<uint32_t>(i)) * 16777619u;
    // x uses the low bits and y the bits from 12 upward, each taken modulo the size. The max(1, …)
    // prevents a modulo by zero when the widget has no width or height.
    const int x = static_cast<int>(seed % static_cast<uint32_t>(std::max(1, width())));
    const int y = static_cast<int>((seed >> 12) % static_cast<uint32_t>(std::max(1, height())));
    // The top byte gives a radius from 2 to 6.
    const int size = 2 + static_cast<int>((seed >> 24) % 5);
    // Hue is seed modulo 360; a disabled pad draws every dot grey.
    painter.setBrush(enabled ? QColor::fromHsv(static_cast<int>(seed % 360), 90, 220)
                             : QColor(210, 210, 210));
    painter.drawEllipse(QPoint(x, y), size, size);
  }
  painter.setPen(palette().color(QPalette::Mid));
  painter.setBrush(Qt::NoBrush);
  // The -1 adjustment keeps the right and bottom border lines inside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CRandomPad::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked(event->position().toPoint());
}

void CRandomPad::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second of two quick clicks arrives as a double click, so reporting it as well gives two
  // characters instead of one.
  if (event->button() == Qt::LeftButton) emit clicked(event->position().toPoint());
}

// --- the dialog ---------------------------------------------------------------------

CPWGeneratorDlg::CPWGeneratorDlg(const CPWGenData& settings, bool forObject, QWidget* parent)
    : QDialog(parent),
      m_ownCharacters(new QLineEdit(this)),
      m_length(new QSpinBox(this)),
      m_automatic(new QRadioButton(LoadQString(kIdAutomatic), this)),
      m_manual(new QRadioButton(LoadQString(kIdManual), this)),
      m_generate(new QPushButton(LoadQString(kIdGenerate), this)),
      m_clear(new QPushButton(LoadQString(kIdClear), this)),
      m_pad(new CRandomPad(this)),
      m_password(new QLineEdit(this)),
      m_meter(new CPasswordQualityCtrl(this)),
      m_store(new QCheckBox(LoadQString(kIdStore), this)) {
  setWindowTitle(LoadQString(kIdTitle));
  setObjectName(QStringLiteral("PWGeneratorDlg"));
  auto* layout = new QVBoxLayout(this);

  auto* classes = new QGroupBox(LoadQString(kIdCharacters), this);
  auto* classGrid = new QGridLayout(classes);
  for (int i = 0; i < 5; ++i) {
    m_classes[i] = new QCheckBox(LoadQString(kIdClasses[i]), classes);
    // A box starts ticked when its flag is set in the incoming settings.
    m_classes[i]->setChecked((settings.m_flags & kClassFlags[i]) != 0);
    classGrid->addWidget(m_classes[i], i, 0);
    connect(m_classes[i], &QCheckBox::toggled, this, &CPWGeneratorDlg::UpdateCharacterSet);
  }
  m_ownCharacters->setText(ToQString(settings.m_ownCharacters));
  // The own-characters edit sits in column 1 of row 4, beside the last check box. Column 1
  // stretches, so the edit takes the spare width.
  classGrid->addWidget(m_ownCharacters, 4, 1);
  classGrid->setColumnStretch(1, 1);
  connect(m_ownCharacters, &QLineEdit::textChanged, this, &CPWGeneratorDlg::UpdateCharacterSet);
  layout->addWidget(classes);

  auto* modes = new QButtonGroup(this);
  modes->addButton(m_automatic);
  modes->addButton(m_manual);
  // Starts in automatic mode. Only m_automatic's toggled is connected, because it fires in both
  // directions when the group switches.
  m_automatic->setChecked(true);
  auto* automaticRow = new QHBoxLayout;
  automaticRow->addWidget(m_automatic);
  automaticRow->addStretch(1);
  QLabel* lengthLabel = BuddyLabel(kIdLength, m_length, this);
  // The spin box enforces CPWGenData's length limits, so Settings never reports a length outside
  // them.
  m_length->setRange(static_cast<int>(CPWGenData::kMinLength),
                     static_cast<int>(CPWGenData::kMaxLength));
  m_length->setValue(static_cast<int>(settings.m_length));
  automaticRow->addWidget(lengthLabel);
  automaticRow->addWidget(m_length);
  automaticRow->addWidget(m_generate);
  layout->addLayout(automaticRow);
  layout->addWidget(m_manual);
  auto* manualText = new QLabel(LoadQString(kIdManualText), this);
  manualText->setWordWrap(true);
  layout->addWidget(manualText);
  layout->addWidget(m_pad);
  connect(m_automatic, &QRadioButton::toggled, this, &CPWGeneratorDlg::UpdateStates);
  connect(m_generate, &QPushButton::clicked, this, &CPWGeneratorDlg::Generate);
  connect(m_pad, &CRandomPad::clicked, this, &CPWGeneratorDlg::AddForClick);

  layout->addWidget(BuddyLabel(kIdPassword, m_password, this));
  auto* passwordRow = new QHBoxLayout;
  QFont mono(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::TypeWriter);
  m_password->setFont(mono);
  passwordRow->addWidget(m_password, 1);
  passwordRow->addWidget(m_clear);
  layout->addLayout(passwordRow);
  // Clearing wipes the field. The resulting textChanged updates the meter and disables OK.
  connect(m_clear, &QPushButton::clicked, this, [this] { WipeLineEdit(m_password); });
  connect(m_password, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The meter receives the field's UTF-16 units directly. UpdateStates follows because OK and
    // the default button depend on whether the field is empty.
    m_meter->SetPassword(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
    UpdateStates();
  });

  layout->addWidget(BuddyLabel(kIdSecurityLevel, m_meter, this));
  auto* meterRow = new QHBoxLayout;
  meterRow->addWidget(m_meter, 1);
  // MakeLink's result is used as a QLabel to reach its linkActivated signal.
  auto* tips = static_cast<QLabel*>(MakeLink(LoadQString(kIdTips), this));
  connect(tips, &QLabel::linkActivated, m_meter, [this] { m_meter->ShowTips(); });
  meterRow->addWidget(tips);
  layout->addLayout(meterRow);

  // The box is ticked only when opened for an object and the settings ask for it. Without an
  // object it stays disabled, and Settings then reports false.
  m_store->setChecked(forObject && settings.m_storeWithObject);
  m_store->setEnabled(forObject);
  layout->addWidget(m_store);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  m_ok = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // Runs only once every widget and m_ok exist, because UpdateStates touches them all. The earlier
  // setChecked and setText calls come before their connections, so they trigger nothing.
  UpdateCharacterSet();
  resize(460, sizeHint().height());
}

CPWGeneratorDlg::~CPWGeneratorDlg() {
  WipeLineEdit(m_password);
}

CPWGenData CPWGeneratorDlg::Settings() const {
  CPWGenData settings;
  // Flags start empty and gain one bit per ticked box; for example, lower-case and digits give
  // kLower | kDigits.
  settings.m_flags = 0;
  for (int i = 0; i < 5; ++i) {
    if (m_classes[i]->isChecked()) settings.m_flags |= kClassFlags[i];
  }
  settings.m_ownCharacters = FromQString(m_ownCharacters->text());
  settings.m_length = static_cast<uint32_t>(m_length->value());
  // A disabled box counts as unticked, whatever its checked state.
  settings.m_storeWithObject = m_store->isEnabled() && m_store->isChecked();
  return settings;
}

void CPWGeneratorDlg::UpdateCharacterSet() {
  m_generator.SetSettings(Settings());
  UpdateStates();
}

void CPWGeneratorDlg::UpdateStates() {
  const bool automatic = m_automatic->isChecked();
  const bool canGenerate = m_generator.CanGenerate();
  m_length->setEnabled(automatic);
  m_generate->setEnabled(automatic && canGenerate);
  // The pad accepts clicks only in manual mode, and only when the generator can produce
  // characters.
  m_pad->setEnabled(!automatic && canGenerate);
  // The own-characters text can be edited only while its class box is ticked.
  m_ownCharacters->setEnabled(m_classes[4]->isChecked());
  const bool hasPassword = !m_password->text().isEmpty();
  m_ok->setEnabled(hasPassword);
  // Enter generates until there is a password, then it is OK.
  if (automatic && !hasPassword) {
    m_generate->setDefault(true);
  } else {
    m_ok->setDefault(true);
  }
}

void CPWGeneratorDlg::Generate() {
  // Ignored while the current settings allow no password.
  if (!m_generator.CanGenerate()) return;
  ShowPassword(m_generator.Generate(static_cast<uint32_t>(m_length->value())));
}

void CPWGeneratorDlg::AddForClick(QPoint position) {
  SecureString character;
  // The generator turns the click position into a character; when it returns false nothing is
  // added. Moving to the end first appends the character instead of inserting it at the user's
  // cursor.
  if (!m_generator.AppendForClick(character, position.x(), position.y())) return;
  m_password->end(false);
  // The character's elements are read as QChars, one per element.
  m_password->insert(QString(reinterpret_cast<const QChar*>(character.data()),
                             static_cast<qsizetype>(character.size())));
}

void CPWGeneratorDlg::ShowPassword(const SecureString& password) {
  // The old password is wiped before the new one is set.
  WipeLineEdit(m_password);
  SetLineEditSecret(m_password, password);
}

void CPWGeneratorDlg::done(int result) {
  // done is the single exit for OK, Cancel and closing the window, so the field is wiped on every
  // path; only an accepted password is copied to m_result.
  if (result == QDialog::Accepted) m_result = ToSecureString(m_password->text());
  WipeLineEdit(m_password);
  QDialog::done(result);
}

bool RunGeneratorFromMenu(QWidget* parent) {
  // forObject is false, so the store box is disabled and the saved settings always have
  // m_storeWithObject false.
  CPWGeneratorDlg dialog(LoadGeneratorSettings(settings::Store()), false, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Only after OK: the password goes to the clipboard, then the settings are saved. Cancel saves
  // nothing.
  CActionHost(parent).CopyToClipboard(dialog.Password());
  StoreGeneratorSettings(settings::Store(), dialog.Settings());
  return true;
}

}  // namespace quillock
