// The Passwort Tresor and EWallet importers and format recognition.
#include <gtest/gtest.h>

#include "framework/unicode.h"
#include "interchange/ewallet_import.h"
#include "interchange/import_run.h"
#include "interchange/tresor_import.h"
#include "interchange_fixture.h"

namespace quillock::test {
namespace {

// The expected dump is the whole imported tree: "[F]" is a folder, "[E]" an entry, and each data
// object is shown as kind, label and value. Memo line breaks appear as the escaped text \r\n, an
// item outside any group lands at the root, and an item without a name is listed as "<no name>".
TEST(TresorImport, GroupsItemsEntitiesAndValuesOverSeveralLines) {
  auto doc = NewDoc();
  // RunFileImport reads the fixture and fills the document in one call. The UTF-16 message is
  // converted only to explain a failed assertion.
  CImportResult result = RunFileImport(*doc, nullptr, kImportTresor, Fixture("tresor.xml"));
  ASSERT_TRUE(result.Ok()) << Utf16ToUtf8(result.message);
  EXPECT_EQ(Dump(*doc->GetRoot()),
            "[F] Internet & Mail\n"
            "  [E] Web shop\n"
            "    url URL=http://shop.example.com/?a=1&b=2\n"
            "    text Benutzername=Müller\n"
            "    password Passwort=geheim<1>&lt;\n"
            "    memo Bemerkung=Line one\\r\\nLine two\n"
            "  [F] Mail\n"
            "    [E] Mailbox\n"
            "      text Benutzername=post\n"
            "      password Passwort=pa\"ss\n"
            "      memo Bemerkung=written over\\r\\ntwo lines\n"
            "[E] Outside\n"
            "  password Passwort=x\n"
            "[E] <no name>\n"
            "  password Passwort=no name\n");
}

// The import must still report Ok for every case here, because tags out of place are tolerated
// rather than treated as errors.
TEST(TresorImport, TagsOutOfPlace) {
  struct Case {
    const char* text;
    const char* dump;
  } cases[] = {
      // Item tags before any item and a second "</Group>" are ignored.
      {"<itemname>x</itemname></Group><PassItem><itemname>A</itemname>", "[E] A\n"},
      // A value without its closing tag right behind it is skipped.
      {"<PassItem><itemname>A<url>u</url></itemname><password>p</password>",
       "[E] <no name>\n  url URL=u\n  password Passwort=p\n"},
      // Unknown entities stay; numeric references outside Unicode become U+FFFD.
      {"<PassItem><itemname>&nbsp;&#x110000;&#65;&#x1F600;</itemname>",
       "[E] &nbsp;\xEF\xBF\xBD"
       "A\xF0\x9F\x98\x80\n"},
  };
  // Each case gets its own document and builder, so entries from one case cannot show up in the
  // next case's dump.
  for (const Case& c : cases) {
    auto doc = NewDoc();
    CImportBuilder builder(*doc, nullptr);
    // ImportTresorText takes UTF-16, so the UTF-8 literal is converted first. The builder is
    // committed before the document is dumped.
    ASSERT_TRUE(ImportTresorText(Utf8ToUtf16(c.text), builder).Ok());
    builder.Commit();
    EXPECT_EQ(Dump(*doc->GetRoot()), c.dump) << c.text;
  }
}

// The labels decide the kinds. PIN2 becomes a password, Web Site a url and Card Notes a memo whose
// following lines are joined with CR LF, their leading spaces kept. Other labels stay text,
// including those of the general-purpose "Router" card.
TEST(EWalletImport, CategoriesCardsLabelsMemosAndGeneralPurposeCards) {
  auto doc = NewDoc();
  CImportResult result = RunFileImport(*doc, nullptr, kImportEWallet, Fixture("ewallet.txt"));
  ASSERT_TRUE(result.Ok()) << Utf16ToUtf8(result.message);
  EXPECT_EQ(Dump(*doc->GetRoot()),
            "[F] Credit Cards\n"
            "  [E] Visa Gold\n"
            "    text Card Number=4111 1111 1111 1111\n"
            "    text Expiration Date=12/27\n"
            "    password PIN2=1234\n"
            "    text Other Info=back office\n"
            "    text Otherwise=unknown label\n"
            "    url Web Site=https://visa.example.com\n"
            "    memo Card Notes=call the bank\\r\\n  before travelling\\r\\nPIN 9999\n"
            "  [E] Second Card\n"
            "    password Password=hunter2\n"
            "[F] Misc\n"
            "  [E] Router\n"
            "    text Host=Alpha\n"
            "    text Label2=Beta\n"
            "    text Seventh=Value seven\n"
            "  [E] After GP\n"
            "    url URL=http://after.example.com\n");
}

// Worked examples of ParseEWalletField. "pin 12" gives label "PIN" and value "12", and a trailing
// colon is dropped from the label. "Doctor's Phone # 555" keeps the "#". "Textual note" is kind 0
// with label "Textual", so "Text" is only matched as a whole word. A single word like "Word" is no
// field at all.
TEST(EWalletImport, FieldLines) {
  struct Case {
    const char* line;
    bool field;
    const char* label;
    const char* value;
    int kind;
  } cases[] = {
      {"PIN2 1234", true, "PIN2", "1234", 1},
      {"pin 12", true, "PIN", "12", 1},
      {"Other Information: x", true, "Other Information", "x", 0},
      {"Doctor's Phone # 555", true, "Doctor's Phone #", "555", 0},
      {"Text", true, "Text", "", 2},
      {"Textual note", true, "Textual", "note", 0},
      {"Word", false, "", "", 0},
  };
  for (const Case& c : cases) {
    CEWalletField field;
    std::u16string line = Utf8ToUtf16(c.line);
    // ASSERT stops at a wrong recognition, since checking label and value would then say nothing.
    ASSERT_EQ(ParseEWalletField(line, field), c.field) << c.line;
    // For a line that is not a field, the contents of field are left unchecked.
    if (!c.field) continue;
    EXPECT_EQ(Utf16ToUtf8(field.label), c.label) << c.line;
    EXPECT_EQ(Utf16ToUtf8(field.value), c.value) << c.line;
    EXPECT_EQ(field.kind, c.kind) << c.line;
  }
}

// The .KVAULT extension wins whatever the bytes are. XML files are told apart by their first
// lines, including UTF-16LE text. An eWallet text starts with a "Category:" line. CSV is found
// with a BOM, with tabs or with semicolons, while plain prose and binary data give kImportNone.
TEST(DetectImportFormat, ByExtensionAndFirstLines) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    ImportFormat format;
  } cases[] = {
      {"x.KVAULT", "anything", kImportKVault},
      {"t.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE PasswortTresor>\n", kImportTresor},
      {"k.xml", Encode("<?xml version=\"1.0\"?>\r\n<KeePassFile>\r\n", "utf16le"),
       kImportKeePassXml},
      {"e.txt", "Category: A\ncard name B\n", kImportEWallet},
      {"c.csv", Encode("a;b\n1,2\n", "utf8bom"), kImportCsv},
      {"t.tsv", "a\tb\n", kImportCsv},
      {"s.csv", "a;b\n1;2\n", kImportCsv},
      {"n.txt", "nothing to see\nhere\n", kImportNone},
      {"b.bin", std::string("\x00\x01\xFF\xFE\x80", 5) + std::string(200000, 'x'), kImportNone},
  };
  // Each case writes its bytes under its own name in the temporary directory, then detection reads
  // the file back.
  for (const Case& c : cases) {
    WriteFile(dir / c.name, c.bytes);
    EXPECT_EQ(DetectImportFormat(dir / c.name), c.format) << c.name;
  }
  // A file that does not exist is expected to come back as kImportKVault, not kImportNone.
  EXPECT_EQ(DetectImportFormat(dir / "missing.csv"), kImportKVault);
  // The file-dialog pattern is a single string with extensions separated by ';'.
  EXPECT_EQ(ImportFilePattern(), u"*.kvault;*.csv;*.txt;*.xml");
}

}  // namespace
}  // namespace quillock::test
