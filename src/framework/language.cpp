/*
 * Finds, checks and loads translated string tables from the program's folder. SelectLanguage maps
 * a language identifier to a file name through FindLanguageFile, compares the file's version row
 * from GetFileVersionText with ProgramFileVersionText before any full load, and then installs the
 * parsed table with SetStringSource. ParseLanguageFile checks every row strictly before handing
 * the same bytes to StringTable::Parse. ListLanguages scans the folder on its own and keeps only
 * files that load. Every read goes through ReadWholeFile and its 16 MiB limit.
 */
#include "framework/language.h"

#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>

#include "framework/ini_file.h"
#include "framework/number_text.h"
#include "framework/paths.h"
#include "framework/settings.h"
#include "framework/unicode.h"
#include "framework/version.h"

namespace quillock {
namespace {

constexpr std::size_t kMaxLanguageFileBytes = 16 * 1024 * 1024;
// Both limits count UTF-16 code units and are applied with CutTo.
constexpr std::size_t kMaxVersionChars = 31;
constexpr std::size_t kMaxLanguageNameChars = 31;
constexpr std::string_view kVersionKey = "FileVersion";

// Reads in 64 KiB chunks; the loop condition also takes the final short chunk, where read fails
// but gcount is above zero. Gives nothing once more than the limit has been read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxLanguageFileBytes) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

// A preflight with no buffer: valid input that has data reports a buffer overflow, because the
// output has zero room, so that status counts as valid, while a malformed sequence reports another
// error.
bool IsValidUtf8(std::string_view bytes) {
  if (bytes.empty()) return true;
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  return status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING ||
         U_SUCCESS(status);
}

std::u16string CutTo(std::u16string text, std::size_t maxChars) {
  if (text.size() > maxChars) text.resize(maxChars);
  return text;
}

// Only the low byte is used, as lower-case digits: 7 gives "07".
std::string HexPair(uint16_t value) {
  static const char kDigits[] = "0123456789abcdef";
  return {kDigits[(value >> 4) & 15], kDigits[value & 15]};
}

// The file of that name in the folder, its name matched ignoring case.
std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path& folder,
                                                  const std::string& name) {
  // The exact name is tried first. Otherwise the folder is scanned, stopping at the first
  // directory error, and among several names differing only in case the smallest is taken, so the
  // result does not depend on listing order.
  std::error_code error;
  std::filesystem::path exact = folder / name;
  if (std::filesystem::is_regular_file(exact, error)) return exact;
  std::u16string wanted = Utf8ToUtf16(name);
  std::optional<std::filesystem::path> found;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    std::filesystem::path candidate = it->path();
    if (!EqualsIgnoringCase(FromFsPath(candidate.filename()), wanted)) continue;
    std::error_code typeError;
    if (!std::filesystem::is_regular_file(candidate, typeError)) continue;
    if (!found || candidate.filename() < found->filename()) found = candidate;
  }
  return found;
}

// "kvault" + two hexadecimal digits (primary) + optionally two more
// (sublanguage) + ".lng", ignoring case.
std::optional<std::pair<uint16_t, uint16_t>> LanguageOfFileName(const std::string& name) {
  // Only ASCII letters are lowered. "KVAULT0701.LNG" has 14 characters and gives (7, 1);
  // "kvault07.lng" has 12 and gives (7, 0).
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  if (lower.size() != 12 && lower.size() != 14) return std::nullopt;
  if (lower.compare(0, 6, "kvault") != 0 || lower.compare(lower.size() - 4, 4, ".lng") != 0)
    return std::nullopt;
  int digits[4] = {};
  // Length 12 or 14 less the 10 fixed characters leaves 2 or 4 digits.
  std::size_t count = lower.size() - 10;
  for (std::size_t i = 0; i < count; ++i) {
    digits[i] = HexDigitValue(static_cast<unsigned char>(lower[6 + i]));
    if (digits[i] < 0) return std::nullopt;
  }
  uint16_t primary = static_cast<uint16_t>(digits[0] * 16 + digits[1]);
  uint16_t sub = count == 4 ? static_cast<uint16_t>(digits[2] * 16 + digits[3]) : 0;
  return std::make_pair(primary, sub);
}

}  // namespace

// Only the row structure is checked here: every non-empty line that is not a # comment needs a
// tab, and its key is either FileVersion, given once, or a decimal id of up to 10 digits that fits
// 32 bits and is not repeated. Line numbers in errors start at 1; 0 marks a fault of the whole
// file.
std::optional<LanguageFile> ParseLanguageFile(std::string_view bytes, std::string* error) {
  auto fail = [&](std::size_t line, const std::string& why) -> std::optional<LanguageFile> {
    if (error) *error = line ? "line " + std::to_string(line) + ": " + why : why;
    return std::nullopt;
  };
  if (bytes.size() > kMaxLanguageFileBytes) return fail(0, "file too large");
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (!IsValidUtf8(bytes)) return fail(0, "not UTF-8");
  std::optional<std::u16string> version;
  std::set<uint32_t> ids;
  std::size_t lineNumber = 0;
  for (std::string_view rest = bytes; !rest.empty();) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return fail(lineNumber, "no tab after the id");
    std::string_view key = line.substr(0, tab);
    if (key == kVersionKey) {
      if (version) return fail(lineNumber, "second FileVersion");
      version = Utf8ToUtf16(line.substr(tab + 1));
      continue;
    }
    if (key.empty() || key.size() > 10 ||
        !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return fail(lineNumber, "not a string id");
    // Cannot throw: the key is 1 to 10 digits, at most 9999999999, which fits 64 bits; the next
    // line rejects anything above UINT32_MAX.
    uint64_t id = std::stoull(std::string(key));
    if (id > UINT32_MAX) return fail(lineNumber, "string id too large");
    if (!ids.insert(static_cast<uint32_t>(id)).second)
      return fail(lineNumber, "string " + std::string(key) + " given twice");
  }
  if (!version) return fail(0, "no FileVersion row");
  LanguageFile file{*version, StringTable::Parse(bytes)};
  return file;
}

