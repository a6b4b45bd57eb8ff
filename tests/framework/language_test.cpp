/*
 * Tests how a language is chosen and loaded. The LanguageTest fixture points the program path into
 * a temporary folder, so SelectLanguage and ListLanguages look for "kvault" language files there.
 * WriteLanguage writes each file as a comment line, a FileVersion row and tab-separated "id, text"
 * rows. SelectLanguage takes a language id and a settings store, installs the chosen file as the
 * source for LoadString, and may rewrite the stored setting. ParseLanguageFile and
 * FindLanguageFile are tested on their own, without the fixture.
 */
#include "framework/language.h"

#include <gtest/gtest.h>

#include "framework/paths.h"
#include "framework/settings.h"
#include "framework/version.h"
#include "support/temp_dir.h"

namespace quillock {
namespace {

using test::TempDir;
using test::WriteFile;

// The FileVersion a language file must carry to be used. WriteLanguage takes it as its default, so
// a file is refused only when a test passes another version.
std::string Version() {
  return std::string(ProgramVersionText());
}

class LanguageTest : public ::testing::Test {
 protected:
  // Only the folder of this path is used to look for files, so the file "quillock" itself need not
  // exist.
  void SetUp() override { SetProgramPath(m_dir / "quillock"); }
  // Both settings are process-wide. Without clearing the string source, LoadString in a later test
  // would still read the file loaded here.
  void TearDown() override {
    SetProgramPath({});
    SetStringSource(nullptr);
  }
  void WriteLanguage(const std::string& name, const std::string& rows,
                     const std::string& version = Version()) {
    WriteFile(m_dir / name, "# test\nFileVersion\t" + version + "\n" + rows);
  }
  TempDir m_dir;
  // Each test starts with an empty store; SelectLanguage writes into it when it resets the
  // setting.
  PSettingsStore m_settings;
};

// 1031 is 0x0407: primary language 0x07 in the low ten bits and sublanguage 0x0407 >> 10 = 1. With
// only "kvault07.lng" present, the primary file serves, and languageInUse reports 7, not 1031.
TEST_F(LanguageTest, PrimaryFileServesALanguageWithSublanguage) {
  WriteLanguage("kvault07.lng", "1\tDeutsch\n20308\tKennw\xC3\xB6rter\n");
  m_settings.WriteInt(u"Settings", u"Language", 1031);
  LanguageSelection selection = SelectLanguage(1031, &m_settings);
  EXPECT_EQ(selection.languageInUse, 7);
  EXPECT_EQ(selection.file, m_dir / "kvault07.lng");
  EXPECT_FALSE(selection.settingReset);
  EXPECT_EQ(LoadString(20308), u"Kennw\u00F6rter");
  // One source: what the file lacks is not found.
  EXPECT_EQ(LoadString(20098), u"");
  // The file was usable, so the stored 1031 is left as it was and not narrowed to 7.
  EXPECT_EQ(m_settings.GetInt(u"Settings", u"Language", 0), 1031);
}

TEST_F(LanguageTest, FileWithBothPairsComesFirst) {
  WriteLanguage("kvault07.lng", "1\tDeutsch\n");
  // "0701" matches both the primary language and the sublanguage of 1031, so this file wins over
  // "07" and the full id is reported. A request for 7 alone still takes the primary file.
  WriteLanguage("KVAULT0701.LNG", "1\tDeutsch (Deutschland)\n");  // names ignore case
  LanguageSelection selection = SelectLanguage(1031, &m_settings);
  EXPECT_EQ(selection.languageInUse, 1031);
  EXPECT_EQ(LoadString(1), u"Deutsch (Deutschland)");
  EXPECT_EQ(SelectLanguage(7, &m_settings).file, m_dir / "kvault07.lng");
}

// A version mismatch refuses the file, falls back to the built-in English strings and stores 9 in
// place of the chosen language.
TEST_F(LanguageTest, OtherVersionIsNotUsedAndTheSettingBecomesEnglish) {
  WriteLanguage("kvault07.lng", "1\tDeutsch\n", "3.9.1");
  m_settings.WriteInt(u"Settings", u"Language", 1031);
  LanguageSelection selection = SelectLanguage(1031, &m_settings);
  EXPECT_TRUE(selection.settingReset);
  EXPECT_EQ(selection.languageInUse, kLanguageEnglish);
  EXPECT_FALSE(selection.file.has_value());
  EXPECT_EQ(m_settings.GetInt(u"Settings", u"Language", 0), 9);
  EXPECT_EQ(LoadString(1), u"English");

  // No version row at all counts the same.
  WriteFile(m_dir / "kvault07.lng", "1\tDeutsch\n");
  m_settings.WriteInt(u"Settings", u"Language", 7);
  EXPECT_TRUE(SelectLanguage(7, &m_settings).settingReset);
  EXPECT_EQ(m_settings.GetInt(u"Settings", u"Language", 0), 9);
}

// Unlike a wrong version, a damaged row leaves the setting alone. The file is also left out of the
// list, so only English remains in it.
TEST_F(LanguageTest, DamagedFileIsNotUsedAndNotListed) {
  WriteLanguage("kvault07.lng", "1\tDeutsch\nnot a row\n");
  m_settings.WriteInt(u"Settings", u"Language", 7);
  LanguageSelection selection = SelectLanguage(7, &m_settings);
  EXPECT_FALSE(selection.file.has_value());
  EXPECT_FALSE(selection.settingReset);
  EXPECT_EQ(m_settings.GetInt(u"Settings", u"Language", 0), 7);
  EXPECT_EQ(LoadString(1), u"English");
  EXPECT_EQ(ListLanguages().size(), 1u);
}

// For id 9 no file is read, even one that exists with the matching name.
TEST_F(LanguageTest, EnglishLooksForNoFile) {
  WriteLanguage("kvault09.lng", "1\tNot really English\n");
  LanguageSelection selection = SelectLanguage(9, &m_settings);
  EXPECT_EQ(selection.languageInUse, 9);
  EXPECT_FALSE(selection.file.has_value());
  EXPECT_EQ(LoadString(1), u"English");
  // Without any file the language in use stays the requested one.
  EXPECT_EQ(SelectLanguage(0x040C, &m_settings).languageInUse, 0x040C);
  EXPECT_EQ(LoadString(1), u"English");
  // Only the low 16 bits count.
  EXPECT_EQ(SelectLanguage(0x10009, &m_settings).languageInUse, 9);
}

// Every file other than "kvault13.lng" is refused by its name or its rows: no string 1, primary
// 00, letters that are not hexadecimal, three digits, or the wrong extension. "kvault13" has the
// wrong version and is still listed. English is always listed first, under its built-in name.
TEST_F(LanguageTest, ListsInstalledLanguagesByTheirOwnName) {
  WriteLanguage("kvault07.lng", "1\tDeutsch\n");
  WriteLanguage("kvault0c01.lng",
                "1\tFran\xC3\xA7"
                "ais (France)\n");
  WriteLanguage("kvault10.lng", "1\tItaliano, ma con un nome molto lungo davvero\n");
  WriteLanguage("kvault0a.lng", "2\tno string 1\n");
  WriteLanguage("kvault00.lng", "1\tprimary zero\n");
  WriteLanguage("kvaultxx.lng", "1\tnot hexadecimal\n");
  WriteLanguage("kvault070.lng", "1\tthree digits\n");
  WriteLanguage("kvault08.txt", "1\twrong extension\n");
  WriteLanguage("kvault13.lng", "1\tNederlands\n", "1.0");  // listed; refused when chosen

  std::vector<InstalledLanguage> languages = ListLanguages();
  ASSERT_EQ(languages.size(), 5u);
  EXPECT_EQ(languages[0].name, u"English");
  EXPECT_EQ(languages[0].id, 9);
  EXPECT_EQ(languages[1].name, u"Deutsch");
  EXPECT_EQ(languages[1].id, 7);
  EXPECT_EQ(languages[2].name, u"Fran\u00E7ais (France)");
  // The name part "0c01" gives primary 0x0C and sublanguage 1, joined as 0x0C | 1 << 10 = 0x040C.
  EXPECT_EQ(languages[2].id, 0x0C | (1 << 10));
  // Names are cut to their first 31 characters.
  EXPECT_EQ(languages[3].name, u"Italiano, ma con un nome molto ");  // 31 characters
  EXPECT_EQ(languages[3].id, 0x10);
  EXPECT_EQ(languages[4].id, 0x13);
}

// Covers a UTF-8 BOM, CRLF line ends, a blank line and a "#" comment, all skipped. The escape "\n"
// in a text becomes a line feed. The FileVersion row is not counted among the strings.
TEST(ParseLanguageFile, AcceptsTheRowFormatAndRejectsDamage) {
  std::string error;
  auto file = ParseLanguageFile(
      "\xEF\xBB\xBF# comment\r\n"
      "FileVersion\t4.0.0\r\n"
      "\r\n"
      "1\tDeutsch\r\n"
      "20002\t%1 freie TANs verf\xC3\xBCgbar\\n\r\n",
      &error);
  ASSERT_TRUE(file.has_value()) << error;
  EXPECT_EQ(file->version, u"4.0.0");
  EXPECT_EQ(file->strings.size(), 2u);
  EXPECT_EQ(file->strings.Find(20002).value(), u"%1 freie TANs verf\u00FCgbar\n");

  // The eleven-digit id is refused as "not a string id", while a ten-digit id above 32 bits is
  // "too large". Line numbers count every physical line, the FileVersion row included. The UTF-8
  // error carries no line number.
  struct Case {
    std::string_view bytes;
    std::string_view why;
  } cases[] = {
      {"1\tDeutsch\n", "no FileVersion row"},
      {"FileVersion\t4.0.0\nFileVersion\t4.0.0\n", "line 2: second FileVersion"},
      {"FileVersion\t4.0.0\n1\ta\n1\tb\n", "line 3: string 1 given twice"},
      {"FileVersion\t4.0.0\n1 Deutsch\n", "line 2: no tab after the id"},
      {"FileVersion\t4.0.0\nx1\tDeutsch\n", "line 2: not a string id"},
      {"FileVersion\t4.0.0\n99999999999\ta\n", "line 2: not a string id"},
      {"FileVersion\t4.0.0\n4294967296\ta\n", "line 2: string id too large"},
      {"FileVersion\t4.0.0\n1\t\xC3\n", "not UTF-8"},
  };
  // The same error string is reused, so each case must overwrite it with its own message.
  for (const Case& c : cases) {
    EXPECT_FALSE(ParseLanguageFile(c.bytes, &error).has_value()) << c.why;
    EXPECT_EQ(error, c.why);
  }
}

// The primary and sublanguage digits are put before the extension of the base name. Sublanguage 0
// does not find the "0701" file, and the ".lng" base finds nothing.
TEST(FindLanguageFile, BuildsNamesForHelpFilesToo) {
  TempDir dir;
  SetProgramPath(dir / "quillock");
  WriteFile(dir / "kvault0701.chm", "help");
  EXPECT_EQ(FindLanguageFile(u"kvault.chm", 7, 1), dir / "kvault0701.chm");
  EXPECT_FALSE(FindLanguageFile(u"kvault.chm", 7, 0).has_value());
  EXPECT_FALSE(FindLanguageFile(u"kvault.lng", 7, 1).has_value());
  SetProgramPath({});
}

}  // namespace
}  // namespace quillock
