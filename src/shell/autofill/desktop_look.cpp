#include "shell/autofill/desktop_look.h"

#include <QEventLoop>
#include <QTimer>

#include "platform/desktop_operation.h"

namespace quillock {
namespace {

constexpr int kPauseMs = 10;

}  // namespace

void LookAtControls(platform::Desktop& desktop, const std::function<void()>& look) {
  platform::LookUntilDone(
      desktop,
      [&] {
        look();
        return false;
      },
      [] {
        // The user's input waits: what it would act on is being read.
        QEventLoop loop;
        QTimer::singleShot(kPauseMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        return true;
      });
}

}  // namespace quillock
