// Find All with "Data" and "Passwords" over the password file of the password
// file benchmark: 100,000 entries of five data objects each (AES).
// Target: under 0.3 s.
#include <benchmark/benchmark.h>

#include "model/find.h"
#include "password_file_generator.h"

namespace {

using namespace quillock;

constexpr int kEntries = 100'000;
constexpr int kBigFolder = 50'000;

CMainDoc& Document() {
  static CMainDoc* doc = [] {
    auto* d = new CMainDoc();
    bench::Generate(*d, kCipherAES, u"benchmark", kEntries, kBigFolder);
    return d;
  }();
  return *doc;
}

// text: 0 = found nowhere (every name, label and value is read), 1 = one
// entry's password, 2 = a label every entry has.
void BM_FindAllDataAndPasswords(benchmark::State& state) {
  CMainDoc& doc = Document();
  static const char16_t* const kTexts[] = {u"no such text", u"Pw!x7Qe395", u"Memo"};
  CFindData search;
  search.SetSearchText(kTexts[state.range(0)]);
  search.m_options = CFindData::kEntries | CFindData::kData | CFindData::kPasswords;
  size_t found = 0;
  for (auto _ : state) {
    found = FindAll(doc, search).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_FindAllDataAndPasswords)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
