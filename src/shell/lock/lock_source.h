#pragma once
// One cause of automatic locking, behind one interface: the idle time, the
// screen saver, the session lock, suspend, minimising, the removal of a
// device. Each source listens to one service of the desktop; when that
// service is missing (no X extension, no D-Bus, no logind) the source reports
// itself unavailable and stays silent, and the others go on working.
#include <QObject>
#include <QString>

namespace quillock {

enum class LockReason {
  Command,               // the user asked (F12, tray, compact window)
  Idle,                  // no input for the auto-lock time
  ScreenSaver,           // the screen saver has been running for a while
  SessionLock,           // the desktop session was locked
  Suspend,               // the system is about to suspend
  Minimize,              // a window of the program was minimised
  FileDeviceRemoved,     // the device holding the open file is gone
  ProgramDeviceRemoved,  // the device holding the program is gone
};

class CLockSource : public QObject {
  Q_OBJECT
 public:
  explicit CLockSource(QObject* parent = nullptr) : QObject(parent) {}

  // A short name for messages and tests ("screen saver", "suspend", ...).
  virtual QString Name() const = 0;
  // False when the service the source listens to is missing.
  virtual bool IsAvailable() const = 0;
  // The lock controller's 250-millisecond tick, for sources that poll.
  virtual void Tick() {}

 signals:
  // The source's event happened; the controller decides by the options
  // whether and how to lock.
  void lockRequested(quillock::LockReason reason);
};

}  // namespace quillock
