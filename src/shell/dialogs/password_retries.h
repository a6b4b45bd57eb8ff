#pragma once
// The waits after wrong master passwords, shared by the dialogs that ask for
// one: after a failure with count c (counted from 0) the dialog waits c
// seconds with the wait cursor and lets the user try again; the failure with
// count 3 gives up. So the second, third and fourth attempts follow waits of
// 0, 1 and 2 seconds, and the fourth wrong password ends the dialog.
#include <QList>
#include <functional>

namespace quillock {

class CPasswordRetries {
 public:
  static constexpr int kLastChance = 3;
  using WaitFunction = std::function<void(int seconds)>;

  CPasswordRetries();

  // A wrong password: waits and returns true (try again), or returns false
  // when this was the last chance.
  bool Failed();

  int Failures() const { return m_failures; }
  // Seconds waited after the wrong passwords, in order.
  const QList<int>& Waits() const { return m_waits; }
  // Tests replace the real wait.
  void SetWaitFunction(WaitFunction wait) { m_wait = std::move(wait); }

 private:
  int m_failures = 0;
  QList<int> m_waits;
  WaitFunction m_wait;
};

}  // namespace quillock
