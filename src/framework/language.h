#pragma once
// Language files: the user interface in another language.
//
// The program's own texts (English) are the string table compiled into it. A
// language file is the same table translated: "kvault" followed by the primary
// language as two lower-case hexadecimal digits, optionally the sublanguage as
// two more, and ".lng" (kvault0701.lng German/Germany, kvault07.lng German),
// in the program's folder. The language identifier is the Windows one:
// primary language in the low ten bits, sublanguage above (1031 = 7 | 1 << 10);
// 9 is the program's own English and has no file. resources/lang/README.md
// describes the file format: UTF-8 rows "<id><TAB><text>" like strings.txt,
// plus one row "FileVersion<TAB><version>" that must equal the program's
// version text. String 1 is the language's own name.
//
// A loaded language file is the single source of every text for the rest of
// the run; a text it lacks is not found (there is no fall-back to English).
// A damaged file (not UTF-8, a row that is neither a string nor the version,
// an id given twice) is not used and not listed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/string_table.h"

namespace quillock {

class PSettingsStore;

constexpr uint16_t kLanguageEnglish = 9;

struct LanguageFile {
  std::u16string version;  // the "FileVersion" row
  StringTable strings;
};

// Parses a language file strictly; nothing when it is damaged (error, when
// given, says which line is wrong and why).
std::optional<LanguageFile> ParseLanguageFile(std::string_view bytes, std::string* error = nullptr);
std::optional<LanguageFile> LoadLanguageFile(const std::filesystem::path& file,
                                             std::string* error = nullptr);

// The program's own version text, and a file's "FileVersion" text (at most 31
// characters); nothing when the file cannot be read or has no such row.
std::u16string ProgramFileVersionText();
std::optional<std::u16string> GetFileVersionText(const std::filesystem::path& file);

// The file "<stem><pp>[<ss>].<ext>" in the program's folder, built from a base
// name such as "kvault.lng" or "kvault.chm"; the sublanguage pair is left out
// when it is 0. The name is matched ignoring case. Nothing when it does not exist.
std::optional<std::filesystem::path> FindLanguageFile(std::u16string_view baseName,
                                                      uint16_t primary, uint16_t sublanguage);

// The user's default language identifier (from the locale; 9 when unknown).
uint16_t UserDefaultLanguage();

struct LanguageSelection {
  uint16_t languageInUse = kLanguageEnglish;  // becomes the options' language
  std::optional<std::filesystem::path> file;  // the language file in use
  bool settingReset = false;                  // "Settings"/"Language" was set to 9
};

// Chooses the language at start and makes it the resource source:
//   0: the user's default language; 9: the program's own texts;
//   otherwise kvault<pp><ss>.lng, else kvault<pp>.lng (the language in use then
//   becomes the primary language alone). A file whose version text differs
//   from the program's, or cannot be read, is not used and the stored
//   "Settings"/"Language" becomes 9 (settings may be null); a file that fails
//   to load is not used. Only the low 16 bits of requested count.
LanguageSelection SelectLanguage(uint32_t requested, PSettingsStore* settings);

struct InstalledLanguage {
  std::u16string name;  // string 1 of the language, at most 31 characters
  uint16_t id = kLanguageEnglish;
  std::filesystem::path file;  // empty for the program's own English
};

// The program's own language (string 1 of the built-in table, identifier 9)
// and every language file of the program's folder whose name carries a
// primary language other than 0 and that has a string 1, sorted by file name.
std::vector<InstalledLanguage> ListLanguages();

}  // namespace quillock
