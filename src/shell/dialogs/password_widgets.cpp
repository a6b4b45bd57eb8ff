/*
 * Provides the shared password widgets: a process-wide key logger protection switch with its
 * toggle button, a wipeable line-edit wrapper tinted by that switch, a three-part strength meter
 * that owns a lazily created tips window, and the link label used for Tips and Info. The switch's
 * changed signal keeps every button and field in step. The meter passes its current
 * CPasswordQuality to the tips window when the window is shown, and again whenever the password
 * changes while it is visible.
 */
#include "shell/dialogs/password_widgets.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/common/qt_text.h"
#include "shell/common/screen_place.h"
#include "shell/common/theme_icons.h"
#include "shell/dialogs/dialog_hooks.h"
#include "shell/dialogs/key_noise.h"

namespace quillock {

namespace {
constexpr uint32_t kIdProtectionOn = 20233;
constexpr uint32_t kIdProtectionOff = 20234;
constexpr uint32_t kIdBad = 20236;
constexpr uint32_t kIdGood = 20237;
constexpr uint32_t kIdVeryGood = 20238;
constexpr uint32_t kIdKeyboardTip = 20755;  // "Open virtual keyboard"
constexpr uint32_t kIdTipsTitle = 20756;    // "Password Tips"
// Bullets are indented 180 twips (1/8 inch).
constexpr double kBulletIndentInches = 180.0 / 1440.0;
}  // namespace

// --- key logger protection ---------------------------------------------------------

CKeyProtection& CKeyProtection::Instance() {
  // A function-local static, created on first use and shared by every button and field.
  static CKeyProtection instance;
  return instance;
}

void CKeyProtection::SetOn(bool on) {
  // Emits only on a real change, so setting the same state twice repaints nothing.
  if (on == m_on) return;
  m_on = on;
  emit changed(on);
}

CKeyProtectionButton::CKeyProtectionButton(QWidget* parent) : QPushButton(parent) {
  setFlat(true);
  setCheckable(true);
  setChecked(CKeyProtection::Instance().IsOn());
  UpdateText();
  // A click flips the shared switch; the changed handler below then sets the checked state and the
  // text from it, which keeps every such button in step.
  connect(this, &QPushButton::clicked, this, [] { CKeyProtection::Instance().Toggle(); });
  connect(&CKeyProtection::Instance(), &CKeyProtection::changed, this, [this](bool on) {
    setChecked(on);
    UpdateText();
  });
}

void CKeyProtectionButton::UpdateText() {
  setText(LoadQString(CKeyProtection::Instance().IsOn() ? kIdProtectionOn : kIdProtectionOff));
}

// --- protected fields -------------------------------------------------------------

CProtectedEdit::CProtectedEdit(QWidget* parent, bool masked)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_keyboard(new QToolButton(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_edit, 1);
  layout->addWidget(m_keyboard);
  m_keyboard->setFixedWidth(24);
  m_keyboard->setIcon(ThemeIcon("input-keyboard"));
  m_keyboard->setToolTip(LoadQString(kIdKeyboardTip));
  m_keyboard->setFocusPolicy(Qt::NoFocus);
  // The keyboard button is usable only where a virtual keyboard is available, and it never takes
  // focus, so Tab moves between the edits.
  m_keyboard->setEnabled(HasVirtualKeyboard());
  connect(m_keyboard, &QToolButton::clicked, this, [this] { OpenVirtualKeyboard(m_edit); });
  if (masked) m_edit->setEchoMode(QLineEdit::Password);
  // setFocus on the wrapper lands in the inner edit.
  setFocusProxy(m_edit);
  connect(m_edit, &QLineEdit::textChanged, this, &CProtectedEdit::textChanged);
  connect(&CKeyProtection::Instance(), &CKeyProtection::changed, this,
          &CProtectedEdit::UpdateColor);
  UpdateColor();
  m_noise = new CKeyNoiseField(m_edit);
}

CProtectedEdit::~CProtectedEdit() {
  Wipe();
}

// Builds the SecureString from a view over the edit's UTF-16 code units, size() of them.
SecureString CProtectedEdit::Secret() const {
  const QString text = m_edit->text();
  return SecureString(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<size_t>(text.size())));
}

void CProtectedEdit::Wipe() {
  // An empty field has nothing to overwrite, so nothing is done.
  if (m_edit->text().isEmpty()) return;
  // Overwrite before clearing so that the last buffer the field used holds no
  // characters of the secret; clearing also drops the undo history.
  m_edit->setText(QString(m_edit->text().size(), QChar(u' ')));
  m_edit->clear();
}

void CProtectedEdit::UpdateColor() {
  QPalette palette = m_edit->palette();
  palette.setColor(QPalette::Base,
                   CKeyProtection::Instance().IsOn() ? ProtectedColor() : UnprotectedColor());
  // The text stays black on either background colour.
  palette.setColor(QPalette::Text, Qt::black);
  m_edit->setPalette(palette);
  m_edit->update();
}

// --- strength meter -----------------------------------------------------------------

