/*
 * Implements the on-screen keyboard. CLineEditTarget turns key actions into edits of one
 * QLineEdit, and CKeyboardCtl paints the key picture from the slot tables and reports which slot
 * was clicked. CKeyboardDlg ties both to a CVirtualKeyboard, which holds the target set in
 * SetField. A click emits slotPressed, the dialog hands the slot to CVirtualKeyboard::Press, and a
 * Tab outcome either moves the keyboard to the next protected field or closes it. One dialog at a
 * time is tracked in g_keyboard, and Open reuses it; while the dialog is shown it filters every
 * key event of the application.
 */
#include "shell/tools/keyboard_dlg.h"

#include <botan/system_rng.h>

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/settings.h"
#include "platform/keymap.h"
#include "shell/app/app_desktop.h"
#include "shell/app/settings.h"
#include "shell/app/the_app.h"
#include "shell/common/qt_text.h"
#include "shell/common/theme_icons.h"
#include "shell/dialogs/dialog_hooks.h"
#include "shell/dialogs/password_widgets.h"
#include "tools/keyboard_keys.h"
#include "tools/password_generator.h"

namespace quillock {

namespace {

constexpr uint32_t kIdTitle = 21106;   // "Virtual Keyboard"
constexpr uint32_t kIdHowTo = 21107;   // "How to use the virtual keyboard"
constexpr uint32_t kIdLayout = 21108;  // "Layout:"
constexpr uint32_t kIdAltGr = 21109;   // "AltGr"
constexpr uint32_t kIdClose = 20737;   // "&Close"
constexpr int kHelpTopic = 111;
// Settings section and key of the chosen layout id; ChooseLayout writes it, and the constructor
// reads it back with the system layout as the default.
constexpr char16_t kSettings[] = u"Settings";
constexpr char16_t kLayoutKey[] = u"OSKLayout";
// Each unit of the picture is drawn this many pixels wide.
constexpr int kScale = 2;
// Delay before Open places the keyboard a second time, once the frame has been added.
constexpr int kFramePlacementMs = 150;

// QPointer turns null once the dialog is deleted (WA_DeleteOnClose), so Open and Current treat a
// closed keyboard as gone.
QPointer<CKeyboardDlg> g_keyboard;

// The keyboard map of the application's desktop (none without one).
std::unique_ptr<platform::Keymap> SystemKeymap() {
  // Null when there is no application instance or no desktop; LoadLayout then passes a null keymap
  // to Load.
  const CTheApp* app = CTheApp::Instance();
  return app && app->HasDesktop() ? app->Desktop().ReadKeymap() : nullptr;
}

// True only for a QLineEdit whose direct parent is a CProtectedEdit; Tab uses this to decide
// whether the keyboard follows the focus or closes.
bool IsProtectedField(QWidget* widget) {
  auto* edit = qobject_cast<QLineEdit*>(widget);
  return edit && qobject_cast<CProtectedEdit*>(edit->parentWidget());
}

// The four latching keys; paintEvent draws them in the pressed colour while their state is on.
bool IsToggle(int content) {
  return content == kKeyShift || content == kKeyCapsLock || content == kKeyAltGr ||
         content == kKeyAccented;
}

// Anything that is not Shift, CapsLock or AltGr maps to kAccented, so call it only when IsToggle
// holds; paintEvent guards the call with IsToggle through short-circuit evaluation.
CVirtualKeyboard::State ToggleState(int content) {
  switch (content) {
    case kKeyShift:
      return CVirtualKeyboard::kShift;
    case kKeyCapsLock:
      return CVirtualKeyboard::kCapsLock;
    case kKeyAltGr:
      return CVirtualKeyboard::kAltGr;
    default:
      return CVirtualKeyboard::kAccented;
  }
}

}  // namespace

// --- the field ------------------------------------------------------------------------

bool CLineEditTarget::IsEnabled() const {
  // A field that is gone (the QPointer is null), disabled or read-only takes no input; Insert and
  // DeleteBackward check this, while MoveCaret only checks for null.
  return m_edit && m_edit->isEnabled() && !m_edit->isReadOnly();
}

void CLineEditTarget::Insert(char16_t character) {
  if (IsEnabled()) m_edit->insert(QString(QChar(character)));
}

void CLineEditTarget::DeleteBackward() {
  if (IsEnabled()) m_edit->backspace();
}

void CLineEditTarget::MoveCaret(bool right) {
  if (!m_edit) return;
  // With a selection, the caret goes to the selection's end (right) or start (left) instead of
  // moving one character; for example, "abcdef" with "cd" selected gives start 2 and end 4, so
  // Right puts the caret at 4.
  if (m_edit->hasSelectedText()) {
    const int start = m_edit->selectionStart();
    const int end = start + static_cast<int>(m_edit->selectedText().size());
    m_edit->setCursorPosition(right ? end : start);
    return;
  }
  if (right) {
    // false: move without extending a selection.
    m_edit->cursorForward(false);
  } else {
    m_edit->cursorBackward(false);
  }
}

void CLineEditTarget::Enter() {
  if (!m_edit) return;
  auto* dialog = qobject_cast<QDialog*>(m_edit->window());
  if (!dialog) return;
  // Clicks the first default button that is also visible and enabled; only when none qualifies is
  // the dialog accepted directly. A field whose window is not a QDialog gets nothing.
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (button->isDefault() && button->isVisible() && button->isEnabled()) {
      button->click();
      return;
    }
  }
  dialog->accept();
}

