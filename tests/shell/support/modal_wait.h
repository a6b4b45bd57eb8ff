#pragma once
// Waiting for a modal dialog in a GUI test (the untemplated part of
// WhenModal in app_test_support.h). A wait polls the active modal widget every
// 20 ms. When the awaited dialog does not come within its time, the test fails
// at once with the line that waited, and any other modal dialog that blocks the
// test in exec() is closed. A check that fails inside the action closes the
// dialogs as well, so a failure never waits for ctest's timeout.
#include <QWidget>
#include <functional>
#include <source_location>

namespace quillock::test {

// What a wait does when the dialog does not come.
enum class WhenMissing { Fail, Ignore };

struct ModalWait {
  const char* awaited;                    // class name of the dialog, for the failure
  std::function<bool(QWidget*)> matches;  // is this the awaited dialog?
  std::function<void(QWidget*)> action;
  int timeoutMs;
  WhenMissing missing;
  std::source_location where;
};

void StartModalWait(ModalWait wait);

// Closes every open modal dialog (rejected), innermost first.
void CloseModalDialogs();

}  // namespace quillock::test
