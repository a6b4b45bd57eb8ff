// Import, export and merge of large files: 100,000 entries.
// Targets: a KeePass 2 XML export of 100,000 entries (about 80 MB) imported
// under 3 s; the tab-separated export of 100,000 entries under 1 s; merging
// two 100,000-entry files that differ in 1% of their entries under 2 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "interchange/export_run.h"
#include "interchange/import_run.h"
#include "interchange/kvault_import.h"
#include "interchange/merge.h"
#include "model/text_objects.h"
#include "password_file_generator.h"

namespace {

using namespace quillock;

// Size of every file here. The import benchmark also checks that exactly this many entries
// arrived.
constexpr int kEntries = 100'000;
constexpr std::u16string_view kPassword = u"benchmark";

// Joins a file name onto the system's temporary directory. The same name is reused on each call,
// and the XML file is truncated when it is written.
std::filesystem::path TempPath(const char* name) {
  return std::filesystem::temp_directory_path() / name;
}

// A KeePass 2.x export as KeePass writes it: groups of 1000 entries, each
// entry with its times, the five standard strings and auto-type settings.
const std::filesystem::path& KeePassXml() {
  // Written only once, by the first call, since a static local is initialized a single time. Later
  // calls return the same path without touching the file. The file holds one outer group with 100
  // groups of 1000 entries inside it.
  static const std::filesystem::path path = [] {
    auto p = TempPath("quillock-bench-keepass-100k.xml");
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<KeePassFile>\n"
           "\t<Meta>\n\t\t<Generator>KeePass</Generator>\n\t</Meta>\n\t<Root>\n\t\t<Group>\n"
           "\t\t\t<UUID>AAAAAAAAAAAAAAAAAAAAAA==</UUID>\n\t\t\t<Name>Database</Name>\n";
    // Identical for every entry, so it is built once and streamed into each one.
    const std::string times =
        "\t\t\t\t\t<Times>\n"
        "\t\t\t\t\t\t<CreationTime>2024-03-02T10:16:02Z</CreationTime>\n"
        "\t\t\t\t\t\t<LastModificationTime>2024-03-03T08:00:00Z</LastModificationTime>\n"
        "\t\t\t\t\t\t<LastAccessTime>2024-03-03T08:00:00Z</LastAccessTime>\n"
        "\t\t\t\t\t\t<Expires>False</Expires>\n"
        "\t\t\t\t\t</Times>\n";
    // Builds one String element. Only the password passes `protect`, which adds the
    // ProtectInMemory attribute. Values are inserted unescaped, so the password's ampersand is
    // already written as the entity "&amp;".
    auto string = [](const char* key, const std::string& value, bool protect = false) {
      return std::string("\t\t\t\t\t<String>\n\t\t\t\t\t\t<Key>") + key +
             "</Key>\n\t\t\t\t\t\t<Value" + (protect ? " ProtectInMemory=\"True\"" : "") + ">" +
             value + "</Value>\n\t\t\t\t\t</String>\n";
    };
    for (int n = 0; n < kEntries; ++n) {
      // At n = 0 this only opens "Group 0". At n = 2000 it closes group 1 and opens "Group 2". The
      // last group stays open until the closing write after the loop.
      if (n % 1000 == 0) {
        if (n > 0) out << "\t\t\t</Group>\n";
        out << "\t\t\t<Group>\n\t\t\t\t<UUID>Z3JvdXAwMDAwMDAwMDAwMQ==</UUID>\n\t\t\t\t<Name>Group "
            << n / 1000 << "</Name>\n";
      }
      const std::string number = std::to_string(n);
      out << "\t\t\t\t<Entry>\n\t\t\t\t\t<UUID>ZW50cnkwMDAwMDAwMDAwMQ==</UUID>\n"
             "\t\t\t\t\t<IconID>0</IconID>\n\t\t\t\t\t<Tags />\n"
          << times
          << string("Notes", "Account opened with the first letter.\nCustomer number " + number)
          << string("Password", "Pw!x7Qe&amp;" + number, true) << string("Title", "Entry " + number)
          << string("URL", "https://www.example.com/login/" + number)
          << string("UserName", "user" + number)
          << "\t\t\t\t\t<AutoType>\n\t\t\t\t\t\t<Enabled>True</Enabled>\n"
             "\t\t\t\t\t\t<DataTransferObfuscation>0</DataTransferObfuscation>\n"
             "\t\t\t\t\t</AutoType>\n\t\t\t\t\t<History />\n\t\t\t\t</Entry>\n";
    }
    // Closes the last inner group, then the outer group, the root and the document.
    out << "\t\t\t</Group>\n\t\t</Group>\n\t\t<DeletedObjects />\n\t</Root>\n</KeePassFile>\n";
    return p;
  }();
  return path;
}

// File size is reported in decimal MB. Building an empty AES document and freeing it after the
// import are both kept outside the timing.
void BM_ImportKeePassXml100k(benchmark::State& state) {
  const auto& path = KeePassXml();
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CMainDoc>();
    doc->NewDocument(kCipherAES, kPassword, false);
    state.ResumeTiming();
    CImportResult result = RunFileImport(*doc, nullptr, kImportKeePassXml, path);
    // A failed import or a wrong entry count marks the run with an error, but the loop still goes
    // on to free the document.
    if (!result.Ok() || result.entries != kEntries) state.SkipWithError("import failed");
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportKeePassXml100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// Built once and shared by the export and merge benchmarks: 100,000 entries, half of them in the
// big folder.
CMainDoc& GeneratedDoc() {
  static CMainDoc* doc = [] {
    auto* d = new CMainDoc;
    bench::Generate(*d, kCipherAES, kPassword, kEntries, kEntries / 2);
    return d;
  }();
  return *doc;
}

void BM_ExportCsv100k(benchmark::State& state) {
  CMainDoc& doc = GeneratedDoc();
  CExportRequest request;
  request.format = kExportCsv;
  // The argument picks the column layout; the benchmark runs once with each of the two layouts
  // registered below.
  request.columnMode = static_cast<int>(state.range(0));
  request.encoding = ExportEncoding::kUtf8;
  request.target = TempPath("quillock-bench-export.csv");
  for (auto _ : state) {
    // Every iteration overwrites the same file. After the last one its size is reported and the
    // file removed.
    if (!RunExport(doc, nullptr, request)) state.SkipWithError("export failed");
  }
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(request.target)) / 1e6;
  std::filesystem::remove(request.target);
}
BENCHMARK(BM_ExportCsv100k)
    ->Arg(kColumnsPromptAndContent)
    ->Arg(kColumnsUniqueHeaders)
    ->Unit(benchmark::kMillisecond);

// The open file and another one that differs in 1% of its entries: a copy of
// the same file (same identifier and key), or the same entries in a file of
// its own (identifier, salt and password of its own).
void BM_Merge100k(benchmark::State& state) {
  // An argument of 1 loads a copy of the same bytes with the same key. An argument of 0 imports
  // the generated document into a new one with another password.
  const bool sameFile = state.range(0) != 0;
  // Serialized once. These bytes build `other` and also reload the document before each iteration.
  std::vector<uint8_t> bytes = GeneratedDoc().WriteToBytes();
  const CMasterKey key = CMasterKey::Make(kCipherAES, kPassword);
  CMainDoc other;
  if (sameFile) {
    other.LoadFromBytes(bytes, key);
  } else {
    other.NewDocument(kCipherAES, u"another password", false);
    CImportBuilder builder(other, nullptr);
    Finish(builder, ImportPasswordFile(GeneratedDoc(), builder));
  }
  // Every 100th entry gets a new password.
  int n = 0;
  // Folders are skipped and not counted, so n counts entries only. The 1st, 101st, 201st and later
  // entries get every password object changed, which is 1,000 of the 100,000.
  for (CEntry* node = other.GetRoot(); node; node = node->GetNextInTree()) {
    if (node->IsFolder() || n++ % 100 != 0) continue;
    for (auto& object : node->GetDataObjects()) {
      if (auto* text = DynamicDowncast<CSingleText>(object.get()); text && text->IsPassword())
        text->SetValue(u"changed");
    }
  }
  size_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // ApplyMerge changes the document, so a reused one would already hold the other file's values
    // on later iterations. Reloading from the bytes is kept outside the timing.
    auto doc = std::make_unique<CMainDoc>();
    doc->LoadFromBytes(bytes, key);
    state.ResumeTiming();
    std::vector<CMergeRow> changed = CompareForMerge(*doc, other);
    // Every differing row is set to overwrite, so a correct merge reports exactly as many
    // overwritten rows as compared rows.
    for (CMergeRow& row : changed) row.operation = kMergeOverwrite;
    CMergeResult result = ApplyMerge(*doc, other, changed);
    rows = changed.size();
    if (!result.ok || result.overwritten != rows) state.SkipWithError("merge failed");
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_Merge100k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
