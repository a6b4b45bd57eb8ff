/*
 * Tests PTextFile, which reads and writes text lines in UTF-8, UTF-16 of either byte order or an
 * 8-bit code page. It detects the encoding from a byte-order mark when one is present and converts
 * line ends. ReadLines and Write wrap a full open, read or write, and close cycle, so each case
 * states only its encoding, line end and expected bytes or lines.
 */
#include "framework/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "framework/code_page.h"
#include "support/temp_dir.h"

namespace quillock {
namespace {

using namespace std::string_view_literals;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// An encoding of 0 means no preset, leaving the choice to the file's mark or the default.
std::vector<std::u16string> ReadLines(const std::filesystem::path& file, int encoding = 0) {
  PTextFile text;
  if (encoding) text.SetEncoding(encoding);
  text.Open(file, PTextFile::modeRead);
  std::vector<std::u16string> lines;
  std::u16string line;
  while (text.ReadString(line)) lines.push_back(line);
  return lines;
}

// Returns the raw bytes written so cases compare exact encodings; a lineEnd of 0 keeps the
// default, which writes \n as \r\n.
std::string Write(const std::filesystem::path& file, int encoding, std::u16string_view content,
                  int lineEnd = 0) {
  PTextFile text;
  if (encoding) text.SetEncoding(encoding);
  text.SetLineEnd(lineEnd);
  text.Open(file, PTextFile::modeWrite | PTextFile::modeCreate);
  text.WriteString(content);
  text.Close();
  return ReadFile(file);
}

TEST(PTextFile, WritesEachEncodingWithItsMarkAndLineEnds) {
  TempDir dir;
  std::filesystem::path file = dir / "out.txt";
  EXPECT_EQ(Write(file, PTextFile::kUtf8, u"a\nb"),
            "\xEF\xBB\xBF"
            "a\r\nb");
  EXPECT_EQ(Write(file, PTextFile::kUtf16LE, u"a\n\u20AC"),
            "\xFF\xFE"
            "a\0\r\0\n\0\xAC\x20"sv);
  EXPECT_EQ(Write(file, PTextFile::kUtf16BE, u"a"), "\xFE\xFF\0a"sv);
  EXPECT_EQ(Write(file, 0, u"x"),
            "\xFF\xFE"
            "x\0"sv);  // write-only default: UTF-16 LE
  // In the 8-bit code page ä maps to E4 and € to 80, while U+4E2D, which it cannot represent,
  // becomes '?'.
  EXPECT_EQ(Write(file, PTextFile::kAnsi, u"\u00E4\u20AC\n\u4E2D"), "\xE4\x80\r\n?");
  EXPECT_EQ(Write(file, PTextFile::kUtf8, u"1\n2\n", PTextFile::kLf),
            "\xEF\xBB\xBF"
            "1\n2\n");
  EXPECT_EQ(Write(file, PTextFile::kAnsi, u"1\n2", PTextFile::kCr), "1\r2");
  // Characters beyond U+FFFF as one four-byte sequence; lone halves as three bytes.
  EXPECT_EQ(Write(file, PTextFile::kUtf8, u"\U0001F600|\xD800"),
            "\xEF\xBB\xBF\xF0\x9F\x98\x80|\xED\xA0\x80");

  // With the mark switched off, the UTF-16 text and the 8-bit text, converted through the code
  // page first, both come out as the same two UTF-8 bytes C3 A4.
  PTextFile noMark;
  noMark.SetEncoding(PTextFile::kUtf8);
  noMark.SetWriteByteOrderMark(false);
  noMark.Open(file, PTextFile::modeWrite | PTextFile::modeCreate);
  noMark.WriteString(u"\u00E4");
  noMark.WriteString(std::string_view("\xE4"));  // 8-bit text through the code page
  noMark.Close();
  EXPECT_EQ(ReadFile(file), "\xC3\xA4\xC3\xA4");
  // New files are created with mode 0600.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Five inputs must give the same three lines: UTF-8 with a mark, UTF-8 without one read with a
// preset, an 8-bit file with lone CR line ends, and UTF-16 in both byte orders. A final line end
// adds no empty line.
TEST(PTextFile, ReadsEveryEncodingAndLineEndTheSame) {
  TempDir dir;
  std::filesystem::path file = dir / "in.txt";
  const std::vector<std::u16string> expected = {u"first \u00E4", u"", u"third \u20AC"};
  struct Case {
    std::string_view bytes;
    int preset;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "first \xC3\xA4\r\n\r\nthird \xE2\x82\xAC"sv,
       0},
      {"first \xC3\xA4\n\nthird \xE2\x82\xAC\n"sv, PTextFile::kUtf8},
      {"first \xE4\r\rthird \x80\r"sv, 0},  // ANSI, lone CR line ends
      {"\xFF\xFE"
       "f\0i\0r\0s\0t\0 \0\xE4\0\r\0\n\0\n\0t\0h\0i\0r\0d\0 \0\xAC\x20"sv,
       0},
      {"\xFE\xFF\0f\0i\0r\0s\0t\0 \0\xE4\0\r\0\r\0t\0h\0i\0r\0d\0 \x20\xAC"sv, 0},
  };
  for (const Case& c : cases) {
    WriteFile(file, c.bytes);
    EXPECT_EQ(ReadLines(file, c.preset), expected) << c.bytes.size();
  }
  // An empty file and a file holding only the mark both yield no lines.
  WriteFile(file, "");
  EXPECT_TRUE(ReadLines(file).empty());
  WriteFile(file, "\xEF\xBB\xBF");
  EXPECT_TRUE(ReadLines(file).empty());
  // A lone surrogate encoded as three bytes reads back as the single unit 0xD800 instead of
  // raising an error.
  WriteFile(file, "\xF0\x9F\x98\x80 \xED\xA0\x80");
  EXPECT_EQ(ReadLines(file, PTextFile::kUtf8),
            std::vector<std::u16string>{std::u16string(u"\U0001F600 ") + char16_t{0xD800}});

  // A 300-character line without a mark is read whole.
  std::u16string longLine(300, u'x');
  WriteFile(file, std::string(300, 'x') + "\r\nend");
  EXPECT_EQ(ReadLines(file), (std::vector<std::u16string>{longLine, u"end"}));
}

// Reading records the file's line end, CR here, and a later write through the same object reuses
// it, turning "three\n" into "three\r".
TEST(PTextFile, AnsiLineEndsAreKeptForWritingThroughTheSameObject) {
  TempDir dir;
  std::filesystem::path file = dir / "cr.txt";
  WriteFile(file, "one\rtwo\r");
  PTextFile text;
  text.Open(file, PTextFile::modeReadWrite);
  std::u16string line;
  ASSERT_TRUE(text.ReadString(line));
  EXPECT_EQ(line, u"one");
  EXPECT_EQ(text.GetLineEnd(), PTextFile::kCr);
  ASSERT_TRUE(text.ReadString(line));
  EXPECT_FALSE(text.ReadString(line));
  text.WriteString(u"three\n");
  text.Close();
  EXPECT_EQ(ReadFile(file), "one\rtwo\rthree\r");
  EXPECT_EQ(text.GetEncoding(), PTextFile::kEncodingUnknown);  // forgotten at Close
}

// The stop-character form returns text up to the first listed character, consumes that character
// and reports it in stop, with \r\n counting as \n. A maximum of 4 leaves room for three
// characters, and stop is 0 when the limit or the end of file ended the read.
TEST(PTextFile, BufferAndStopCharacterReads) {
  TempDir dir;
  std::filesystem::path file = dir / "csv.txt";
  WriteFile(file,
            "\xEF\xBB\xBF"
            "ab,cd\r\nefghij");
  PTextFile text;
  text.Open(file, PTextFile::modeRead);
  std::u16string part;
  char16_t stop = 0;
  ASSERT_TRUE(text.ReadString(part, 100, u",\n", &stop));
  EXPECT_EQ(part, u"ab");
  EXPECT_EQ(stop, u',');
  ASSERT_TRUE(text.ReadString(part, 100, u",\n", &stop));
  EXPECT_EQ(part, u"cd");
  EXPECT_EQ(stop, u'\n');
  ASSERT_TRUE(text.ReadString(part, 4, u",", &stop));  // the buffer holds three characters
  EXPECT_EQ(part, u"efg");
  EXPECT_EQ(stop, 0);
  ASSERT_TRUE(text.ReadString(part, 100, u",", &stop));
  EXPECT_EQ(part, u"hij");
  EXPECT_EQ(stop, 0);
  EXPECT_FALSE(text.ReadString(part, 100, u",", &stop));

  // The buffer form keeps the line feed; reads at position 0 skip the mark.
  text.SeekToBegin();
  // Without stop characters the result keeps the line end, reported as a single \n.
  ASSERT_TRUE(text.ReadString(part, 100));
  EXPECT_EQ(part, u"ab,cd\n");
  EXPECT_EQ(text.GetByteOrderMarkLength(), 3);
}

// Undecodable UTF-8 throws PTextFileException with kInvalidEncoding, and a missing code page
// throws one that carries the page number into its message.
TEST(PTextFile, ConversionErrorsCarryTheirCodeAndMessage) {
  TempDir dir;
  std::filesystem::path file = dir / "bad.txt";
  WriteFile(file, "abc\xE9\n");
  PTextFile utf8;
  utf8.SetEncoding(PTextFile::kUtf8);
  utf8.Open(file, PTextFile::modeRead);
  std::u16string line;
  try {
    utf8.ReadString(line);
    FAIL() << "no exception";
  } catch (const PTextFileException& e) {
    EXPECT_EQ(e.code(), PTextFileException::kInvalidEncoding);
    EXPECT_EQ(e.GetErrorMessage(), u"Invalid encoding.");
  }

  // A lead byte at end of file, a lead byte before a non-continuation byte, a five-byte form and a
  // lone continuation byte must each throw.
  for (std::string_view bad : {"\xC3"sv, "\xC3\x41"sv, "\xF8\x80\x80\x80\x80"sv, "\x80"sv}) {
    WriteFile(file, bad);
    EXPECT_THROW(ReadLines(file, PTextFile::kUtf8), PTextFileException);
  }

  ASSERT_FALSE(CodePageAvailable(4242));
  WriteFile(file, "abc\n");
  PTextFile ansi;
  ansi.SetCodePage(4242);
  ansi.Open(file, PTextFile::modeRead);
  try {
    ansi.ReadString(line);
    FAIL() << "no exception";
  } catch (const PTextFileException& e) {
    EXPECT_EQ(e.code(), PTextFileException::kCodePageNotInstalled);
    EXPECT_EQ(e.value(), 4242u);
    EXPECT_EQ(e.GetErrorMessage(), u"The required codepage 4242 is not installed on your system.");
  }

  // A UTF-16 file cut inside a character.
  WriteFile(file,
            "\xFF\xFE"
            "a\0b"sv);
  // An odd number of bytes after the UTF-16 mark throws PFileException rather than a conversion
  // error.
  EXPECT_THROW(ReadLines(file), PFileException);
}

TEST(PTextFile, OtherCodePagesAndDoubleByteCharacters) {
  TempDir dir;
  std::filesystem::path file = dir / "cp.txt";
  WriteFile(file, "\xC0\xE1\n");
  PTextFile cyrillic;
  cyrillic.SetCodePage(1251);
  cyrillic.Open(file, PTextFile::modeRead);
  std::u16string line;
  ASSERT_TRUE(cyrillic.ReadString(line));
  EXPECT_EQ(line, u"\u0410\u0431");

  if (!CodePageAvailable(932)) GTEST_SKIP() << "no Shift-JIS converter";
  // Shift-JIS: 0x82 0xA0 is HIRAGANA A; its second byte is not a line end.
  WriteFile(file, "\x82\xA0x\n\x82\x0A");
  PTextFile japanese;
  japanese.SetCodePage(932);
  japanese.Open(file, PTextFile::modeRead);
  ASSERT_TRUE(japanese.ReadString(line));
  EXPECT_EQ(line, u"\u3042x");
  EXPECT_NO_THROW(japanese.ReadString(line));  // an invalid pair is substituted, not fatal
  // A lead byte with nothing after it cannot be completed, so it throws PFileException instead of
  // being substituted.
  WriteFile(file, "x\x82");
  EXPECT_THROW(
      {
        PTextFile cut;
        cut.SetCodePage(932);
        cut.Open(file, PTextFile::modeRead);
        cut.ReadString(line);
      },
      PFileException);
}

// Open with an error pointer returns false and fills it in: a missing file gives NotFound with its
// name in the message, and a directory gives AccessDenied.
TEST(PTextFile, OpenErrorsAndEncodingRules) {
  TempDir dir;
  PTextFile text;
  std::optional<PFileException> error;
  EXPECT_FALSE(text.Open(dir / "missing.txt", PTextFile::modeRead, &error));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->GetKind(), PFileException::Kind::NotFound);
  EXPECT_NE(error->GetErrorMessage().find(u"missing.txt"), std::u16string::npos);
  EXPECT_FALSE(text.Open(dir.path(), PTextFile::modeRead, &error));
  EXPECT_EQ(error->GetKind(), PFileException::Kind::AccessDenied);

