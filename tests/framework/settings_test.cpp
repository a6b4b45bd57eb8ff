/*
 * Exercises the settings layer end to end: IniDocument parses and serializes INI text,
 * FormatIniBinary and ParseIniBinary encode byte blobs as hex with a trailing checksum byte, and
 * PSettingsStore builds on both to read, merge and save a file on disk or to keep values in
 * memory. The later cases cover choosing where settings live, from environment variables, the
 * program path and a portable file beside it. They also cover the global store, positions and path
 * variable that OpenAppSettings installs. SettingsLocationTest isolates those globals and
 * variables and restores them afterwards.
 */
#include "framework/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "framework/ini_file.h"
#include "framework/paths.h"
#include "framework/positions.h"
#include "support/temp_dir.h"

namespace quillock {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using namespace std::string_view_literals;

// Every value and awkward key must come back unchanged after Serialize then Parse, and serializing
// the parsed copy must give identical text, so the writer's quoting is exactly reversible.
TEST(IniDocument, ValuesOfAnyTextRoundTrip) {
  const std::u16string texts[] = {
      u"",
      u"plain value",
      u"  leading and trailing  ",
      u"\"quoted\"",
      u"line one\nline two\r\n",
      u"C:\\Users\\x\\file.kvault",
      u"path\\with\\trailing\\",
      u"tab\tseparated\tfields\t",
      u"control \u0001 \u001F \u007F",
      u"=equals=; not a comment",
      u"Name=Mail\u00B6Symbol=3\u00B6",
      u"\\x41 is not an escape outside quotes",
  };
  IniDocument doc;
  int n = 0;
  // Keys are Ka, Kb, Kc and so on, one letter per text, so each value lands under its own key.
  for (const std::u16string& text : texts)
    doc.Set(u"S", u"K" + std::u16string(1, u'a' + n++), text);
  const std::u16string awkwardKeys[] = {u"a=b", u"[x", u";c", u" spaced ", u"", u"\"q"};
  // Keys holding '=', '[', ';', surrounding spaces, an empty name or a quote, in a section name
  // containing ']', check that names are also written so the parser cannot misread them.
  for (const std::u16string& key : awkwardKeys) doc.Set(u"Odd]Section", key, key + u"!");

  IniDocument back = IniDocument::Parse(doc.Serialize());
  n = 0;
  for (const std::u16string& text : texts) {
    // The section is looked up as lowercase "s" although it was written as "S", because section
    // names match without regard to case.
    const std::u16string* value = back.Find(u"s", u"K" + std::u16string(1, u'a' + n++));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, text);
  }
  for (const std::u16string& key : awkwardKeys) {
    const std::u16string* value = back.Find(u"Odd]Section", key);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, key + u"!");
  }
  EXPECT_EQ(back.Serialize(), doc.Serialize());
}

// Damaged input is read line by line, keeping what parses and dropping the rest instead of
// rejecting the whole file.
TEST(IniDocument, ReadsDamagedAndForeignFilesAsFarAsTheyAreValid) {
  IniDocument doc = IniDocument::Parse(
      "\xEF\xBB\xBF"
      "orphan=before any section\r\n"
      "[Settings]\r\n"
      "; comment\r\n"
      "SaveFile = 2 \r\n"
      "no equals sign\r\n"
      "=no key\r\n"
      "savefile=3\r\n"
      "Bad=\xFF\xFE\r\n"
      "[broken\n"
      "lost=1\n"
      "[settings]\n"
      "Quoted=\"  x  \"\n"
      "Unclosed=\"abc\n"
      "Nul=a\0b\n"
      "[Other]\n"
      "Key=value"sv);
  // The UTF-8 mark is skipped and the pair before any header is dropped. "[broken" without its
  // closing bracket discards lines up to the next good header, and "[settings]" merges into the
  // earlier "Settings", so only two sections remain.
  EXPECT_EQ(doc.Sections(), (std::vector<std::u16string>{u"Settings", u"Other"}));
  // "SaveFile = 2 " is trimmed to "2", and the later "savefile=3" matches the same key
  // case-insensitively.
  EXPECT_EQ(*doc.Find(u"SETTINGS", u"savefile"), u"2");  // the first of repeated keys counts
  // Each invalid UTF-8 byte becomes one U+FFFD, so two bad bytes give two replacement characters.
  EXPECT_EQ(*doc.Find(u"Settings", u"Bad"), u"\uFFFD\uFFFD");
  // A value in matched quotes loses the quotes but keeps its inner spaces, while an unclosed quote
  // stays as literal text.
  EXPECT_EQ(*doc.Find(u"Settings", u"Quoted"), u"  x  ");
  EXPECT_EQ(*doc.Find(u"Settings", u"Unclosed"), u"\"abc");
  // A NUL byte inside a value survives, which is why the input is a string_view literal with
  // explicit length.
  EXPECT_EQ(*doc.Find(u"Settings", u"Nul"), std::u16string(u"a\0b", 3));
  EXPECT_EQ(doc.Find(u"Settings", u"lost"), nullptr);
  EXPECT_EQ(doc.Find(u"Settings", u"orphan"), nullptr);
  EXPECT_EQ(*doc.Find(u"Other", u"Key"), u"value");

  // UTF-16 little endian with its byte-order mark.
  std::string utf16("\xFF\xFE", 2);
  // Each ASCII or Latin-1 byte followed by a zero byte is its little-endian UTF-16 code unit, so
  // 0xE4 becomes U+00E4.
  for (char c : std::string("[A]\r\nk=\xE4\r\n")) {
    utf16 += c;
    utf16 += '\0';
  }
  EXPECT_EQ(*IniDocument::Parse(utf16).Find(u"A", u"k"), u"\u00E4");
}

