#pragma once
// CAutoLockDlg ("Locking Tarnwick Quillock"): shown before the program locks
// itself while dialogs or message boxes are open. It stays on top, centred,
// and counts down 10 seconds, updating its line every 500 ms; at 0 it ends
// as OK. Any input to the program stops the count-down and clears the line;
// then it waits for OK (lock) or Cancel (do not lock).
#include <QDialog>
#include <QElapsedTimer>
#include <QPoint>
#include <QTimer>
#include <chrono>

class QLabel;

namespace quillock {

class CAutoLockDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kCountdown{10000};
  static constexpr std::chrono::milliseconds kUpdateInterval{500};

  explicit CAutoLockDlg(QWidget* parent = nullptr,
                        std::chrono::milliseconds countdown = kCountdown);
  ~CAutoLockDlg() override;

  QLabel* CountdownLine() const { return m_line; }
  bool IsCountingDown() const { return m_timer.isActive(); }
  // Seconds shown on the line (rounded up).
  int SecondsLeft() const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Update();
  void StopCountdown();

  QLabel* m_line;
  QTimer m_timer;
  QElapsedTimer m_elapsed;
  std::chrono::milliseconds m_countdown;
  QPoint m_cursorAtStart;
};

}  // namespace quillock