CPasswordQualityCtrl::CPasswordQualityCtrl(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The tips window belongs to the dialog window and goes with it.
CPasswordQualityCtrl::~CPasswordQualityCtrl() = default;

// The meter repaints at once. An open tips window is refreshed now; a hidden one is updated when
// ShowTips next runs.
void CPasswordQualityCtrl::SetPassword(std::u16string_view text) {
  m_quality.SetText(text);
  update();
  if (m_tips && m_tips->isVisible()) m_tips->SetQuality(m_quality);
}

CPWTipsDlg* CPasswordQualityCtrl::ShowTips() {
  // Created on first request, with the dialog window as parent, then reused for every later
  // request.
  if (!m_tips) m_tips = new CPWTipsDlg(window());
  m_tips->SetQuality(m_quality);
  m_tips->PlaceBeside(this);
  m_tips->show();
  m_tips->raise();
  return m_tips;
}

QSize CPasswordQualityCtrl::sizeHint() const {
  return {240, fontMetrics().height() + 10};
}

QSize CPasswordQualityCtrl::minimumSizeHint() const {
  return {120, fontMetrics().height() + 10};
}

void CPasswordQualityCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = width();
  const int h = height();
  // Each of the three parts is filled with its colour only when PartLit says so for the current
  // quality; unlit parts are white with grey captions.
  const int quality = m_quality.GetQuality();
  const QColor colours[3] = {QColor(255, 235, 235), QColor(255, 255, 230), QColor(235, 255, 235)};
  const uint32_t captions[3] = {kIdBad, kIdGood, kIdVeryGood};
  painter.setPen(QPen(Qt::black, 1));
  for (int part = 0; part < 3; ++part) {
    const int left = CPasswordQuality::PartLeft(part, w);
    const int right = CPasswordQuality::PartRight(part, w);
    const QRect rect(left, 0, right - left, h);
    const bool lit = CPasswordQuality::PartLit(part, quality);
    painter.fillRect(rect, lit ? colours[part] : QColor(Qt::white));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(lit ? QColor(Qt::black) : QColor(192, 192, 192));
    painter.drawText(rect, Qt::AlignCenter, LoadQString(captions[part]));
  }
  // The marker: a small triangle at the top edge and one at the bottom edge.
  const int x = CPasswordQuality::MarkerX(quality, w) + 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  // Each triangle is 6 pixels wide with its point 4 pixels in: the top one points down and the
  // bottom one points up.
  const QPolygon top({QPoint(x - 3, 0), QPoint(x + 3, 0), QPoint(x, 4)});
  const QPolygon bottom({QPoint(x - 3, h - 1), QPoint(x + 3, h - 1), QPoint(x, h - 5)});
  painter.drawPolygon(top);
  painter.drawPolygon(bottom);
}

// --- tips window --------------------------------------------------------------------

CPWTipsDlg::CPWTipsDlg(QWidget* parent) : QDialog(parent), m_text(new QTextEdit(this)) {
  setWindowTitle(LoadQString(kIdTipsTitle));
  setModal(false);
  m_text->setReadOnly(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_text);
  resize(360, 260);
}

void CPWTipsDlg::SetQuality(const CPasswordQuality& quality) {
  m_text->clear();
  QTextCursor cursor(m_text->document());
  // Falls back to 96 DPI when the widget reports none.
  const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  bool first = true;
  for (const PasswordTipLine& line : quality.GetTips()) {
    QTextBlockFormat block;
    QTextCharFormat chars;
    chars.setFontWeight(line.bold ? QFont::Bold : QFont::Normal);
    // The first line uses the document's existing block; each later line opens a new block, so
    // lines never merge.
    if (!first) cursor.insertBlock(block, chars);
    first = false;
    cursor.setBlockFormat(block);
    // A bullet line becomes a disc list item whose left margin comes from kBulletIndentInches.
    if (line.bullet) {
      QTextListFormat list;
      list.setStyle(QTextListFormat::ListDisc);
      list.setIndent(0);
      QTextBlockFormat indented;
      indented.setIndent(0);
      indented.setLeftMargin(kBulletIndentInches * dpi);
      cursor.setBlockFormat(indented);
      cursor.createList(list);
    }
    cursor.setCharFormat(chars);
    cursor.insertText(ToQString(line.text), chars);
  }
}

QString CPWTipsDlg::PlainText() const {
  return m_text->toPlainText();
}

void CPWTipsDlg::PlaceBeside(const QWidget* meter) {
  // The window's top-left corner goes at the meter's top-right corner in global coordinates.
  const QPoint topRight = meter->mapToGlobal(QPoint(meter->width(), 0));
  // On the screen of the meter's last pixel.
  move(KeptOnScreen(QRect(topRight, size()), topRight - QPoint(1, 0)).topLeft());
}

QWidget* MakeLink(const QString& text, QWidget* parent) {
  // The text is escaped so it shows literally; the href only serves as a target that fires
  // linkActivated.
  auto* link = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  link->setCursor(Qt::PointingHandCursor);
  return link;
}

}  // namespace quillock
