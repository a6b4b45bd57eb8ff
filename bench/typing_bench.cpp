// Typing speed of the keystroke engine on the X11 backend: a sequence of
// 1,000 characters is typed into a test window under Xvfb, and the time runs
// until the window has received the last one. Started without a display, the
// program runs itself again under xvfb-run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "autofill/keystroke_engine.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_keyboard.h"
#include "x11_bench_main.h"
#include "x11_test_window.h"

namespace {

using quillock::CKeystrokeEngine;
using quillock::platform::X11Connection;
using quillock::platform::X11Desktop;
using quillock::platform::X11Keyboard;

constexpr int kCharacters = 1000;

// Letters, digits, blanks and punctuation as a login would hold them, all on
// the US layout (no remapping); a fixed pattern so that runs compare.
std::u16string Sequence(bool withAbsentCharacter) {
  const std::u16string alphabet =
      u"The quick brown fox jumps over the lazy dog 0123456789 THE LAZY DOG, .;:-_!?@#$%&*()[]";
  std::u16string text;
  for (int i = 0; static_cast<int>(text.size()) < kCharacters; ++i) {
    text += alphabet[static_cast<std::size_t>(i * 7) % alphabet.size()];
  }
  if (withAbsentCharacter) text[kCharacters / 2] = u'\u20AC';
  return text;
}

void Typing(benchmark::State& state, bool withAbsentCharacter) {
  static X11Connection connection;
  Display* display = connection.Display();
  X11Desktop desktop(display);
  X11Keyboard keyboard(display);
  quillock::testing_x11::X11TestWindow target("Typing benchmark");
  desktop.BringToFront(target.window());
  const std::u16string text = Sequence(withAbsentCharacter);
  const std::size_t bytes =
      withAbsentCharacter ? kCharacters + 2 : kCharacters;  // UTF-8 of the euro
  for (auto _ : state) {
    state.PauseTiming();
    target.Clear(display);
    state.ResumeTiming();
    {
      CKeystrokeEngine engine(keyboard, text);
      engine.Run();
    }
    std::string received = target.WaitForTyped(display, bytes);
    if (received.size() != bytes) {
      state.SkipWithError("the window did not receive the whole sequence");
      break;
    }
  }
  state.counters["chars_per_second"] =
      benchmark::Counter(static_cast<double>(kCharacters) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void BM_TypeThousandCharacters(benchmark::State& state) {
  Typing(state, false);
}
void BM_TypeThousandCharactersOneAbsent(benchmark::State& state) {
  Typing(state, true);
}

BENCHMARK(BM_TypeThousandCharacters)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TypeThousandCharactersOneAbsent)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  return quillock::bench::RunX11Benchmarks(argc, argv, "typing_bench", false);
}