  std::u16string line;
  EXPECT_THROW(text.ReadString(line), PFileException);  // not open

  // SetEncoding succeeds only while the encoding is unknown and only for a known constant, so 9 is
  // refused.
  EXPECT_TRUE(text.SetEncoding(PTextFile::kUtf8));
  EXPECT_FALSE(text.SetEncoding(PTextFile::kAnsi));  // only while unknown
  EXPECT_FALSE(PTextFile().SetEncoding(9));

  // A mark in the file wins over a preset encoding.
  WriteFile(dir / "le.txt",
            "\xFF\xFE"
            "a\0"sv);
  // The UTF-8 preset from above is overridden by the file's UTF-16 LE mark.
  text.Open(dir / "le.txt", PTextFile::modeRead);
  EXPECT_EQ(text.GetEncoding(), PTextFile::kUtf16LE);
  ASSERT_TRUE(text.ReadString(line));
  EXPECT_EQ(line, u"a");
  text.Close();

  // Appending in place writes no second mark.
  text.SetEncoding(PTextFile::kUtf8);
  text.Open(dir / "app.txt", PTextFile::modeWrite | PTextFile::modeCreate);
  text.WriteString(u"a\n");
  text.Close();
  // Close forgets the encoding, so it is set again before reopening; modeNoTruncate keeps the
  // content, and SeekToEnd places the write after it.
  text.SetEncoding(PTextFile::kUtf8);
  text.Open(dir / "app.txt",
            PTextFile::modeWrite | PTextFile::modeCreate | PTextFile::modeNoTruncate);
  text.SeekToEnd();
  text.WriteString(u"b\n");
  text.Close();
  EXPECT_EQ(ReadFile(dir / "app.txt"),
            "\xEF\xBB\xBF"
            "a\r\nb\r\n");
}

}  // namespace
}  // namespace quillock
