// The German language file shipped in resources/lang must be complete and keep
// what the program fills into its texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "framework/format.h"
#include "framework/language.h"
#include "framework/paths.h"
#include "framework/unicode.h"
#include "temp_dir.h"

namespace quillock {
namespace {

std::filesystem::path GermanFile() {
  return std::filesystem::path(QUILLOCK_TEST_DATA_DIR).parent_path().parent_path() / "resources" /
         "lang" / "kvault07.lng";
}

// What a translation must keep: placeholders and printf conversions, the
// number of branches of every bracket group, line feeds, tabs and accelerators.
std::string Signature(const std::u16string& text) {
  std::string utf8 = Utf16ToUtf8(text);
  static const std::regex kConversion(
      "%(%|[1-9]|[-+ #0]*[0-9]*(\\.[0-9]+)?(hh|h|ll|l|I64|L)?[diouxXcsSfeEgG])");
  std::vector<std::string> conversions;
  for (std::sregex_iterator it(utf8.begin(), utf8.end(), kConversion), end; it != end; ++it)
    conversions.push_back(it->str());
  std::sort(conversions.begin(), conversions.end());
  std::string signature;
  for (const std::string& conversion : conversions) signature += conversion + " ";
  signature += "| groups";
  for (std::size_t open = text.find(u'['); open != std::u16string::npos;
       open = text.find(u'[', open + 1)) {
    std::size_t close = text.find(u']', open + 1);
    std::u16string group = text.substr(open + 1, close == std::u16string::npos ? close : close - open - 1);
    signature += " " + std::to_string(std::count(group.begin(), group.end(), u'|') + 1);
    if (close == std::u16string::npos) break;
    open = close;
  }
  signature += " | lf " + std::to_string(std::count(text.begin(), text.end(), u'\n'));
  signature += " tab " + std::to_string(std::count(text.begin(), text.end(), u'\t'));
  signature += " amp " + std::to_string(std::count(text.begin(), text.end(), u'&'));
  return signature;
}

TEST(GermanLanguageFile, IsCompleteAndKeepsEveryPlaceholder) {
  std::string error;
  std::optional<LanguageFile> german = LoadLanguageFile(GermanFile(), &error);
  ASSERT_TRUE(german.has_value()) << GermanFile() << ": " << error;
  EXPECT_EQ(german->version, ProgramFileVersionText());
  EXPECT_EQ(german->strings.Find(1), u"Deutsch");
  ASSERT_GT(BuiltInStrings().size(), 1u);
  for (const auto& [id, english] : BuiltInStrings().strings()) {
    std::optional<std::u16string> translated = german->strings.Find(id);
    if (!translated) {
      ADD_FAILURE() << "string " << id << " is missing";
      continue;
    }
    EXPECT_EQ(Signature(*translated), Signature(english)) << "string " << id;
    // Texts that are appended to others begin with a blank in both languages.
    EXPECT_EQ(translated->starts_with(u' '), english.starts_with(u' ')) << "string " << id;
  }
}

TEST(GermanLanguageFile, IsChosenForGermanAndFormatsItsTemplates) {
  test::TempDir dir;
  std::filesystem::copy_file(GermanFile(), dir / "kvault07.lng");
  SetProgramPath(dir / "quillock");
  LanguageSelection selection = SelectLanguage(1031, nullptr);
  EXPECT_EQ(selection.languageInUse, 7);
  EXPECT_EQ(FormText(20002, "%d", 42), u"42 freie TANs verf\u00FCgbar");
  EXPECT_EQ(FormCount(20110, 1), u"1 Tag");
  EXPECT_EQ(FormCount(20241, 3), u"3 Tage");
  EXPECT_EQ(LoadString(32561), u"Abbrechen");
  std::vector<InstalledLanguage> languages = ListLanguages();
  ASSERT_EQ(languages.size(), 2u);
  EXPECT_EQ(languages[1].name, u"Deutsch");
  SetStringSource(nullptr);
  SetProgramPath({});
}

}  // namespace
}  // namespace quillock
