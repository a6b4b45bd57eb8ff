// The KeePass 2.x / KeePassXC XML importer over hand-written exports.
#include "interchange/keepass_xml_import.h"

#include <gtest/gtest.h>

#include "framework/unicode.h"
#include "interchange/import_run.h"
#include "interchange_fixture.h"

namespace quillock::test {
namespace {

// The dump shows that an entry without a title is named "<no name>" and that a password of spaces
// is kept. Line feeds in notes come back as CRLF, while tabs stay literal. Empty groups still
// become folders.
TEST(KeePassXmlImport, KeePass2ExportWithNestedGroupsHistoryAndAttachment) {
  auto doc = NewDoc();
  CImportResult result = RunFileImport(*doc, nullptr, kImportKeePassXml, Fixture("keepass2.xml"));
  ASSERT_TRUE(result.Ok()) << Utf16ToUtf8(result.message);
  EXPECT_EQ(Dump(*doc->GetRoot()),
            "[F] Household\n"
            "  [E] Mail account\n"
            "    text UserName=jane.doe\n"
            "    url URL=https://mail.example.org/login\n"
            "    password Password=p&ss \"w0rd\" <x>\n"
            "    memo Notes=Recovery codes:\\r\\none & two\\r\\n\tthree <four>\n"
            "  [E] <no name>\n"
            "    text UserName=nobody\n"
            "    url URL=\n"
            "    password Password=   \n"
            "    memo Notes=\n"
            "  [F] Banking\n"
            "    [E] Bänk 🏦\n"
            "      text UserName=jdoe\n"
            "      url URL=https://bank.example.com/\n"
            "      memo Security questions=Pet: Rex\\r\\nTown: Zürich\n"
            "      text PIN=4711\n"
            "      password Password=Kénnwört😀你好\n"
            "      memo Notes=Überweisungslimit 5 000 €\n"
            "      text Account number=DE02 1203 0000 0000 2020 51\n"
            "    [F] Cards\n"
            "      [F] Expired\n"
            "        [E] Old card\n"
            "          password Password=1234\n"
            "  [F] Empty group\n"
            "  [F] Recycle Bin\n");
  // The four entries are Mail account, the nameless one, the bank entry and Old card. The six
  // folders are Household, Banking, Cards, Expired, Empty group and Recycle Bin.
  EXPECT_EQ(result.entries, 4u);
  EXPECT_EQ(result.folders, 6u);
  // The attachment is not imported as an object. Instead one note names both the attached file and
  // the entry that held it.
  ASSERT_EQ(result.notes.size(), 1u);
  EXPECT_NE(result.notes[0].find(u"backup-codes.txt"), std::u16string::npos);
  EXPECT_NE(result.notes[0].find(u"Mail account"), std::u16string::npos);
  EXPECT_TRUE(doc->IsModified());
}

TEST(KeePassXmlImport, KeePassXcExportWithByteOrderMarkCrLfAndCdata) {
  auto doc = NewDoc();
  // Importing into a folder: Dump(*target) covers only what landed below it, where the export's
  // top group appears as the folder "Root".
  CEntry* target = doc->InsertEntry(nullptr, doc->CreateEntry(u"Imported", true), true);
  CImportResult result = RunFileImport(*doc, target, kImportKeePassXml, Fixture("keepassxc.xml"));
  ASSERT_TRUE(result.Ok()) << Utf16ToUtf8(result.message);
  EXPECT_EQ(Dump(*target),
            "[F] Root\n"
            "  [E] Server <prod>\n"
            "    text UserName=admin\n"
            "    url URL=ssh://admin@server.example.net:2222\n"
            "    password Password=s3cr3t&more\n"
            "    memo Notes=first line\\r\\nsecond line\\r\\n\n"
            "    text API token=tok_☃_A\n"
            "  [F] <no name>\n"
            "    [E] In a nameless group\n"
            "      text UserName=<cdata & user>\n");
}

TEST(KeePassXmlImport, MalformedXmlReportsReasonLineAndPositionAndChangesNothing) {
  auto doc = NewDoc();
  TempDir dir;
  WriteFile(dir / "bad.xml",
            "<KeePassFile>\n<Root>\n  <Group><Name>A</Name>\n  <Entry></Group>\n</Root>");
  uint32_t counter = doc->GetEntryCounter();
  CImportResult result = RunFileImport(*doc, nullptr, kImportKeePassXml, dir / "bad.xml");
  ASSERT_EQ(result.status, CImportResult::kFailed);
  EXPECT_EQ(result.message.rfind(u"XML file has invalid format\n\n", 0), 0u)
      << Utf16ToUtf8(result.message);
  EXPECT_NE(result.message.find(u"\nat line 4, line pos "), std::u16string::npos)
      << Utf16ToUtf8(result.message);
  // A failed parse leaves the document without children, with the same entry counter and
  // unmodified.
  EXPECT_EQ(doc->GetRoot()->GetFirstChild(), nullptr);
  EXPECT_EQ(doc->GetEntryCounter(), counter);
  EXPECT_FALSE(doc->IsModified());
}

// These cases call ImportKeePassXmlBuffer with a builder directly, skipping the file run.
TEST(KeePassXmlImport, EdgeDocuments) {
  struct Case {
    const char* xml;
    const char* dump;
  } cases[] = {
      // No Root: nothing to import, still a success.
      {"<KeePassFile><Meta/></KeePassFile>", ""},
      // Only the first Root counts; entries straight below it land in the target.
      {"<KeePassFile><Root><Entry><String><Key>Title</Key><Value>T</Value></String></Entry>"
       "</Root><Root><Group><Name>Second</Name></Group></Root></KeePassFile>",
       "[E] T\n"},
      // The last Key and Value of a String count; other keys with a line feed are memos.
      {"<KeePassFile><Root><Group><Name>G</Name><Name>ignored</Name><Entry><String>"
       "<Key>x</Key><Key>Custom</Key><Value>a\nb</Value></String></Entry></Group></Root>"
       "</KeePassFile>",
       "[F] G\n  [E] <no name>\n    memo Custom=a\\r\\nb\n"},
  };
  for (const Case& c : cases) {
    auto doc = NewDoc();
    CImportBuilder builder(*doc, nullptr);
    std::string xml = c.xml;
    CImportResult result = ImportKeePassXmlBuffer(xml, builder);
    ASSERT_TRUE(result.Ok()) << c.xml;
    // The dump is taken after Commit, once the builder has handed its result to the document.
    builder.Commit();
    EXPECT_EQ(Dump(*doc->GetRoot()), c.dump) << c.xml;
  }
}

// Each group adds one level, so one group would put the entry at depth 2. With kDepth groups the
// deepest node, the last in the subtree, sits at kDepth + 1.
TEST(KeePassXmlImport, GroupsNestedThousandsDeep) {
  constexpr int kDepth = 20000;  // far deeper than a recursive walk could go
  std::string xml = "<KeePassFile><Root>";
  for (int i = 0; i < kDepth; ++i) xml += "<Group><Name>g</Name>";
  xml += "<Entry><String><Key>Title</Key><Value>deep</Value></String></Entry>";
  for (int i = 0; i < kDepth; ++i) xml += "</Group>";
  xml += "</Root></KeePassFile>";
  auto doc = NewDoc();
  CImportBuilder builder(*doc, nullptr);
  ASSERT_TRUE(ImportKeePassXmlBuffer(xml, builder).Ok());
  builder.Commit();
  const CEntry* node = doc->GetRoot()->GetLastInSubtree();
  EXPECT_EQ(node->GetName().view(), u"deep");
  EXPECT_EQ(node->GetDepth(), kDepth + 1);
}

TEST(KeePassXmlImport, CancelledImportLeavesTheDocumentAsItWas) {
  std::string xml = "<KeePassFile><Root><Group><Name>G</Name>";
  for (int i = 0; i < 3000; ++i)
    xml += "<Entry><String><Key>Title</Key><Value>e</Value></String></Entry>";
  xml += "</Group></Root></KeePassFile>";
  TempDir dir;
  WriteFile(dir / "many.xml", xml);
  auto doc = NewDoc();
  uint32_t counter = doc->GetEntryCounter();
  int calls = 0;
  // The callback answers true on its first call and false on its second, once calls reaches 2,
  // which cancels the run.
  CImportResult result = RunFileImport(*doc, nullptr, kImportKeePassXml, dir / "many.xml",
                                       [&](uint64_t done, uint64_t total) {
                                         // The reported progress never passes the total.
                                         EXPECT_LE(done, total);
                                         return ++calls < 2;
                                       });
  // A cancelled run reports kCancelled and, like a failure, leaves no folders, the counter
  // unchanged and the document unmodified.
  EXPECT_EQ(result.status, CImportResult::kCancelled);
  EXPECT_EQ(doc->GetRoot()->GetFirstChild(), nullptr);
  EXPECT_EQ(doc->GetEntryCounter(), counter);
  EXPECT_FALSE(doc->IsModified());
}

}  // namespace
}  // namespace quillock::test
