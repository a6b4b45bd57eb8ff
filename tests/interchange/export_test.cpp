// Export: scope, the text and tab-separated layouts, the HTML export and the
// export file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "framework/unicode.h"
#include "interchange/csv_import.h"
#include "interchange/export_run.h"
#include "interchange/html_export.h"
#include "interchange/import_run.h"
#include "interchange/kvault_import.h"
#include "interchange/text_export.h"
#include "interchange_fixture.h"
#include "model/find.h"
#include "model/tan_list.h"

namespace quillock::test {
namespace {

// Copies the secure buffer into a std::string so the tests can compare and search it.
std::string Text(const SecureBytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Root: Mail (entry), Work/ { Bank (entry), Old/ { Card (entry) } }, Empty (entry).
struct Sample {
  std::unique_ptr<CMainDoc> doc = NewDoc();
  CEntry* mail;
  CEntry* work;
  CEntry* bank;
  CEntry* old;
  CEntry* card;
  CEntry* empty;
  Sample() {
    mail = AddNode(*doc, nullptr, u"Mail");
    AddObject(*mail, kKindText, u"User", u"jane");
    AddObject(*mail, kKindPassword, u"Password", u"p\tw");
    AddObject(*mail, kKindMemo, u"Notes", u"line 1\r\nline 2");
    work = AddNode(*doc, nullptr, u"Work", true);
    bank = AddNode(*doc, work, u"Bank");
    AddObject(*bank, kKindText, u"User", u"joe");
    AddObject(*bank, kKindPassword, u"PIN", u"1234");
    old = AddNode(*doc, work, u"Old", true);
    card = AddNode(*doc, old, u"Card");
    AddObject(*card, kKindURL, u"URL", u"https://x.example.com/?a=1&b=<2>");
    empty = AddNode(*doc, nullptr, u"Empty");
  }
  // Paths of the entries ScopeEntries picks, joined with " | ", in the order it returns them.
  std::vector<std::string> Names(const CEntry* chosen, int scope) {
    std::vector<std::string> names;
    for (const CEntry* e : ScopeEntries(*doc, chosen, scope))
      names.push_back(Utf16ToUtf8(EntryPath(*e).view()));
    return names;
  }
};

TEST(ExportScope, EntriesAndPaths) {
  Sample s;
  using Names = std::vector<std::string>;
  // kScopeAll lists every entry depth-first in insertion order and leaves out the folders. The
  // chosen entry is ignored, as the next line checks.
  EXPECT_EQ(s.Names(nullptr, kScopeAll),
            (Names{"Mail", "Work | Bank", "Work | Old | Card", "Empty"}));
  EXPECT_EQ(s.Names(s.work, kScopeAll), s.Names(nullptr, kScopeAll));
  EXPECT_EQ(s.Names(s.doc->GetRoot(), kScopeFolder), (Names{"Mail", "Empty"}));
  EXPECT_EQ(s.Names(s.work, kScopeFolder), (Names{"Work | Bank"}));
  // With an entry chosen, kScopeFolder uses the folder holding it: Card is alone in Old.
  EXPECT_EQ(s.Names(s.card, kScopeFolder), (Names{"Work | Old | Card"}));
  // kScopeSubfolders takes the chosen folder's whole subtree, unlike kScopeFolder, which gave only
  // Bank.
  EXPECT_EQ(s.Names(s.work, kScopeSubfolders), (Names{"Work | Bank", "Work | Old | Card"}));

  // For HTML ".txt" becomes ".htm" but ".html" is kept. A missing extension is added, and another
  // format's extension is replaced.
  EXPECT_EQ(AdjustExtension("/t/x.txt", kExportHtml), "/t/x.htm");
  EXPECT_EQ(AdjustExtension("/t/x.html", kExportHtml), "/t/x.html");
  EXPECT_EQ(AdjustExtension("/t/x", kExportCsv), "/t/x.csv");
  EXPECT_EQ(AdjustExtension("/t/x.htm", kExportKVault), "/t/x.kvault");
}

TEST(TextExport, Layout) {
  Sample s;
  std::vector<const CEntry*> entries = {s.mail, s.empty, s.card};
  // Lines end in CRLF: a heading with the source path, then each entry's path and
  // "prompt<TAB>value" lines, then a blank line. Values are written raw, so the tab in the
  // password and the memo's line break pass through. Entries keep the given order, not tree order.
  EXPECT_EQ(Text(WriteTextExport(entries, "/home/a/p.kvault")),
            "Textfile exported from /home/a/p.kvault\r\n\r\n"
            "Mail\r\nUser\tjane\r\nPassword\tp\tw\r\nNotes\tline 1\r\nline 2\r\n\r\n"
            "Empty\r\n\r\n"
            "Work | Old | Card\r\nURL\thttps://x.example.com/?a=1&b=<2>\r\n\r\n");
}

TEST(CsvExport, ColumnModesAndEncodings) {
  Sample s;
  std::vector<const CEntry*> entries = ScopeEntries(*s.doc, nullptr, kScopeAll);
  // Prompt-and-content mode: one column per object slot, labelled "...", with memos in a last
  // Notes column where line breaks become spaces. Shorter rows are padded with empty fields. The
  // tab inside "p\tw" is not escaped.
  EXPECT_EQ(Text(WriteCsvExport(entries, kColumnsPromptAndContent, ExportEncoding::kAnsi)),
            "Entry\t...\t...\tNotes\r\n"
            "Mail\tUser: jane\tPassword: p\tw\tNotes: line 1 line 2\r\n"
            "Work | Bank\tUser: joe\tPIN: 1234\t\r\n"
            "Work | Old | Card\tURL: https://x.example.com/?a=1&b=<2>\t\t\r\n"
            "Empty\t\t\t\r\n");
  // Unique-headers mode: one column per distinct prompt, in the order first seen (User, Password,
  // Notes, PIN, URL), and each value goes under its prompt.
  EXPECT_EQ(Text(WriteCsvExport(entries, kColumnsUniqueHeaders, ExportEncoding::kAnsi)),
            "Entry\tUser\tPassword\tNotes\tPIN\tURL\r\n"
            "Mail\tjane\tp\tw\tline 1 line 2\t\t\r\n"
            "Work | Bank\tjoe\t\t\t1234\t\r\n"
            "Work | Old | Card\t\t\t\t\thttps://x.example.com/?a=1&b=<2>\r\n"
            "Empty\t\t\t\t\t\r\n");

  CEntry* euro = AddNode(*s.doc, nullptr, u"€ and ☃");
  std::vector<const CEntry*> one = {euro};
  struct Case {
    ExportEncoding encoding;
    std::string bytes;
    size_t unmappable;
  } cases[] = {
      {ExportEncoding::kAnsi, "Entry\r\n\x80 and ?\r\n", 1},
      {ExportEncoding::kUtf8,
       "\xEF\xBB\xBF"
       "Entry\r\n\xE2\x82\xAC and \xE2\x98\x83\r\n",
       0},
      {ExportEncoding::kUnicode, Encode("Entry\r\n€ and ☃\r\n", "utf16le"), 0},
      {ExportEncoding::kUnicodeBigEndian, Encode("Entry\r\n€ and ☃\r\n", "utf16be"), 0},
  };
  for (const Case& c : cases) {
    // Starts at 99 so the test shows the count is really written, including a zero.
    size_t unmappable = 99;
    EXPECT_EQ(Text(WriteCsvExport(one, kColumnsUniqueHeaders, c.encoding, &unmappable)), c.bytes);
    EXPECT_EQ(unmappable, c.unmappable);
  }
}

TEST(CsvExport, RoundTripThroughTheImportKeepsEveryField) {
  // ANSI is left out because it cannot hold these characters. The Unicode encodings must keep
  // commas, semicolons, quotes, "<" and characters outside the BMP intact through export and
  // import.
  for (ExportEncoding encoding :
       {ExportEncoding::kUtf8, ExportEncoding::kUnicode, ExportEncoding::kUnicodeBigEndian}) {
    auto doc = NewDoc();
    CEntry* a = AddNode(*doc, nullptr, u"A");
    AddObject(*a, kKindText, u"User", u"u1");
    AddObject(*a, kKindPassword, u"Password", u"secret");
    AddObject(*a, kKindURL, u"URL", u"https://a.example.com/");
    CEntry* folder = AddNode(*doc, nullptr, u"F", true);
    CEntry* b = AddNode(*doc, folder, u"Ünïcødé 😀");
    AddObject(*b, kKindText, u"User", u"名前, with; punctuation 'quoted'");
    AddObject(*b, kKindPassword, u"Password", u"𝄞 clef & <tags>");
    TempDir dir;
    CExportRequest request;
    request.format = kExportCsv;
    request.columnMode = kColumnsUniqueHeaders;
    request.encoding = encoding;
    request.target = dir / "out.csv";
    ASSERT_TRUE(RunExport(*doc, nullptr, request));

    CCsvImport csv(request.target);
    csv.GuessAndLoad();
    auto back = NewDoc();
    CImportBuilder builder(*back, nullptr);
    ASSERT_TRUE(Finish(builder, csv.Import(builder)).Ok());
    EXPECT_EQ(Dump(*back->GetRoot()), Dump(*doc->GetRoot()));
  }
}

TEST(HtmlExport, Document) {
  Sample s;
  CEntry* tricky = AddNode(*s.doc, nullptr, u"A < B & C");
  AddObject(*tricky, kKindText, u"<b>", u"%FILENAME% ☃ ü");
  std::vector<const CEntry*> entries = {s.mail, s.empty, tricky};
  // The date is passed in, so the output does not depend on the day the test runs.
  std::string html = Text(WriteHtmlExport(entries, "/home/a/p.kvault", u"01.02.2026"));
  EXPECT_EQ(html.find("<title>Tarnwick Quillock HTML Export</title>"), html.find("<title>"));
  EXPECT_NE(html.find("<b>Filename:</b> /home/a/p.kvault<br>"), std::string::npos);
  EXPECT_NE(html.find("<b>Date:</b> 01.02.2026</p>\n<h3>Mail</h3>"), std::string::npos);
  // A memo's CRLF becomes <br>.
  EXPECT_NE(html.find("<td width=\"80%\">line 1<br>line 2</td>"), std::string::npos);
  // An entry without objects: heading and an empty table.
  EXPECT_NE(html.find("<h3>Empty</h3>\n<table width=\"100%\" border=\"1\" style=\"border-collapse: "
                      "collapse; border-color: gray;\">\n</table>\n"),
            std::string::npos);
  // "<" and "&" are escaped in headings, and "<" and ">" in prompts.
  EXPECT_NE(html.find("<h3>A &lt; B &amp; C</h3>"), std::string::npos);
  EXPECT_NE(html.find("<b>&lt;b&gt;</b>"), std::string::npos);
  // ☃ becomes a numeric character reference, while ü is written as one byte rather than UTF-8.
  // "%FILENAME%" inside a value is left as typed.
  EXPECT_NE(html.find("%FILENAME% &#9731; \xFC</td>"), std::string::npos);
  EXPECT_EQ(html.find("</body>"), html.rfind("</body>"));
  // The document closes exactly once, right after the last entry's table.
  EXPECT_TRUE(html.ends_with("</table>\n</body>\n</html>\n"));
}

TEST(HtmlExport, TanTable) {
  auto doc = NewDoc();
  CTANList list;
  list.SetKeyObject(&doc->GetKeyObject());
  for (int i = 1; i <= 7; ++i) {
    std::u16string n = Utf8ToUtf16(std::to_string(i));
    list.AddTAN(n, u"T<" + n);
  }
  // Marks the second TAN as used today with a note.
  list.GetTANs()[1].SetUsageTime(StartOfLocalDay(NowFileTime()));
  list.GetTANs()[1].SetNote(u"x");
  SecureString table = HtmlTanTable(list);
  std::string text = Utf16ToUtf8(table.view());
  // w1 = 3, w2 = 8 ("T&lt;1" + 2), w3 = use text + 2: as many columns as fit 80.
  ASSERT_TRUE(text.starts_with("<pre>")) << text;
  ASSERT_TRUE(text.ends_with("</pre>")) << text;
  EXPECT_TRUE(text.starts_with("<pre>1  T&lt;1  ")) << text;
  // A used TAN is struck through.
  EXPECT_NE(text.find("\n2  <strike>T&lt;2</strike>  <strike>"), std::string::npos) << text;
  size_t rows = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  size_t w3 = Utf16ToUtf8(FormatShortDate(StartOfLocalDay(NowFileTime()))).size() + 2 + 2;
  size_t columns = std::max<size_t>(1, 80 / (3 + 8 + w3));
  // The row count must be ceil(7 / columns). For example, a 10-character date makes w3 = 14, so
  // columns = 80 / 25 = 3 and rows = 3.
  EXPECT_EQ(rows, (7 + columns - 1) / columns) << text;
}

TEST(ExportFile, OwnerOnlyEvenOverAWiderOldFileAndErrors) {
  Sample s;
  TempDir dir;
  CExportRequest request;
  request.format = kExportText;
  request.target = dir / "out.txt";
  WriteFile(request.target, "old");
  ::chmod(request.target.c_str(), 0644);
  // The output starts from Bank with the default scope. The old 0644 file is replaced, and the
  // result must still be owner read and write only.
  ASSERT_TRUE(RunExport(*s.doc, s.bank, request));
  struct stat info {};
  ASSERT_EQ(::stat(request.target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_NE(ReadFile(request.target).find("Work | Bank\r\nUser\tjoe"), std::string::npos);

  request.target = dir / "missing" / "out.txt";
  std::u16string error;
  EXPECT_FALSE(RunExport(*s.doc, nullptr, request, &error));
  // A missing folder fails the export, and the error text starts with "Cannot open file.".
  EXPECT_EQ(error.rfind(u"Cannot open file.", 0), 0u);
}

TEST(KVaultExport, ScopeIntoAPasswordFileAndBackThroughTheImport) {
  Sample s;
  TempDir dir;
  CExportRequest request;
  request.format = kExportKVault;
  // kScopeSubfolders from Work exports the folder itself with its whole subtree, leaving Mail and
  // Empty out.
  request.scope = kScopeSubfolders;
  request.target = dir / "part.kvault";
  ASSERT_TRUE(RunExport(*s.doc, s.work, request));

  CMainDoc other;
  other.OpenWithPassword(request.target, u"pw", true);
  // The exported file gets a new salt rather than reusing the source's.
  EXPECT_NE(other.GetKeyObject().GetSalt(), s.doc->GetKeyObject().GetSalt());
  EXPECT_EQ(Dump(*other.GetRoot()),
            "[F] Work\n"
            "  [E] Bank\n"
            "    text User=joe\n"
            "    password PIN=1234\n"
            "  [F] Old\n"
            "    [E] Card\n"
            "      url URL=https://x.example.com/?a=1&b=<2>\n");

  auto doc = NewDoc(kCipherAES);
  CEntry* into = AddNode(*doc, nullptr, u"Into", true);
  CImportBuilder builder(*doc, into);
  // Importing into an AES document under "Into" reproduces the exported tree exactly.
  ASSERT_TRUE(Finish(builder, ImportPasswordFile(other, builder)).Ok());
  EXPECT_EQ(Dump(*into), Dump(*other.GetRoot()));
}

}  // namespace
}  // namespace quillock::test