// Each byte is written as two hex digits, then one checksum byte. For 01 FF 10 the sum is 0x110,
// whose low byte 0x10 is appended, and an empty input gives just "00".
TEST(IniBinary, StructureNotationRoundTripsAnyBytesAndDetectsDamage) {
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
  EXPECT_EQ(ParseIniBinary(FormatIniBinary(all)).value(), all);
  EXPECT_EQ(FormatIniBinary(std::vector<uint8_t>{0x01, 0xFF, 0x10}), u"01FF1010");
  EXPECT_EQ(FormatIniBinary({}), u"00");
  EXPECT_EQ(ParseIniBinary(u"00").value(), std::vector<uint8_t>{});
  // Lowercase hex digits are accepted on reading.
  EXPECT_EQ(ParseIniBinary(u"01ff1010").value(), (std::vector<uint8_t>{0x01, 0xFF, 0x10}));
  // Rejected inputs are empty text, an odd digit count, a wrong checksum (11 instead of 10), a
  // non-hex digit and a missing digit.
  for (std::u16string_view bad : {u"", u"0", u"01FF1011", u"01FG1010", u"01FF101"})
    EXPECT_FALSE(ParseIniBinary(bad).has_value());
  // The second argument is the expected byte count, so three data bytes fail a check for two.
  EXPECT_FALSE(ParseIniBinary(u"01FF1010", 2).has_value());
  EXPECT_TRUE(ParseIniBinary(u"01FF1010", 3).has_value());
}

