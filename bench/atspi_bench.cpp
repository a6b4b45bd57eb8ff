// Other programs' controls through the accessibility bus: the controls of a
// Qt window with 200 widgets are listed as the Recognize Window dialog and
// quillock-cli list them (window found, tree read, labels and IDs), and one
// EnterText finds its field and writes it, with the window's tree read anew
// as it is for a script command. Each operation of the desktop waits for the
// program at most the call timeout, so a window that takes longer is read
// over several ("operations": how many the list took). Started without a display or a session bus,
// the program runs itself again under xvfb-run and dbus-run-session.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "autofill/control_ident.h"
#include "platform/desktop_operation.h"
#include "platform/x11/atspi_controls.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"
#include "test_program.h"
#include "x11_bench_main.h"

namespace {

using quillock::kKindButton;
using quillock::kKindEdit;
using quillock::platform::kNoWindow;
using quillock::platform::WindowHandle;
using quillock::platform::X11Connection;
using quillock::platform::X11Desktop;

// The login window's eight widgets and 96 label and field pairs.
constexpr int kPairs = 96;
constexpr int kWidgets = 8 + 2 * kPairs;
const char* const kTitle = "Benchmark login";

struct Target {
  X11Connection connection;
  std::unique_ptr<quillock::testing_atspi::TestProgram> program;
  WindowHandle window = kNoWindow;
};

// The program and its window, started once for all benchmarks.
Target* SharedTarget() {
  static Target* target = [] {
    auto* made = new Target;
    made->program = std::make_unique<quillock::testing_atspi::TestProgram>(
        std::vector<std::string>{QUILLOCK_LOGIN_QT, kTitle, "--pairs", std::to_string(kPairs)});
    if (!made->program->WaitFor("ready")) return made;
    X11Desktop desktop(made->connection.Display());
    const std::u16string title(kTitle, kTitle + std::char_traits<char>::length(kTitle));
    for (int i = 0; i < 300 && made->window == kNoWindow; ++i) {
      for (WindowHandle window : desktop.TopLevelWindows()) {
        if (desktop.Text(window) == title && desktop.FirstChild(window) != kNoWindow)
          made->window = window;
      }
      if (made->window == kNoWindow) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return made;
  }();
  return target;
}

void BM_ListControlsOfTwoHundredWidgets(benchmark::State& state) {
  Target* target = SharedTarget();
  if (target->window == kNoWindow) {
    state.SkipWithError("the test window did not show its controls");
    return;
  }
  std::size_t listed = 0;
  std::int64_t operations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A desktop of its own each time: nothing of the window is known yet.
    auto desktop = std::make_unique<X11Desktop>(target->connection.Display());
    state.ResumeTiming();
    // As the Recognize Window dialog lists them: one operation of the
    // desktop after the other until the window's reading is done.
    std::vector<std::u16string> references;
    quillock::platform::LookUntilDone(
        *desktop,
        [&] {
          ++operations;
          quillock::ListControlReferences(*desktop, target->window, kKindEdit | kKindButton,
                                          &references, nullptr);
          return false;
        },
        [] { return true; });
    listed = references.size();
  }
  state.counters["operations"] =
      benchmark::Counter(static_cast<double>(operations), benchmark::Counter::kAvgIterations);
  // Fields, combo box and its field, button.
  if (listed != 4 + kPairs + 1) {
    state.SkipWithError(("not every control was listed: " + std::to_string(listed)).c_str());
  }
  state.counters["widgets"] = kWidgets;
  state.counters["listed"] = static_cast<double>(listed);
}

void BM_EnterTextIntoOneOfTwoHundredWidgets(benchmark::State& state) {
  Target* target = SharedTarget();
  if (target->window == kNoWindow) {
    state.SkipWithError("the test window did not show its controls");
    return;
  }
  X11Desktop desktop(target->connection.Display());
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // As for a command of a script: the tree is read again.
    std::this_thread::sleep_for(quillock::platform::AtspiControls::kWalkFreshness +
                                std::chrono::milliseconds(20));
    const std::u16string text =
        u"user" + std::u16string(1, static_cast<char16_t>(u'a' + round++ % 26));
    state.ResumeTiming();
    // As a script's EnterText finds its field.
    WindowHandle field = kNoWindow;
    quillock::platform::LookUntilDone(
        desktop,
        [&] {
          field = quillock::FindControlByReference(desktop, target->window, kKindEdit, u"Field 57");
          return field != kNoWindow;
        },
        [] { return true; });
    const bool written = desktop.SetText(field, text);
    state.PauseTiming();
    if (!written || desktop.Text(field) != text) {
      state.SkipWithError("the field did not take the text");
      break;
    }
    state.ResumeTiming();
  }
}

BENCHMARK(BM_ListControlsOfTwoHundredWidgets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnterTextIntoOneOfTwoHundredWidgets)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return quillock::bench::RunX11Benchmarks(argc, argv, "atspi_bench", true);
}