// --- the picture ------------------------------------------------------------------------

CKeyboardCtl::CKeyboardCtl(CVirtualKeyboard& keyboard, QWidget* parent)
    : QWidget(parent), m_keyboard(keyboard), m_scale(kScale) {
  // 4 + a random number from 0 to 20 in each direction.
  m_offset = QPoint(4 + static_cast<int>(UniformIndex(Botan::system_rng(), 21)),
                    4 + static_cast<int>(UniformIndex(Botan::system_rng(), 21)));
  // Mouse tracking makes mouseMoveEvent fire with no button held, so moving over the picture hands
  // focus back to the field.
  setMouseTracking(true);
  // The control never takes focus away from the field it types into.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  QFont font(QStringLiteral("Arial"));
  // Font size scales with the picture: 9 units at scale 2 gives 18 px.
  font.setPixelSize(9 * m_scale);
  setFont(font);
}

QSize CKeyboardCtl::sizeHint() const {
  // The picture plus the offset margin on both sides, scaled; with offset (10, 7) the width is
  // (kKeyboardWidth + 20) × 2 pixels.
  return QSize(kKeyboardWidth + 2 * m_offset.x(), kKeyboardHeight + 2 * m_offset.y()) * m_scale;
}

int CKeyboardCtl::SlotAtPosition(QPoint position) const {
  // Pixels become units by integer division, and then the offset is subtracted; with scale 2 and
  // offset (10, 10), position (25, 31) gives units (12, 15) and then (2, 5).
  const QPoint unit = QPoint(position.x() / m_scale, position.y() / m_scale) - m_offset;
  // Negative pixels are rejected first because division rounds toward zero: x = -1 would give unit
  // 0, the same as x = 0 or 1.
  if (position.x() < 0 || position.y() < 0) return -1;
  return SlotAt(unit.x(), unit.y());
}

QPoint CKeyboardCtl::SlotCenter(int slot) const {
  const std::optional<KeyRect> rect = SlotRect(slot);
  // A slot without a rectangle yields the point (0, 0).
  if (!rect) return {};
  // Midpoint in units, shifted by the offset, then scaled; left 10 and right 20 give 15, plus an
  // offset of 4 is 19, times 2 is 38 px.
  return QPoint((rect->left + rect->right) / 2 + m_offset.x(),
                (rect->top + rect->bottom) / 2 + m_offset.y()) *
         m_scale;
}

// Labels for non-character keys; any other content gets an empty label.
QString CKeyboardCtl::SpecialLabel(int content) const {
  switch (content) {
    case kKeyBackspace:
      return QStringLiteral("\u2190");
    case kKeyTab:
      return QStringLiteral("\u21E5");
    case kKeyEnter:
      return QStringLiteral("\u21B5");
    case kKeyCapsLock:
      return QStringLiteral("\u21EA");
    case kKeyShift:
      return QStringLiteral("\u21E7");
    case kKeyAltGr:
      return LoadQString(kIdAltGr);
    case kKeyAccented:
      return QStringLiteral("\u00E0\u00E9");
    case kKeyLeft:
      return QStringLiteral("\u25C0");
    case kKeyRight:
      return QStringLiteral("\u25B6");
    default:
      return {};
  }
}

