// The German language file shipped in resources/lang must be complete and keep
// what the program fills into its texts.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/format.h"
#include "framework/language.h"
#include "framework/paths.h"
#include "framework/unicode.h"
#include "support/temp_dir.h"

namespace quillock {
namespace {

std::filesystem::path GermanFile() {
  return std::filesystem::path(QUILLOCK_TEST_DATA_DIR).parent_path().parent_path() / "resources" /
         "lang" / "kvault07.lng";
}

// What a translation must keep: placeholders and printf conversions, the
// number of branches of every bracket group, line feeds, tabs and accelerators.
// A "%" token: "%%", "%1" to "%9", or a printf conversion such as "%s", "%.0g".
std::vector<std::string> Conversions(std::string_view text) {
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%' || i + 1 >= text.size()) continue;
    std::size_t end = i + 1;
    if (text[end] == '%' || (text[end] >= '1' && text[end] <= '9')) {
      tokens.emplace_back(text.substr(i, 2));
      i = end;
      continue;
    }
    end = text.find_first_not_of("-+ #0123456789.", end);
    if (end == std::string_view::npos) continue;
    for (std::string_view length : {"I64", "hh", "ll", "h", "l", "L"}) {
      if (text.substr(end, length.size()) == length) {
        end += length.size();
        break;
      }
    }
    if (end < text.size() &&
        std::string_view("diouxXcsSfeEgG").find(text[end]) != std::string_view::npos) {
      tokens.emplace_back(text.substr(i, end + 1 - i));
      i = end;
    }
  }
  std::sort(tokens.begin(), tokens.end());
  return tokens;
}

// What a translation must keep: placeholders and printf conversions, the
// number of branches of every bracket group, line feeds, tabs and accelerators.
std::string Signature(const std::u16string& text) {
  std::string signature;
  for (const std::string& conversion : Conversions(Utf16ToUtf8(text)))
    signature += conversion + " ";
  signature += "| groups";
  for (std::size_t open = text.find(u'['); open != std::u16string::npos;
       open = text.find(u'[', open + 1)) {
    std::size_t close = text.find(u']', open + 1);
    std::u16string group =
        text.substr(open + 1, close == std::u16string::npos ? close : close - open - 1);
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
