// The bounds of every importer: a value, a line, a NUL character and the
// memory an import takes. A file beyond them is refused with a message that
// names the line, and the document stays exactly as it was. The files are
// made here, a little under and over the real limits.
#include "interchange/import_limits.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/unicode.h"
#include "interchange/csv_import.h"
#include "interchange/import_run.h"
#include "interchange_fixture.h"
#include "model/text_objects.h"

namespace quillock::test {
namespace {

using Kind = CImportLimitError::Kind;
using namespace std::string_literals;

const std::string kKeePassHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<KeePassFile>\n<Root>\n";
const std::string kKeePassTail = "</Root>\n</KeePassFile>\n";

std::string Repeat(std::string_view piece, size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

std::string KeePassEntry(const std::string& password) {
  return "<Group><Name>G</Name>\n<Entry>\n"
         "<String><Key>Title</Key><Value>T</Value></String>\n"
         "<String><Key>Password</Key><Value>" +
         password + "</Value></String>\n</Entry>\n</Group>\n";
}

// Imports a file the way the program does: CSV through its reader (a load
// error refuses the import), the other formats in one run.
CImportResult Import(CMainDoc& doc, ImportFormat format, const std::filesystem::path& path) {
  if (format != kImportCsv) return RunFileImport(doc, nullptr, format, path);
  CCsvImport csv(path);
  csv.GuessAndLoad();
  if (!csv.LoadError().empty()) return CImportResult::Failed(csv.LoadError());
  CImportBuilder builder(doc, nullptr);
  return Finish(builder, csv.Import(builder));
}

struct Case {
  const char* name;
  ImportFormat format;
  std::string content;
  // Refused: the error expected; accepted: entries made.
  bool refused;
  Kind kind;
  uint64_t line;
  size_t entries;
};

std::vector<Case> Cases() {
  const std::string atLimit(kMaxImportField, 'x');
  const std::string overLimit(kMaxImportField + 1, 'x');
  // A quoted field that goes on over lines of 1000 characters without end.
  const std::string runOn = "\"" + Repeat(std::string(999, 'q') + "\n", kMaxImportField / 1000 + 2);
  return {
      {"csv field at the limit", kImportCsv, "Title,Password\nA," + atLimit + "\n", false,
       Kind::kField, 0, 1},
      {"csv field over the limit", kImportCsv, "Title,Password\nA,b\nB," + overLimit + "\n", true,
       Kind::kField, 3, 0},
      {"csv quoted field over lines", kImportCsv, "Title,Notes\nA,b\nB," + runOn, true,
       Kind::kField, 3, 0},
      {"csv line over the limit", kImportCsv,
       "Title,Password\n" + Repeat("a,", kMaxImportLine / 2 + 1) + "\n", true, Kind::kLine, 2, 0},
      {"csv NUL in a field", kImportCsv, "Title,Password\nA,x\0y\n"s, true, Kind::kNul, 2, 0},
      // Two bytes of file that each become an empty field: far more memory
      // than the file's size.
      {"csv of empty fields", kImportCsv,
       "Title,Password\n" + Repeat(Repeat(",", 999) + "\n", 3000), true, Kind::kMemory, 0, 0},
      {"tresor value at the limit", kImportTresor,
       "<!DOCTYPE PasswortTresor>\n<PassItem>\n<password>" + atLimit + "</password>\n", false,
       Kind::kField, 0, 1},
      {"tresor value over the limit", kImportTresor,
       "<!DOCTYPE PasswortTresor>\n<PassItem>\n<itemname>A</itemname>\n<password>" + overLimit +
           "</password>\n",
       true, Kind::kField, 4, 0},
      {"keepass text at the limit", kImportKeePassXml,
       kKeePassHead + KeePassEntry(atLimit) + kKeePassTail, false, Kind::kField, 0, 1},
      {"keepass text over the limit", kImportKeePassXml,
       kKeePassHead + KeePassEntry("a") + KeePassEntry(overLimit) + kKeePassTail, true,
       Kind::kField, 13, 0},
      // Tiny elements: each costs the XML tree many times its bytes.
      {"keepass tree of tiny nodes", kImportKeePassXml,
       kKeePassHead + Repeat("x<a/>", 1'500'000) + kKeePassTail, true, Kind::kMemory, 0, 0},
      {"ewallet memo over the limit", kImportEWallet,
       "Card Name A\nCard Notes first\n" + Repeat(std::string(999, 'n') + "\n", 1100) +
           "Card Name B\n",
       true, Kind::kField, 2, 0},
      {"ewallet NUL in a line", kImportEWallet, "Card Name A\nPassword x\0y\n"s, true, Kind::kNul,
       2, 0},
  };
}

TEST(ImportLimits, RefusedFilesNameTheLineAndLeaveTheDocumentAsItWas) {
  TempDir dir;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / "in.dat", c.content);
    auto doc = NewDoc();
    AddObject(*AddNode(*doc, nullptr, u"Existing"), 1, u"Password", u"kept");
    doc->SetModifiedFlag(false);
    const std::string before = Dump(*doc->GetRoot());
    const uint32_t counter = doc->GetEntryCounter();

    const CImportResult result = Import(*doc, c.format, dir / "in.dat");
    if (!c.refused) {
      ASSERT_TRUE(result.Ok()) << Utf16ToUtf8(result.message);
      EXPECT_EQ(result.entries, c.entries);
      continue;
    }
    EXPECT_EQ(result.status, CImportResult::kFailed);
    const std::string message = Utf16ToUtf8(result.message);
    if (c.kind == Kind::kMemory) {
      EXPECT_TRUE(message.starts_with("Line ")) << message;
      EXPECT_NE(message.find("MiB of memory"), std::string::npos) << message;
    } else {
      const uint64_t limit = c.kind == Kind::kField ? kMaxImportField : kMaxImportLine;
      EXPECT_EQ(message, Utf16ToUtf8(CImportLimitError(c.kind, c.line, limit).Message()));
      EXPECT_TRUE(message.starts_with("Line " + std::to_string(c.line))) << message;
    }
    EXPECT_NE(message.find("Nothing was imported."), std::string::npos) << message;
    EXPECT_EQ(Dump(*doc->GetRoot()), before);
    EXPECT_EQ(doc->GetEntryCounter(), counter);
    EXPECT_FALSE(doc->IsModified());
  }
}

TEST(ImportLimits, TheAllowanceGrowsWithTheFile) {
  EXPECT_EQ(ImportMemoryAllowance(0), kImportMemoryFloor);
  EXPECT_EQ(ImportMemoryAllowance(uint64_t{1} << 30), kImportMemoryFactor << 30);
  EXPECT_EQ(ImportMemoryAllowance(UINT64_MAX), UINT64_MAX);
  EXPECT_EQ(ImportEntriesAllowance(uint64_t{1} << 30), 2 * (kImportMemoryFactor << 30));
  EXPECT_EQ(ImportEntriesAllowance(UINT64_MAX), UINT64_MAX);
  // The entries an import makes are charged too, at least what their objects
  // take; a builder over its allowance refuses before it makes the node.
  EXPECT_GE(CImportBuilder::kNodeCost, sizeof(CEntry));
  EXPECT_GE(CImportBuilder::kObjectCost, sizeof(CMultiText));
  auto doc = NewDoc();
  CImportBuilder builder(*doc, nullptr);
  builder.SetMemoryAllowance(CImportBuilder::kNodeCost * 3);
  builder.AddEntry(CImportBuilder::Target(), u"a");
  builder.AddEntry(CImportBuilder::Target(), u"b");
  EXPECT_THROW(builder.AddEntry(CImportBuilder::Target(), u"c"), CImportLimitError);
  EXPECT_EQ(builder.EntryCount(), 2u);
}

}  // namespace
}  // namespace quillock::test