std::optional<LanguageFile> LoadLanguageFile(const std::filesystem::path& file,
                                             std::string* error) {
  std::optional<std::string> bytes = ReadWholeFile(file);
  if (!bytes) {
    if (error) *error = "cannot read the file";
    return std::nullopt;
  }
  return ParseLanguageFile(*bytes, error);
}

std::u16string ProgramFileVersionText() {
  return CutTo(Utf8ToUtf16(ProgramVersionText()), kMaxVersionChars);
}

// Takes the first FileVersion row without the strict row checks of ParseLanguageFile, so a version
// mismatch is found without parsing the whole table.
std::optional<std::u16string> GetFileVersionText(const std::filesystem::path& file) {
  std::optional<std::string> bytes = ReadWholeFile(file);
  if (!bytes) return std::nullopt;
  std::string_view rest(*bytes);
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kVersionKey.size() && line.substr(0, kVersionKey.size()) == kVersionKey &&
        line[kVersionKey.size()] == '\t')
      return CutTo(Utf8ToUtf16(line.substr(kVersionKey.size() + 1)), kMaxVersionChars);
  }
  return std::nullopt;
}

// "kvault.lng" with 7 and 1 gives kvault0701.lng, and with 7 and 0 gives kvault07.lng. Nothing
// when the program's folder is unknown.
std::optional<std::filesystem::path> FindLanguageFile(std::u16string_view baseName,
                                                      uint16_t primary, uint16_t sublanguage) {
  std::filesystem::path base = ToFsPath(baseName);
  std::string name = base.stem().string() + HexPair(primary);
  if (sublanguage != 0) name += HexPair(sublanguage);
  name += base.extension().string();
  std::filesystem::path folder = ProgramDir();
  if (folder.empty()) return std::nullopt;
  return FindInFolder(folder, name);
}

uint16_t UserDefaultLanguage() {
  uint32_t lcid = uloc_getLCID(uloc_getDefault());
  uint16_t language = static_cast<uint16_t>(lcid & 0xFFFF);
  // The C/POSIX locale maps to the invariant language (0x7F): English.
  constexpr uint16_t kInvariant = 0x7F;
  return language != 0 && language != kInvariant ? language : kLanguageEnglish;
}

// 1031 splits into primary 7 and sublanguage 1: kvault0701.lng is tried first, then kvault07.lng,
// and in that case languageInUse becomes 7. The source is reset before any file is tried, so no
// earlier language file stays active on an early return.
LanguageSelection SelectLanguage(uint32_t requested, PSettingsStore* settings) {
  LanguageSelection selection;
  uint16_t language = static_cast<uint16_t>(requested & 0xFFFF);
  if (language == 0) language = UserDefaultLanguage();
  selection.languageInUse = language;
  SetStringSource(nullptr);
  if (language == kLanguageEnglish) return selection;

  uint16_t primary = language & 0x3FF;
  uint16_t sublanguage = language >> 10;
  std::optional<std::filesystem::path> file = FindLanguageFile(u"kvault.lng", primary, sublanguage);
  if (!file && sublanguage != 0) {
    file = FindLanguageFile(u"kvault.lng", primary, 0);
    if (file) selection.languageInUse = primary;
  }
  if (!file) return selection;

  std::u16string ownVersion = ProgramFileVersionText();
  std::optional<std::u16string> fileVersion = GetFileVersionText(*file);
  // An empty program version also counts as a mismatch. Only this case rewrites the setting; a
  // file that fails to load further down leaves it unchanged.
  if (ownVersion.empty() || !fileVersion || *fileVersion != ownVersion) {
    if (settings) settings->WriteInt(u"Settings", u"Language", kLanguageEnglish);
    selection.settingReset = true;
    selection.languageInUse = kLanguageEnglish;
    return selection;
  }
  std::optional<LanguageFile> loaded = LoadLanguageFile(*file);
  if (!loaded) {
    selection.languageInUse = kLanguageEnglish;
    return selection;
  }
  SetStringSource(std::make_shared<const StringTable>(std::move(loaded->strings)));
  selection.file = file;
  return selection;
}

std::vector<InstalledLanguage> ListLanguages() {
  std::vector<InstalledLanguage> languages;
  // The built-in English entry always comes first, named by built-in string 1, or "English" when
  // that string is missing.
  languages.push_back({CutTo(BuiltInStrings().Find(1).value_or(u"English"), kMaxLanguageNameChars),
                       kLanguageEnglish,
                       {}});
  std::filesystem::path folder = ProgramDir();
  if (folder.empty()) return languages;
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError)) files.push_back(it->path());
  }
  // All files share one folder, so sorting the paths orders them by file name.
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    auto language = LanguageOfFileName(file.filename().string());
    // A primary language of 0 is skipped, and the identifier is rebuilt as primary | sublanguage
    // << 10, so (7, 1) gives 1031. Every file is fully loaded, so a damaged file or one without a
    // non-empty string 1 is left out.
    if (!language || language->first == 0) continue;
    std::optional<LanguageFile> loaded = LoadLanguageFile(file);
    if (!loaded) continue;
    std::optional<std::u16string> name = loaded->strings.Find(1);
    if (!name || name->empty()) continue;
    languages.push_back({CutTo(*name, kMaxLanguageNameChars),
                         static_cast<uint16_t>(language->first | (language->second << 10)), file});
  }
  return languages;
}

}  // namespace quillock
