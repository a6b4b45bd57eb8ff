#pragma once
// Key logger protection of a password field: while "KeyProtection" is on and
// the field has the focus in the active window, decoy keystrokes are typed
// into the system's keyboard input through the keystroke engine, after each
// change of the text and, with a probability of one half, every 200 ms. A
// key logger records them among the user's keys; the field itself drops
// them when they arrive, so its text holds only what the user typed.
//
// The decoys go through the display server and come back as key events some
// moments later, so the field does not discard whatever arrives while it
// types (that could be the user's own keys): it remembers each decoy
// character for a second and drops the first key event with that text.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>

#include "autofill/keystroke_engine.h"

class QLineEdit;

namespace quillock {

namespace platform {
class Keyboard;
}

class CKeyNoiseField : public QObject, public CKeyNoiseTarget {
  Q_OBJECT
 public:
  static constexpr int kTimerMs = 200;
  static constexpr qint64 kExpectMs = 1000;
  // How long one character waits for its key event.
  static constexpr qint64 kArrivalMs = 100;

  // Where the decoys are typed (the application's keyboard); without one no
  // decoys are typed.
  static void SetKeyboard(platform::Keyboard* keyboard);
  static platform::Keyboard* Keyboard();
  // The random numbers (tests script them).
  static void SetRandomSource(RandomSource random);
  // Whether the virtual keyboard is open now (it takes the typing then).
  static void SetVirtualKeyboardQuery(std::function<bool()> isOpen);

  explicit CKeyNoiseField(QLineEdit* edit);
  ~CKeyNoiseField() override;

  // One round of one to three decoys, when the field can take them.
  // Returns how many were typed.
  int TypeNoise();
  // Decoys typed and not yet arrived.
  int PendingDecoys() const { return static_cast<int>(m_expected.size()); }

  // CKeyNoiseTarget
  bool CanReceiveNoise() override;
  bool IsReceivingNoise() const override { return m_receiving; }
  void SetReceivingNoise(bool receiving) override { m_receiving = receiving; }
  void ExpectNoise(char32_t character) override;
  void ProcessPendingInput() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Expected {
    QString text;
    qint64 until;
  };
  void DropExpired();

  QPointer<QLineEdit> m_edit;
  QTimer m_timer;
  QElapsedTimer m_clock;
  std::deque<Expected> m_expected;
  bool m_receiving = false;
  bool m_roundQueued = false;
};

}  // namespace quillock
