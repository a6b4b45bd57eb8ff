/*
 * Adds decoy keystrokes to a line edit and swallows them when they arrive. The keyboard, the
 * random source and the virtual-keyboard query are function-local statics shared by every field.
 * Each field installs itself as an event filter on its edit. A timer that ticks every kTimerMs and
 * each user edit start rounds through TypeKeyNoise, which receives this field as its
 * CKeyNoiseTarget. ExpectNoise queues the decoy text with an expiry time, and eventFilter consumes
 * the first key press that matches it.
 */
#include "shell/dialogs/key_noise.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "shell/dialogs/password_widgets.h"

namespace quillock {
namespace {

platform::Keyboard*& NoiseKeyboard() {
  static platform::Keyboard* keyboard = nullptr;
  return keyboard;
}

RandomSource& NoiseRandom() {
  static RandomSource random = SystemRandomSource();
  return random;
}

std::function<bool()>& VirtualKeyboardOpen() {
  static std::function<bool()> query;
  return query;
}

}  // namespace

void CKeyNoiseField::SetKeyboard(platform::Keyboard* keyboard) {
  NoiseKeyboard() = keyboard;
}

platform::Keyboard* CKeyNoiseField::Keyboard() {
  return NoiseKeyboard();
}

void CKeyNoiseField::SetRandomSource(RandomSource random) {
  // A null source restores the system random source instead of leaving none.
  NoiseRandom() = random ? std::move(random) : SystemRandomSource();
}

void CKeyNoiseField::SetVirtualKeyboardQuery(std::function<bool()> isOpen) {
  VirtualKeyboardOpen() = std::move(isOpen);
}

CKeyNoiseField::CKeyNoiseField(QLineEdit* edit) : QObject(edit), m_edit(edit) {
  m_clock.start();
  edit->installEventFilter(this);
  m_timer.setInterval(kTimerMs);
  connect(&m_timer, &QTimer::timeout, this, [this] {
    if (CanReceiveNoise() && NoiseTimerFires(NoiseRandom())) TypeNoise();
  });
  m_timer.start();
  // After the user's change, once the key event that made it is handled.
  connect(edit, &QLineEdit::textEdited, this, [this] {
    // While a round is already queued, or while decoys are being typed, further edits queue
    // nothing, so a burst of edits leads to a single round.
    if (m_roundQueued || m_receiving) return;
    m_roundQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          m_roundQueued = false;
          TypeNoise();
        },
        Qt::QueuedConnection);
  });
}

CKeyNoiseField::~CKeyNoiseField() = default;

bool CKeyNoiseField::CanReceiveNoise() {
  // Noise needs an edit that still exists, protection switched on and a keyboard to type into. An
  // open virtual keyboard also blocks it, and the field must be visible, focused and inside the
  // active window.
  if (!m_edit || !CKeyProtection::Instance().IsOn() || !NoiseKeyboard()) return false;
  if (VirtualKeyboardOpen() && VirtualKeyboardOpen()()) return false;
  return m_edit->isVisible() && m_edit->hasFocus() && m_edit->window()->isActiveWindow();
}

int CKeyNoiseField::TypeNoise() {
  if (!NoiseKeyboard() || !CanReceiveNoise()) return 0;
  return TypeKeyNoise(*NoiseKeyboard(), *this, NoiseRandom());
}

void CKeyNoiseField::ExpectNoise(char32_t character) {
  DropExpired();
  const char32_t c[1] = {character};
  // The entry expires kExpectMs after it is queued: a decoy typed at 5000 ms on m_clock is
  // forgotten at 6000 ms if no key event for it has come.
  m_expected.push_back({QString::fromUcs4(c, 1), m_clock.elapsed() + kExpectMs});
}

void CKeyNoiseField::ProcessPendingInput() {
  // The decoy comes back through the display server; wait a moment for it
  // so that it is dropped here and not typed into the next window.
  QElapsedTimer waited;
  waited.start();
  // Processes events in 10 ms slices for at most kArrivalMs (100 ms). The loop stops sooner once
  // every expected decoy has arrived or the edit has been destroyed.
  while (!m_expected.empty() && waited.elapsed() < kArrivalMs && m_edit) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    DropExpired();
  }
}

void CKeyNoiseField::DropExpired() {
  const qint64 now = m_clock.elapsed();
  while (!m_expected.empty() && m_expected.front().until <= now) m_expected.pop_front();
}

bool CKeyNoiseField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_edit && event->type() == QEvent::KeyPress && !m_expected.empty()) {
    DropExpired();
    const auto* key = static_cast<QKeyEvent*>(event);
    // The match can be any entry, not only the oldest. Only one entry is removed per key event, so
    // two identical decoys need two key presses.
    for (auto it = m_expected.begin(); it != m_expected.end(); ++it) {
      // DEL may come back as the Delete key.
      const bool deleteKey = it->text == QStringLiteral("\x7f") && key->key() == Qt::Key_Delete;
      if (it->text == key->text() || deleteKey) {
        m_expected.erase(it);
        return true;  // a decoy: dropped
      }
    }
  }
  // A key that matches no decoy goes on to the edit as usual.
  return QObject::eventFilter(watched, event);
}

}  // namespace quillock