// A store reads lazily and creates no file until a value is written, and reads of missing keys
// return the supplied default.
TEST(PSettingsStore, StringsIntegersAndBinaryValuesPersist) {
  TempDir dir;
  std::filesystem::path file = dir / "Tarnwick" / "Quillock 4.ini";
  {
    PSettingsStore store(file);
    EXPECT_EQ(store.GetInt(u"Settings", u"SaveFile", 7), 7);
    EXPECT_EQ(store.GetString(u"Settings", u"Missing", u"def"), u"def");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(store.WriteInt(u"Settings", u"SaveFile", 2));
    EXPECT_TRUE(store.WriteInt(u"Settings", u"Negative", -5));
    EXPECT_TRUE(store.WriteString(u"Recent File List", u"File1", u"/home/u/a b.kvault"));
    const uint8_t icon[] = {0, 1, 2, 0xFF, '\n', '='};
    EXPECT_TRUE(store.WriteBinary(u"Templates", u"Symbol3", icon));
  }
  // The saved file is readable and writable only by its owner, mode 0600.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The folder made for the settings is ours alone; one that existed keeps its mode.
  EXPECT_EQ(std::filesystem::status(file.parent_path()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  // A pre-existing 0755 folder keeps its mode, while the missing folder created beneath it gets
  // 0700.
  const std::filesystem::path shared = dir / "shared";
  std::filesystem::create_directory(shared);
  std::filesystem::permissions(shared, std::filesystem::perms(0755));
  EXPECT_TRUE(PSettingsStore(shared / "deeper" / "s.ini").WriteInt(u"S", u"K", 1));
  EXPECT_EQ(std::filesystem::status(shared).permissions(), std::filesystem::perms(0755));
  EXPECT_EQ(std::filesystem::status(shared / "deeper").permissions(), std::filesystem::perms(0700));
  // A fresh store reads the saved file back, and section and key lookups ignore case.
  PSettingsStore store(file);
  EXPECT_EQ(store.GetInt(u"settings", u"savefile", 0), 2);
  EXPECT_EQ(store.GetInt(u"Settings", u"Negative", 0), -5);
  EXPECT_EQ(store.GetString(u"Recent File List", u"File1"), u"/home/u/a b.kvault");
  EXPECT_EQ(store.GetBinary(u"Templates", u"Symbol3").value(),
            (std::vector<uint8_t>{0, 1, 2, 0xFF, '\n', '='}));
  // WriteBinary also stores the byte count under the key name plus "_Size", here 6.
  EXPECT_EQ(store.GetString(u"Templates", u"Symbol3_Size"), u"6");
  // Sections and keys are listed in the order first written, in their original spelling.
  EXPECT_EQ(store.Sections(),
            (std::vector<std::u16string>{u"Settings", u"Recent File List", u"Templates"}));
  EXPECT_EQ(store.Keys(u"Settings"), (std::vector<std::u16string>{u"SaveFile", u"Negative"}));

  // Deleting a binary key also removes its _Size companion, leaving the section empty but still
  // listed.
  EXPECT_TRUE(store.DeleteKey(u"Templates", u"Symbol3"));
  EXPECT_TRUE(store.Keys(u"Templates").empty());
  EXPECT_TRUE(store.DeleteSection(u"Recent File List"));
  // A new store reading the file confirms the deletions were saved.
  EXPECT_EQ(PSettingsStore(file).Sections(),
            (std::vector<std::u16string>{u"Settings", u"Templates"}));
}

// Integers are read as 32-bit values, accepting surrounding spaces and a plus sign. Texts up to
// 4294967295 wrap into int32, so 4294967295 reads as -1 and 2147483648 as INT32_MIN. Anything
// beyond that range, with trailing junk, or empty gives the default 99.
TEST(PSettingsStore, IntegerTextsAndDamagedValues) {
  PSettingsStore store;  // in memory
  struct Case {
    std::u16string_view text;
    int32_t expected;
  } cases[] = {
      {u"42", 42},
      {u" -7 ", -7},
      {u"+3", 3},
      {u"4294967295", -1},
      {u"2147483648", INT32_MIN},
      {u"-2147483648", INT32_MIN},
      {u"4294967296", 99},
      {u"-2147483649", 99},
      {u"12abc", 99},
      {u"", 99},
      {u"abc", 99},
      {u"99999999999", 99},
  };
  for (const Case& c : cases) {
    store.WriteString(u"S", u"K", c.text);
    EXPECT_EQ(store.GetInt(u"S", u"K", 99), c.expected)
        << std::string(c.text.begin(), c.text.end());
  }
  // "0102" is one data byte 01 with checksum 02, but the sum is 01, so it is rejected, whereas
  // "010203" passes because 01 + 02 = 03.
  store.WriteString(u"T", u"Icon", u"0102");  // checksum wrong
  EXPECT_FALSE(store.GetBinary(u"T", u"Icon").has_value());
  store.WriteString(u"T", u"Icon", u"010203");
  // Once a _Size key exists it must match the decoded length: 5 against two data bytes fails, and
  // with the key removed the blob decodes to {1, 2}.
  store.WriteString(u"T", u"Icon_Size", u"5");  // size disagrees
  EXPECT_FALSE(store.GetBinary(u"T", u"Icon").has_value());
  store.DeleteKey(u"T", u"Icon_Size");
  EXPECT_EQ(store.GetBinary(u"T", u"Icon").value(), (std::vector<uint8_t>{1, 2}));
}

// A file with a control-character line, an unclosed header and NUL bytes is read as far as it
// parses. The next write saves only the values the store holds, so the junk and the SaveFile line
// under the broken header vanish.
TEST(PSettingsStore, DamagedFileIsReadAsFarAsValidAndRewrittenClean) {
  TempDir dir;
  std::filesystem::path file = dir / "settings.ini";
  // The explicit length 40 keeps the trailing NUL bytes in the written content.
  WriteFile(file, std::string("[Settings]\nLanguage=1031\ngarbage\x01\x02\n[\nSaveFile=x\0\0", 40));
  PSettingsStore store(file);
  EXPECT_EQ(store.GetInt(u"Settings", u"Language", 0), 1031);
  EXPECT_TRUE(store.WriteInt(u"Settings", u"AutoLock", 1));
  EXPECT_EQ(ReadFile(file), "[Settings]\nLanguage=1031\nAutoLock=1\n");
}

// Two stores on one file must not overwrite each other's values: each write merges into what is on
// disk, and a store notices later changes made by the other.
TEST(PSettingsStore, WritesOfTwoProcessesAreNotLost) {
  TempDir dir;
  std::filesystem::path file = dir / "shared.ini";
  PSettingsStore first(file);
  PSettingsStore second(file);
  EXPECT_EQ(first.GetInt(u"S", u"A", 0), 0);  // both have read the (missing) file
  EXPECT_EQ(second.GetInt(u"S", u"B", 0), 0);
  first.WriteInt(u"S", u"A", 1);
  second.WriteInt(u"S", u"B", 2);
  // first sees B although second wrote it after first had already read the file.
  EXPECT_EQ(first.GetInt(u"S", u"B", 0), 2);
  EXPECT_EQ(PSettingsStore(file).GetInt(u"S", u"A", 0), 1);

  // Real processes writing at the same time.
  constexpr int kChildren = 4;
  constexpr int kWrites = 10;
  pid_t children[kChildren];
  // Four forked children each write ten distinct keys P<child>_<letter> to the same file at once,
  // and all 40 must survive.
  for (int c = 0; c < kChildren; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    // The child leaves through _exit, skipping exit handlers and static destructors inherited from
    // the parent process.
    if (children[c] == 0) {
      PSettingsStore store(file);
      bool ok = true;
      for (int w = 0; w < kWrites; ++w) {
        std::u16string key =
            u"P" + std::u16string(1, u'0' + c) + u"_" + std::u16string(1, u'A' + w);
        // ok accumulates, so one failed write makes the child exit with status 1, which the parent
        // checks.
        ok = store.WriteInt(u"Race", key, w) && ok;
      }
      ::_exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // All keys from every child must be present, and afterwards only the settings file and its lock
  // file may remain in the folder.
  EXPECT_EQ(PSettingsStore(file).Keys(u"Race").size(),
            static_cast<std::size_t>(kChildren * kWrites));
  // No temporary files are left behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "shared.ini" || name == "shared.ini.lock") << name;
  }
}

// Inside a Batch, writes stay in memory yet are visible to reads, and the file is saved once when
// the Batch is destroyed.
TEST(PSettingsStore, BatchSavesOnceAndUnwritableFilesReportFailure) {
  TempDir dir;
  std::filesystem::path file = dir / "batch.ini";
  PSettingsStore store(file);
  {
    PSettingsStore::Batch batch(store);
    // Keys run through 32 consecutive characters from BackupA to Backup`, and none is a lowercase
    // letter, so case-insensitive matching cannot merge any two.
    for (int i = 0; i < 32; ++i)
      store.WriteInt(u"Settings", u"Backup" + std::u16string(1, u'A' + i), i);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(store.GetInt(u"Settings", u"BackupB", -1), 1);  // visible before the save
  }
  EXPECT_EQ(PSettingsStore(file).Keys(u"Settings").size(), 32u);

  // A folder with read and execute but no write permission makes saving fail: the write returns
  // false, yet the value stays readable from memory.
  if (::geteuid() != 0) {  // root may write anywhere
    std::filesystem::path locked = dir / "locked";
    std::filesystem::create_directory(locked);
    PSettingsStore readOnly(locked / "x.ini");
    std::filesystem::permissions(
        locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(readOnly.WriteInt(u"S", u"K", 1));
    EXPECT_EQ(readOnly.GetInt(u"S", u"K", 0), 1);  // kept for this run
    // Write permission is restored so TempDir can delete the folder.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  }
}

// CopyTo writes every section of an in-memory store into another store's file, skipping excluded
// sections, which match regardless of case.
TEST(PSettingsStore, CopyToCarriesEveryValueButTheExcludedSections) {
  TempDir dir;
  PSettingsStore settings;
  settings.WriteInt(u"Settings", u"AutoLockTime", -3);
  settings.WriteString(u"Recent File List", u"File1", u"/a.kvault");
  const uint8_t bytes[] = {9, 8, 7};
  settings.WriteBinary(u"Templates", u"Symbol0", bytes);
  PSettingsStore mobile(dir / "kvault.ini");
  const std::u16string_view excluded[] = {u"recent file list"};
  EXPECT_TRUE(settings.CopyTo(mobile, excluded));
  PSettingsStore back(dir / "kvault.ini");
  EXPECT_EQ(back.Sections(), (std::vector<std::u16string>{u"Settings", u"Templates"}));
  EXPECT_EQ(back.GetInt(u"Settings", u"AutoLockTime", 0), -3);
  EXPECT_EQ(back.GetBinary(u"Templates", u"Symbol0").value(), (std::vector<uint8_t>{9, 8, 7}));
}

// Points HOME at a temporary folder, clears XDG_CONFIG_HOME and KVAULTINI, and sets the program
// path to bin/quillock inside it, so location lookups see only what each case creates.
class SettingsLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each variable's prior value, or its absence, is saved so TearDown can restore it exactly.
    for (const char* name : {"XDG_CONFIG_HOME", "HOME", "KVAULTINI"}) {
      const char* value = std::getenv(name);
      m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("HOME", m_dir.path().c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("KVAULTINI");
    std::filesystem::create_directory(m_dir / "bin");
    SetProgramPath(m_dir / "bin" / "quillock");
  }
  void TearDown() override {
    for (const auto& [name, value] : m_saved) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    // Resets the program path, the global settings and positions stores and the KVAULTINI path
    // variable, so no state leaks into later cases.
    SetProgramPath({});
    SetAppSettings(nullptr);
    SetAppPositions(nullptr);
    SetPathVariable(u"KVAULTINI", u"");
  }
  TempDir m_dir;
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Without a portable file, the per-user file sits under $HOME/.config/Tarnwick with pos.ini beside
// it.
TEST_F(SettingsLocationTest, PerUserFileUnlessAPortableFileExists) {
  SettingsLocation location = ChooseSettingsLocation();
  EXPECT_EQ(location.settings, m_dir / ".config" / "Tarnwick" / "Quillock 4.ini");
  EXPECT_EQ(location.positions, m_dir / ".config" / "Tarnwick" / "pos.ini");
  EXPECT_FALSE(location.portable);

  ::setenv("XDG_CONFIG_HOME", (m_dir / "xdg").c_str(), 1);
  // An absolute XDG_CONFIG_HOME replaces $HOME/.config, while a relative one is ignored.
  EXPECT_EQ(ChooseSettingsLocation().settings, m_dir / "xdg" / "Tarnwick" / "Quillock 4.ini");
  ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  EXPECT_EQ(ChooseSettingsLocation().settings, m_dir / ".config" / "Tarnwick" / "Quillock 4.ini");

  // A kvault.ini next to the program makes the location portable, and positions move beside it.
  WriteFile(m_dir / "bin" / "kvault.ini", "[Settings]\nLanguage=7\n");
  location = ChooseSettingsLocation();
  EXPECT_TRUE(location.portable);
  EXPECT_EQ(location.settings, m_dir / "bin" / "kvault.ini");
  EXPECT_EQ(location.positions, m_dir / "bin" / "pos.ini");

  ::setenv("KVAULTINI", (m_dir / "stick" / "my.ini").c_str(), 1);
  // KVAULTINI overrides the settings path even though that file does not exist.
  EXPECT_EQ(ChooseSettingsLocation().settings, m_dir / "stick" / "my.ini");
}

// OpenAppSettings installs the global store and positions and defines %KVAULTINI% as the chosen
// file's path.
TEST_F(SettingsLocationTest, OpenAppSettingsUsesThePortableFileAndNamesItInPaths) {
  WriteFile(m_dir / "bin" / "kvault.ini", "[Settings]\nLanguage=7\n");
  SettingsLocation location = OpenAppSettings();
  EXPECT_TRUE(location.portable);
  EXPECT_EQ(AppSettings().GetInt(u"Settings", u"Language", 0), 7);
  EXPECT_EQ(ExpandPath(u"%KVAULTINI%"), FromFsPath(m_dir / "bin" / "kvault.ini"));
  // Saving a number list creates pos.ini beside the portable file.
  AppPositions().SaveNumberList(u"Columns", std::nullopt, std::vector<int32_t>{1, 2});
  EXPECT_TRUE(std::filesystem::exists(m_dir / "bin" / "pos.ini"));
}

TEST_F(SettingsLocationTest, UninstallRemovesTheFileAndTheEmptyFolder) {
  std::filesystem::path file = PerUserSettingsFile();
  PSettingsStore(file).WriteInt(u"Settings", u"SaveFile", 1);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(RemovePerUserSettings());
  EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
  EXPECT_TRUE(std::filesystem::exists(file.parent_path().parent_path()));
}

}  // namespace
}  // namespace quillock
