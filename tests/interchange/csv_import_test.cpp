// Comma-separated import: splitting, guessing, reading every encoding,
// records over several lines, columns and placement.
#include "interchange/csv_import.h"

#include <gtest/gtest.h>

#include "framework/unicode.h"
#include "interchange/import_run.h"
#include "interchange_fixture.h"

namespace quillock::test {
namespace {

// Splits one record with the given separator and qualifier (third setting off) and returns the
// fields as UTF-8, so failures print readably.
std::vector<std::string> Split(const char* record, const char* separator, char16_t qualifier) {
  std::vector<SecureString> fields;
  CCsvSettings settings{Utf8ToUtf16(separator), qualifier, false};
  SplitCsvRecord(Utf8ToUtf16(record), settings, fields);
  std::vector<std::string> out;
  for (const auto& f : fields) out.push_back(Utf16ToUtf8(f.view()));
  return out;
}

using Fields = std::vector<std::string>;

// Traced cases: a doubled qualifier inside quotes gives one qualifier. Text after a closing
// qualifier up to the next separator is dropped ("a,b" then junk gives "a,b"). An unclosed quote
// runs to the end of the record. Tabs outside quotes are removed, tabs inside are kept. An empty
// separator gives no fields, and a trailing separator gives an empty last field.
TEST(CsvSplit, Records) {
  struct Case {
    const char* record;
    const char* separator;
    char16_t qualifier;
    Fields fields;
  } cases[] = {
      {"a,b", ",", u'"', {"a", "b"}},
      {"a,", ",", u'"', {"a", ""}},
      {",", ",", u'"', {"", ""}},
      {"a", "", u'"', {}},
      {"\"x\"\"y\"\"z\",b", ",", u'"', {"x\"y\"z", "b"}},
      {"\"a,b\"junk,c", ",", u'"', {"a,b", "c"}},
      {"\"open, never closed", ",", u'"', {"open, never closed"}},
      {"\"tab\tkept\",un\tquoted", ",", u'"', {"tab\tkept", "unquoted"}},
      {"say \"\"hi\"\",x", ",", u'"', {"say \"hi\"", "x"}},
      {"'it''s',b", ",", u'\'', {"it's", "b"}},
      {"\"no qualifier\",b", ",", 0, {"\"no qualifier\"", "b"}},
      {"a::b::", "::", u'"', {"a", "b", ""}},
      {"\"multi\nline\",z", ",", u'"', {"multi\nline", "z"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Split(c.record, c.separator, c.qualifier), c.fields) << c.record;
}

TEST(CsvGuess, SeparatorQualifierHeaderAndTypes) {
  std::vector<SecureString> lines = {SecureString(u"Title;User;Password;URL"),
                                     SecureString(u"Mail;jane;pw;https://m.example.com/x"),
                                     SecureString(u"Bank;joe;p;w;https://b.example.com/")};
  // ";" is in every line, even though the third has one more; no line has quotes, so the qualifier
  // is 0. The column types come from the header names.
  CCsvGuess guess = GuessCsvSettings(lines);
  ASSERT_TRUE(guess.separatorFound);
  EXPECT_EQ(guess.separator, u";");
  EXPECT_EQ(guess.qualifier, 0);
  EXPECT_TRUE(guess.header);
  EXPECT_EQ(guess.types,
            (std::vector<CsvColumnType>{CsvColumnType::kEntryName, CsvColumnType::kText,
                                        CsvColumnType::kPassword, CsvColumnType::kUrl}));

  // Tabs count; the double quote wins over the single; no known header.
  lines = {SecureString(u"\"a\"\t\"b's\""), SecureString(u"\"c\"\t\"d\"")};
  guess = GuessCsvSettings(lines);
  EXPECT_EQ(guess.separator, u"\t");
  EXPECT_EQ(guess.qualifier, u'"');
  EXPECT_FALSE(guess.header);

  // A character missing from a later line cannot be the separator.
  lines = {SecureString(u"a,b;c"), SecureString(u"d;e")};
  // "," appears only in the first line, so ";" is chosen.
  EXPECT_EQ(GuessCsvSettings(lines).separator, u";");
  lines = {SecureString(u"plain words only")};
  // A line with no candidate character leaves separatorFound false; the other guess fields are not
  // checked then.
  EXPECT_FALSE(GuessCsvSettings(lines).separatorFound);

  // Header matching ignores case (NOTES) and knows German words. A word inside a longer header
  // counts ("Mein Passwort"), though "password groups" gives a folder name, not a password.
  // "Group" alone counts as a folder tree, and "Username" gives no type.
  struct TypeCase {
    const char16_t* header;
    std::optional<CsvColumnType> type;
  } types[] = {
      {u"Kategorie", CsvColumnType::kFolderName},
      {u"password groups", CsvColumnType::kFolderName},
      {u"Mein Passwort", CsvColumnType::kPassword},
      {u"Web site", CsvColumnType::kUrl},
      {u"Group Tree", CsvColumnType::kFolderTree},
      {u"Group", CsvColumnType::kFolderTree},
      {u"NOTES", CsvColumnType::kMemo},
      {u"Username", std::nullopt},
  };
  for (const TypeCase& t : types) EXPECT_EQ(GuessColumnType(t.header), t.type);
}

// One file in every encoding the reader knows gives the same entries.
TEST(CsvImport, EveryEncoding) {
  // Mixes CRLF, LF and a lone CR as line ends, and includes a blank line and leading spaces. The
  // Group column uses both backslash and slash. As the expected text shows, the blank line is
  // skipped, "   Café" is trimmed, "Work\Mail" nests two folders, and "Work/" stays one folder
  // with the slash in its name.
  const char* text =
      "Title;User name;Password;Group\r\n"
      "Bücherei;Müller;€uro;Work\\Mail\r\n"
      "\r\n"
      "   Café;Zoë;x;Work\\Mail\n"
      "Bank;jo;y;Work/\r";
  const char* expected =
      "[F] Work\n"
      "  [F] Mail\n"
      "    [E] Bücherei\n"
      "      text User name=Müller\n"
      "      password Password=€uro\n"
      "    [E] Café\n"
      "      text User name=Zoë\n"
      "      password Password=x\n"
      "[F] Work/\n"
      "  [E] Bank\n"
      "    text User name=jo\n"
      "    password Password=y\n";
  TempDir dir;
  // Every non-ASCII character here (ü, €, é, ë) also exists in cp1252, so all five encodings must
  // give the same tree.
  for (const char* encoding : {"utf8", "utf8bom", "utf16le", "utf16be", "cp1252"}) {
    WriteFile(dir / "in.csv", Encode(text, encoding));
    CCsvImport csv(dir / "in.csv");
    csv.GuessAndLoad();
    auto doc = NewDoc();
    CImportBuilder builder(*doc, nullptr);
    CImportResult result = Finish(builder, csv.Import(builder));
    ASSERT_TRUE(result.Ok()) << encoding;
    EXPECT_EQ(Dump(*doc->GetRoot()), expected) << encoding;
  }
}

TEST(CsvImport, QuotedFieldsOverSeveralLinesAndUnclosedQuotes) {
  TempDir dir;
  WriteFile(dir / "in.csv",
            "\"Title\",\"Notes\",\"URL\"\n"
            "\"Multi\",\"line one\n"
            "  line two, with comma\n"
            "\",\"http://a.example.com/\"\n"
            "\"Broken, never closed,z\n"
            "After,plain,http://b.example.com/x\n");
  CCsvImport csv(dir / "in.csv");
  csv.GuessAndLoad();
  // Four records: the header, the quoted record spread over three lines, the unclosed one and
  // After.
  ASSERT_EQ(csv.Records().size(), 4u);
  EXPECT_TRUE(csv.Settings().header);
  auto doc = NewDoc();
  CImportBuilder builder(*doc, nullptr);
  ASSERT_TRUE(Finish(builder, csv.Import(builder)).Ok());
  // A line break inside the quoted memo is stored as CRLF, which Dump shows as an escaped \r\n.
  // The unclosed quote ends with its own line, so "Broken, never closed,z" becomes a name alone
  // and After stays a separate record.
  EXPECT_EQ(Dump(*doc->GetRoot()),
            "[E] Multi\n"
            "  memo Notes=line one\\r\\n  line two, with comma\\r\\n\n"
            "  url URL=http://a.example.com/\n"
            "[E] Broken, never closed,z\n"
            "[E] After\n"
            "  memo Notes=plain\n"
            "  url URL=http://b.example.com/x\n");
}

TEST(CsvImport, NamesPlacementColumnsAndSelection) {
  TempDir dir;
  WriteFile(dir / "in.csv",
            "https://www.example.com/login,u1,Work\\Mail,Inbox,secret\n"
            "mail.example.org,u2,Work\\Mail,Inbox,x\n"
            ",u3,\\Deep\\,,y\n"
            "short\n");
  CCsvImport csv(dir / "in.csv");
  csv.GuessAndLoad();
  // No known header name in the first line, so no header is guessed and columns are named "Column
  // N".
  ASSERT_EQ(csv.Columns().size(), 5u);
  EXPECT_FALSE(csv.Settings().header);
  EXPECT_EQ(csv.Columns()[0].name, u"Column 1");
  csv.SetColumnType(0, CsvColumnType::kUrl);
  csv.Columns()[1].prompt = u"Login";
  csv.SetColumnType(2, CsvColumnType::kFolderTree);
  csv.SetColumnType(3, CsvColumnType::kFolderName);
  // An excluded column is not imported, which is why "secret", "x" and "y" appear nowhere in the
  // dump.
  csv.Columns()[4].excluded = true;

  // A second single-use column of a type takes it from the first.
  CCsvImport other(dir / "in.csv");
  other.GuessAndLoad();
  other.SetColumnType(2, CsvColumnType::kFolderTree);
  other.SetColumnType(3, CsvColumnType::kFolderTree);
  // The column that had the single-use type first falls back to text.
  EXPECT_EQ(other.Columns()[2].type, CsvColumnType::kText);

  auto doc = NewDoc();
  // The existing root folder "Work" is reused rather than duplicated: the dump shows one Work, and
  // it gets only one child, Mail.
  CEntry* work = doc->InsertEntry(nullptr, doc->CreateEntry(u"Work", true), true);
  CImportBuilder builder(*doc, nullptr);
  ASSERT_TRUE(Finish(builder, csv.Import(builder)).Ok());
  // Row 3 traced: an empty URL gives "<no name>". The tree "\Deep\" loses its leading separator,
  // keeps the trailing one, and becomes folder "Deep\". The one-field record "short" lands at the
  // root with only its URL.
  EXPECT_EQ(Dump(*doc->GetRoot()),
            "[F] Work\n"
            "  [F] Mail\n"
            "    [F] Inbox\n"
            "      [E] www.example.com\n"
            "        url Column 1=https://www.example.com/login\n"
            "        text Login=u1\n"
            "      [E] mail.example.org\n"
            "        url Column 1=mail.example.org\n"
            "        text Login=u2\n"
            "[F] Deep\\\n"
            "  [E] <no name>\n"
            "    text Login=u3\n"
            "[E] short\n"
            "  url Column 1=short\n");
  EXPECT_EQ(work->CountChildren(), 1);

  // Only the selected records; the header record never becomes an entry.
  CCsvSettings settings = csv.Settings();
  // Turning the header on renames the columns from the first record's values. A prompt the user
  // set is kept by column position.
  settings.header = true;
  csv.SetSettings(settings);
  EXPECT_EQ(csv.Columns()[0].name, u"https://www.example.com/login");
  EXPECT_EQ(csv.Columns()[1].prompt, u"Login");  // survives by position
  auto second = NewDoc();
  CImportBuilder selected(*second, nullptr);
  std::vector<size_t> rows = {0, 3};
  // Row indexes count the header record: row 0 is the header and is skipped, and row 3 ("short")
  // is imported with the header text as its prompt.
  ASSERT_TRUE(Finish(selected, csv.Import(selected, &rows)).Ok());
  EXPECT_EQ(Dump(*second->GetRoot()), "[E] short\n  url https://www.example.com/login=short\n");
}

TEST(CsvImport, NoDataAndUnreadableFiles) {
  TempDir dir;
  CCsvImport missing(dir / "missing.csv");
  // A missing file leaves no records and sets a load error. Import then fails with the no-data
  // message instead of adding anything.
  missing.GuessAndLoad();
  EXPECT_TRUE(missing.Records().empty());
  EXPECT_FALSE(missing.LoadError().empty());
  auto doc = NewDoc();
  CImportBuilder builder(*doc, nullptr);
  CImportResult result = missing.Import(builder);
  EXPECT_EQ(result.status, CImportResult::kFailed);
  EXPECT_EQ(result.message, u"No data found. Check settings, then try again.");

  // Bytes that claim UTF-8 by their mark but are not: a clear error.
  WriteFile(dir / "bad.csv",
            "\xEF\xBB\xBF"
            "a,b\n\xFF\xFE,c\n");
  CCsvImport bad(dir / "bad.csv");
  // The byte order mark selects UTF-8, and the invalid bytes make the whole file rejected, not
  // just one bad line.
  bad.GuessAndLoad();
  EXPECT_TRUE(bad.Records().empty());
  EXPECT_EQ(bad.LoadError(), u"Invalid encoding.");
}

TEST(SplitFolderTree, Paths) {
  struct Case {
    const char16_t* path;
    std::vector<std::u16string> names;
  } cases[] = {
      {u"Work\\Mail", {u"Work", u"Mail"}},
      {u"Work/Mail/", {u"Work", u"Mail/"}},
      {u"/Root//Sub", {u"Root/", u"Sub"}},
      {u"", {}},
      {u"\\", {u"\\"}},
  };
  // Traced: a leading separator is dropped and a trailing one stays in the last name. Of a doubled
  // slash the first stays in the name ("/Root//Sub" gives "Root/" and "Sub"). A lone backslash is
  // kept as a name, and an empty path gives no names.
  for (const Case& c : cases) EXPECT_EQ(SplitFolderTree(c.path), c.names) << Utf16ToUtf8(c.path);
  EXPECT_EQ(UrlHost(u"https://a.b/c/d"), u"a.b");
  // The host is found with or without a scheme.
  EXPECT_EQ(UrlHost(u"a.b/c"), u"a.b");
}

}  // namespace
}  // namespace quillock::test