void CKeyboardCtl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The background covers only the picture, not the random offset margin around it.
  const QRect picture(m_offset * m_scale, QSize(kKeyboardWidth, kKeyboardHeight) * m_scale);
  painter.fillRect(picture, QColor(0xD8, 0xDC, 0xE4));
  const QColor face(0xFA, 0xFA, 0xFA);
  const QColor pressed(0x30, 0x40, 0x60);
  for (int slot = 0; slot < kKeyboardSlots; ++slot) {
    const std::optional<KeyRect> rect = SlotRect(slot);
    // Slots without a rectangle or without content are left as plain background.
    if (!rect) continue;
    const int content = SlotContent(slot);
    if (content == kKeyNothing) continue;
    const QRectF key((rect->left + m_offset.x()) * m_scale, (rect->top + m_offset.y()) * m_scale,
                     (rect->right - rect->left) * m_scale, (rect->bottom - rect->top) * m_scale);
    const bool on = IsToggle(content) && m_keyboard.IsOn(ToggleState(content));
    painter.setPen(QColor(0x90, 0x98, 0xA8));
    painter.setBrush(on ? pressed : face);
    // The half-pixel inset keeps the one-pixel outline inside the key rectangle.
    painter.drawRoundedRect(key.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    QString label;
    // Positive contents are characters whose label comes from the current layout for that slot,
    // and control characters below 0x20 stay blank; other contents are special keys.
    if (content > 0) {
      const char16_t c = m_keyboard.LabelOf(slot);
      if (c >= 0x20) label = QString(QChar(c));
    } else {
      label = SpecialLabel(content);
    }
    painter.setPen(on ? Qt::white : Qt::black);
    // Names of special keys shrink to fit their key.
    QFont labelFont = font();
    // Starting from the control's font, this drops 1 px at a time until the label fits the key
    // width less 2 px, never below 6 px; at 6 px a label may still overflow. A 30 px key must fit
    // within 28 px.
    while (labelFont.pixelSize() > 6 &&
           QFontMetrics(labelFont).horizontalAdvance(label) > key.width() - 2) {
      labelFont.setPixelSize(labelFont.pixelSize() - 1);
    }
    painter.setFont(labelFont);
    painter.drawText(key, Qt::AlignCenter | Qt::TextSingleLine, label);
  }
}

void CKeyboardCtl::mousePressEvent(QMouseEvent* event) {
  // Only the left button presses, and a click outside every key emits -1.
  if (event->button() == Qt::LeftButton)
    emit slotPressed(SlotAtPosition(event->position().toPoint()));
}

void CKeyboardCtl::mouseMoveEvent(QMouseEvent*) {
  emit pointerMoved();
}

// --- the dialog --------------------------------------------------------------------------

CKeyboardDlg* CKeyboardDlg::Open(QLineEdit* field) {
  // A null field opens nothing.
  if (!field) return nullptr;
  // An open keyboard is retargeted, moved and raised instead of creating a second one, and the
  // same pointer is returned.
  if (g_keyboard) {
    g_keyboard->SetField(field);
    g_keyboard->PlaceNextToField();
    g_keyboard->raise();
    return g_keyboard;
  }
  auto* keyboard = new CKeyboardDlg(field);
  g_keyboard = keyboard;
  keyboard->show();
  // This first placement uses a geometry that may still lack the window frame.
  keyboard->PlaceNextToField();
  // The window manager adds its frame after the window is shown: place the
  // keyboard again once the frame is known.
  QTimer::singleShot(kFramePlacementMs, keyboard, &CKeyboardDlg::PlaceNextToField);
  return keyboard;
}

CKeyboardDlg* CKeyboardDlg::Current() {
  return g_keyboard;
}

