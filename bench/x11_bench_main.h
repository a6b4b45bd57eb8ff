#pragma once
// main() of the benchmarks that drive the X11 backend: without an X display
// (or, when the benchmark needs one, without a session bus) the program runs
// itself again under xvfb-run (and dbus-run-session).
#include <benchmark/benchmark.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace quillock::bench {

inline bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

inline int RunX11Benchmarks(int argc, char** argv, const char* name, bool needsSessionBus) {
  if (!IsSet("DISPLAY") || (needsSessionBus && !IsSet("DBUS_SESSION_BUS_ADDRESS"))) {
    if (IsSet("QUILLOCK_BENCH_UNDER_XVFB")) {
      std::fprintf(stderr, "%s: no X display%s\n", name,
                   needsSessionBus ? " or no session bus" : "");
      return 1;
    }
    char self[PATH_MAX] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
    setenv("QUILLOCK_BENCH_UNDER_XVFB", "1", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                               const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1280x1024x24")};
    if (needsSessionBus) {
      args.push_back(const_cast<char*>("dbus-run-session"));
      args.push_back(const_cast<char*>("--"));
    }
    args.push_back(self);
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::fprintf(stderr, "%s: skipped, xvfb-run is not available\n", name);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace quillock::bench
