#pragma once
// The process-wide no-lock counter. While it is above 0 the program does not
// lock itself automatically (idle time, screen saver, minimising): an
// AutoFill script that types into another window, or the locking operation
// itself, must not be interrupted. Used from the user-interface thread only.
namespace quillock {

class CNoLockScope {
 public:
  CNoLockScope() { ++Counter(); }
  ~CNoLockScope() { --Counter(); }
  CNoLockScope(const CNoLockScope&) = delete;
  CNoLockScope& operator=(const CNoLockScope&) = delete;

  // How many scopes are open now.
  static int Count() { return Counter(); }

 private:
  static int& Counter() {
    static int counter = 0;
    return counter;
  }
};

}  // namespace quillock