// The field's window is the parent, so the keyboard belongs to that dialog. m_keyboard is declared
// before m_control, so it is constructed before the control that holds a reference to it.
CKeyboardDlg::CKeyboardDlg(QLineEdit* field)
    : QDialog(field->window()),
      m_control(new CKeyboardCtl(m_keyboard, this)),
      m_layoutName(new QLabel(this)),
      m_layoutButton(new QToolButton(this)),
      m_close(new QPushButton(LoadQString(kIdClose), this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  // The field keeps the keyboard focus; the keyboard is only clicked.
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Together with WA_ShowWithoutActivating, clicks on the keyboard leave keyboard focus in the
  // field.
  setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  setWindowTitle(LoadQString(kIdTitle));
  setObjectName(QStringLiteral("KeyboardDlg"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_control, 0, Qt::AlignHCenter);
  auto* row = new QHBoxLayout;
  auto* howTo = static_cast<QLabel*>(MakeLink(LoadQString(kIdHowTo), this));
  // The link opens the help topic of the keyboard.
  connect(howTo, &QLabel::linkActivated, this, [this] { ShowHelpTopic(this, kHelpTopic); });
  row->addWidget(howTo);
  row->addStretch(1);
  row->addWidget(new QLabel(LoadQString(kIdLayout), this));
  m_layoutName->setMinimumWidth(80);
  row->addWidget(m_layoutName);
  m_layoutButton->setIcon(ThemeIcon("input-keyboard"));
  m_layoutButton->setToolTip(LoadQString(kIdLayout));
  m_layoutButton->setPopupMode(QToolButton::InstantPopup);
  m_layoutButton->setFocusPolicy(Qt::NoFocus);
  auto* menu = new QMenu(m_layoutButton);
  auto* group = new QActionGroup(menu);
  // One checkable action per offered layout in an exclusive group, with a separator after the
  // system layout entry.
  for (const OfferedLayout& offered : CKeyboardLayout::Offered()) {
    QAction* action = menu->addAction(LoadQString(offered.nameStringId));
    action->setCheckable(true);
    action->setData(offered.id);
    group->addAction(action);
    if (offered.id == CKeyboardLayout::kSystemLayout) menu->addSeparator();
  }
  // Checks are recomputed from the loaded layout's id each time the menu opens. Separators are
  // excluded, because their empty data would read as id 0.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    for (QAction* action : menu->actions())
      action->setChecked(!action->isSeparator() &&
                         action->data().toInt() == m_keyboard.Layout().Id());
  });
  connect(menu, &QMenu::triggered, this,
          [this](QAction* action) { ChooseLayout(action->data().toInt()); });
  m_layoutButton->setMenu(menu);
  row->addWidget(m_layoutButton);
  row->addWidget(m_close);
  m_close->setFocusPolicy(Qt::NoFocus);
  layout->addLayout(row);
  // The dialog takes the fixed size of its contents.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(m_close, &QPushButton::clicked, this, &QDialog::close);
  connect(m_control, &CKeyboardCtl::slotPressed, this, [this](int slot) { PressSlot(slot); });
  // Moving the pointer over the picture gives focus back to the field.
  connect(m_control, &CKeyboardCtl::pointerMoved, this, &CKeyboardDlg::FocusField);

  SetField(field);
  // LoadLayout, not ChooseLayout, so nothing is written back to the settings at start.
  LoadLayout(settings::Store().GetInt(kSettings, kLayoutKey, CKeyboardLayout::kSystemLayout));
}

CKeyboardDlg::~CKeyboardDlg() {
  // Removes the application filter if the dialog is destroyed while still blocking.
  BlockKeys(false);
}

QLineEdit* CKeyboardDlg::Field() const {
  // Null when there is no target or when the field has been destroyed.
  return m_target ? m_target->Edit() : nullptr;
}

void CKeyboardDlg::SetField(QLineEdit* field) {
  // Drops the old field's connections, so that its destruction no longer closes the keyboard.
  if (QLineEdit* old = Field()) disconnect(old, nullptr, this, nullptr);
  m_target = std::make_unique<CLineEditTarget>(field);
  m_keyboard.SetTarget(m_target.get());
  // The keyboard goes with its field.
  connect(field, &QObject::destroyed, this, &QDialog::close);
  // Focus is put on the new field.
  FocusField();
}

void CKeyboardDlg::LoadLayout(int id) {
  // Only the system layout reads the desktop keymap; every other id gets null.
  const std::unique_ptr<platform::Keymap> keymap =
      id == CKeyboardLayout::kSystemLayout ? SystemKeymap() : nullptr;
  m_keyboard.Layout().Load(id, keymap.get());
  m_keyboard.ResetPending();
  // The name is looked up from the id the layout reports after loading, not the requested id; an
  // id that is not offered leaves an empty label.
  const OfferedLayout* offered = CKeyboardLayout::FindOffered(m_keyboard.Layout().Id());
  m_layoutName->setText(offered ? LoadQString(offered->nameStringId) : QString());
  m_control->update();
}

void CKeyboardDlg::ChooseLayout(int id) {
  LoadLayout(id);
  // The requested id is stored, even if Load settled on another.
  settings::Store().WriteInt(kSettings, kLayoutKey, id);
}

