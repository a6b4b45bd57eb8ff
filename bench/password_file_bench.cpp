// Opening, saving and decrypting a large password file: 100,000 entries of
// five data objects each, 50,000 of them directly in one folder.
// Targets: full open under 0.5 s and under 300 MB.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "password_file_generator.h"

namespace {

using namespace quillock;

constexpr int kEntries = 100'000;
constexpr int kBigFolder = 50'000;
constexpr std::u16string_view kPassword = u"benchmark";

// Made once per process, by the first call. Any earlier file is removed before a child process
// writes a new one. The parent waits for the child but does not look at its exit status.
const std::filesystem::path& FilePath() {
  static const std::filesystem::path path = [] {
    auto p = std::filesystem::temp_directory_path() / "quillock-bench-100k.kvault";
    std::filesystem::remove(p);
    // Generated in a child process so that its memory does not count here.
    pid_t child = fork();
    if (child == 0) {
      CMainDoc doc;
      bench::Generate(doc, kCipherAES, kPassword, kEntries, kBigFolder);
      doc.SaveAs(p);
      // `_exit` skips atexit handlers and static destructors, so the child ends without running
      // the parent's shutdown code.
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return p;
  }();
  return path;
}

// Peak resident memory in MB since the last reset.
double PeakMB() {
  // VmHWM is given in kB, so a line "VmHWM:   204800 kB" parses to 204800 and returns 200 MB. If
  // the line is missing, the result is 0.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

void ResetPeak() {
  // Writing 5 to this Linux file resets the process's high-water mark to its current resident
  // size.
  std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_OpenHeader(benchmark::State& state) {
  const auto& path = FilePath();
  for (auto _ : state) {
    // Only the header is read and the password checked against it; no entries are decrypted.
    auto header = CMainDoc::ReadHeaderOnly(path);
    CMasterKey key = header->VerifyPassword(kPassword);
    benchmark::DoNotOptimize(key);
  }
}
BENCHMARK(BM_OpenHeader)->Unit(benchmark::kMillisecond);

void BM_OpenFull(benchmark::State& state) {
  const auto& path = FilePath();
  double peak = 0;
  double base = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The peak is reset and a baseline taken before each open. Growth is read while the document
    // still exists, before it is destroyed at the end of the block, and the largest growth over
    // all iterations is kept.
    ResetPeak();
    base = PeakMB();
    state.ResumeTiming();
    {
      CMainDoc doc;
      doc.OpenWithPassword(path, kPassword);
      benchmark::DoNotOptimize(doc.GetRoot());
      state.PauseTiming();
      peak = std::max(peak, PeakMB() - base);
      state.ResumeTiming();
    }
  }
  // Growth of the peak while opening, and the process's whole peak.
  state.counters["open_peak_MB"] = peak;
  // Read after every iteration without a reset, so it covers the whole process so far, including
  // the file's generation check and earlier benchmarks.
  state.counters["process_peak_MB"] = PeakMB();
  // Here MB means 1024 × 1024 bytes, unlike the decimal MB in the import and export counters.
  state.counters["file_MB"] =
      static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_OpenFull)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
  CMainDoc doc;
  doc.OpenWithPassword(FilePath(), kPassword);
  for (auto _ : state) {
    doc.SetModifiedFlag();
    doc.Save();
  }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_WriteToMemory(benchmark::State& state) {
  CMainDoc doc;
  doc.OpenWithPassword(FilePath(), kPassword, true);
  for (auto _ : state) benchmark::DoNotOptimize(doc.WriteToBytes());
}
BENCHMARK(BM_WriteToMemory)->Unit(benchmark::kMillisecond);

void BM_DecryptEveryValue(benchmark::State& state) {
  CMainDoc doc;
  doc.OpenWithPassword(FilePath(), kPassword, true);
  for (auto _ : state) {
    size_t characters = 0;
    // Reading each name, label and value makes every one of them be decrypted; summing their
    // lengths keeps that work from being dropped.
    for (const CEntry* node = doc.GetRoot(); node; node = node->GetNextInTree()) {
      characters += node->GetName().size();
      for (const auto& object : node->GetDataObjects()) {
        characters += object->GetLabel().size() + object->GetValue().size();
      }
    }
    benchmark::DoNotOptimize(characters);
  }
  state.counters["values"] = static_cast<double>(kEntries) * 11;
}
BENCHMARK(BM_DecryptEveryValue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
