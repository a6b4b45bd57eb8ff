// The password generator: 100,000 passwords of 20 characters from the
// default set (letters and digits), each character chosen uniformly from
// the system's random source; and the same number of characters in the
// manual mode, where every click mixes into the source.
#include <benchmark/benchmark.h>

#include "model/records/pwgen_data.h"
#include "tools/password_generator.h"

namespace {

using namespace quillock;

constexpr int kPasswords = 100'000;
constexpr uint32_t kLength = 20;

void BM_Generate100000Passwords(benchmark::State& state) {
  CPasswordGenerator generator;
  generator.SetSettings(CPWGenData());
  size_t characters = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPasswords; ++i) {
      const SecureString password = generator.Generate(kLength);
      characters += password.size();
      benchmark::DoNotOptimize(password.data());
    }
  }
  state.counters["characters"] =
      benchmark::Counter(static_cast<double>(characters), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Generate100000Passwords)->Unit(benchmark::kMillisecond);

// One character per click, as the picture of the manual mode makes them.
void BM_ManualClicks(benchmark::State& state) {
  CPasswordGenerator generator;
  generator.SetSettings(CPWGenData());
  int x = 0;
  for (auto _ : state) {
    SecureString password;
    for (uint32_t i = 0; i < kLength; ++i) {
      ++x;
      generator.AppendForClick(password, x % 300, x % 100);
    }
    benchmark::DoNotOptimize(password.data());
  }
}
BENCHMARK(BM_ManualClicks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