void CKeyboardDlg::PressSlot(int slot, bool byPhysicalShift) {
  const CVirtualKeyboard::Outcome outcome = m_keyboard.Press(slot, byPhysicalShift);
  m_control->update();
  // Every outcome other than kDone is a Tab, and kTabBackward selects the direction.
  if (outcome != CVirtualKeyboard::Outcome::kDone)
    Tab(outcome == CVirtualKeyboard::Outcome::kTabBackward);
}

void CKeyboardDlg::Tab(bool backwards) {
  QLineEdit* field = Field();
  // With the field gone there is nothing to tab from, so the keyboard closes.
  if (!field) {
    close();
    return;
  }
  // The field takes focus first, so that the chain walk starts from it.
  field->setFocus(Qt::TabFocusReason);
  QWidget* next = field;
  do {
    next = backwards ? next->previousInFocusChain() : next->nextInFocusChain();
  } while (next && next != field &&
           !(next->window() == field->window() && next->isVisible() && next->isEnabled() &&
             (next->focusPolicy() & Qt::TabFocus)));
  if (!next || next == field) return;
  next->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  // A protected field takes the keyboard with it; any other widget closes the keyboard.
  if (IsProtectedField(next)) {
    SetField(static_cast<QLineEdit*>(next));
    PlaceNextToField();
  } else {
    close();
  }
}

void CKeyboardDlg::FocusField() {
  QLineEdit* field = Field();
  // Does nothing if the field is gone or already focused.
  if (!field || field->hasFocus()) return;
  // The field's window is activated first, because the keyboard window never takes focus.
  field->window()->activateWindow();
  field->setFocus(Qt::OtherFocusReason);
}

// Right edge at the field's right edge, top at its bottom edge; above the
// field when the keyboard would not lie wholly on a screen there.
void CKeyboardDlg::PlaceNextToField() {
  QLineEdit* field = Field();
  if (!field) return;
  // The frame size must match the current contents before the position is computed.
  adjustSize();
  const QRect frame = frameGeometry();
  const QPoint topLeftField = field->mapToGlobal(QPoint(0, 0));
  const QRect fieldRect(topLeftField, field->size());
  // Right edges aligned, top just below the field: a field right edge of 499 and a frame width of
  // 300 give a left of 200.
  QRect below(QPoint(fieldRect.right() - frame.width() + 1, fieldRect.bottom() + 1), frame.size());
  QRect target = below;
  const QScreen* screen = QGuiApplication::screenAt(below.center());
  // If the screen under the centre of the below position does not wholly contain it, the keyboard
  // goes above, with its bottom one pixel over the field. The above position is not checked
  // against the screen.
  if (!screen || !screen->availableGeometry().contains(below)) {
    target.moveBottom(fieldRect.top() - 1);
  }
  move(target.topLeft());
}

void CKeyboardDlg::BlockKeys(bool block) {
  // Does nothing when already in the requested state or without an application, so install and
  // remove stay paired.
  if (block == m_blocking || !qApp) return;
  m_blocking = block;
  if (block) {
    qApp->installEventFilter(this);
  } else {
    qApp->removeEventFilter(this);
  }
}

void CKeyboardDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Blocking follows visibility: on when shown, off in hideEvent and the destructor.
  BlockKeys(true);
}

void CKeyboardDlg::hideEvent(QHideEvent* event) {
  BlockKeys(false);
  QDialog::hideEvent(event);
}

// Every key of the program while the keyboard is open: releases and repeats
// are dropped; a fresh Shift, Ctrl or Space presses the key under the mouse
// pointer; any other key beeps. Input methods type nothing either.
bool CKeyboardDlg::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    // Accepting ShortcutOverride and consuming it keeps keys from firing shortcuts anywhere in the
    // program.
    case QEvent::ShortcutOverride:
      event->accept();
      return true;
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
      return true;
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Auto-repeat is dropped, so holding Space presses a key once.
      if (key->isAutoRepeat()) return true;
      if (key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control ||
          key->key() == Qt::Key_Space) {
        // The pointer is mapped into control coordinates, and only Shift is passed as a physical
        // Shift.
        PressSlot(m_control->SlotAtPosition(m_control->mapFromGlobal(QCursor::pos())),
                  key->key() == Qt::Key_Shift);
      } else {
        QApplication::beep();
      }
      return true;
    }
    default:
      // Events other than keys and input methods pass unchanged.
      return QDialog::eventFilter(watched, event);
  }
}

}  // namespace quillock
