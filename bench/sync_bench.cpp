// Synchronising a 100,000-entry main file with one mobile copy in which 1% of
// the entries changed: opening the copy, the entry pass, and writing both
// files back. Target: under 2 s.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "framework/secret_file.h"
#include "interchange/mobile_copy.h"
#include "interchange/sync_engine.h"
#include "password_file_generator.h"
#include "storage/file_io.h"

namespace {

using namespace quillock;

constexpr int kEntries = 100'000;
constexpr int kChanged = kEntries / 100;
constexpr std::u16string_view kPassword = u"benchmark";

struct Files {
  std::filesystem::path folder;
  std::vector<uint8_t> main;
  std::vector<uint8_t> copy;
};

// The main file with its copy written and 1% of the copy's entries changed
// since, as bytes to lay down again before every run.
const Files& Prepared() {
  static const Files files = [] {
    Files f;
    f.folder = std::filesystem::temp_directory_path() / "quillock-bench-sync";
    std::filesystem::remove_all(f.folder);
    std::filesystem::create_directories(f.folder);
    {
      CMainDoc doc;
      bench::Generate(doc, kCipherAES, kPassword, kEntries, kEntries / 2);
      doc.SaveAs(f.folder / "main.kvault");
      // The main file is saved again after the copy is written, so the bytes read from main.kvault
      // below are taken after WriteMobileCopy has run on doc.
      WriteMobileCopy(doc, f.folder / "copy.kvault", nullptr, u"bench");
      doc.Save();
    }
    {
      CMainDoc copy;
      copy.OpenWithPassword(f.folder / "copy.kvault", kPassword);
      int seen = 0;
      int changed = 0;
      // The walk goes through the copy's whole tree in order and stops as soon as kChanged entries
      // have been altered.
      for (CEntry* node = copy.GetRoot(); node && changed < kChanged;
           node = node->GetNextInTree()) {
        // Folders are skipped before seen is counted, so seen counts entries only: entries 0, 100,
        // 200 and so on are changed (kEntries / kChanged = 100,000 / 1,000 = 100), which gives
        // 1,000 changes.
        if (node->IsFolder() || seen++ % (kEntries / kChanged) != 0) continue;
        // Each generated entry needs at least two data objects, with the second one a
        // CValueObject, because the cast is not checked.
        auto& user = static_cast<CValueObject&>(*node->GetDataObjects()[1]);
        user.SetValue(u"changed on the road");
        node->Touch();
        ++changed;
      }
      copy.SetModifiedFlag();
      copy.Save();
    }
    // Both files are read only after each document has saved, so every run starts from this same
    // pair of files.
    f.main = ReadWholeFile(f.folder / "main.kvault");
    f.copy = ReadWholeFile(f.folder / "copy.kvault");
    return f;
  }();
  return files;
}

// Each iteration writes both files back untimed, because the sync writes them again and the next
// run would otherwise start from the last run's result. Only the session itself is timed.
void BM_SynchroniseOnePercentChanged(benchmark::State& state) {
  const Files& files = Prepared();
  size_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WriteSecretFile(files.folder / "main.kvault", files.main, SecretFileKind::PasswordFile);
    WriteSecretFile(files.folder / "copy.kvault", files.copy, SecretFileKind::PasswordFile);
    auto main = std::make_unique<CMainDoc>();
    main->OpenWithPassword(files.folder / "main.kvault", kPassword);
    CSyncEnvironment env = CSyncEnvironment::Local();
    env.computerName = u"bench";
    state.ResumeTiming();

    CSyncSession session(*main, env);
    session.SynchroniseAll();
    // front() needs the main document to hold at least one sync record; the log line count from
    // the last iteration becomes the log_lines counter.
    lines = session.Log(*main->GetSyncRecords().front()).size();

    state.PauseTiming();
    // The time to destroy the 100,000-entry document is kept out of the measurement.
    main.reset();
    state.ResumeTiming();
  }
  state.counters["log_lines"] = static_cast<double>(lines);
}
// The run count is fixed at three because a single run takes on the order of seconds.
BENCHMARK(BM_SynchroniseOnePercentChanged)->Unit(benchmark::kMillisecond)->Iterations(3);

// The parts of a run on their own: opening the copy, and writing the two files.
void BM_OpenCopy(benchmark::State& state) {
  const Files& files = Prepared();
  // The copy is written once before the loop, since the timed loop only reads it.
  WriteSecretFile(files.folder / "copy.kvault", files.copy, SecretFileKind::PasswordFile);
  for (auto _ : state) {
    CMainDoc copy;
    copy.OpenWithPassword(files.folder / "copy.kvault", kPassword, true);
    benchmark::DoNotOptimize(copy.GetRoot());
  }
}
BENCHMARK(BM_OpenCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteMainAndCopy(benchmark::State& state) {
  const Files& files = Prepared();
  WriteSecretFile(files.folder / "main.kvault", files.main, SecretFileKind::PasswordFile);
  CMainDoc main;
  // The main file is opened once, so the loop times only saving the main file and writing the copy
  // against its first sync record.
  main.OpenWithPassword(files.folder / "main.kvault", kPassword);
  for (auto _ : state) {
    main.SetModifiedFlag();
    main.Save();
    WriteMobileCopy(main, files.folder / "copy.kvault", main.GetSyncRecords().front().get(),
                    u"bench");
  }
}
BENCHMARK(BM_WriteMainAndCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
