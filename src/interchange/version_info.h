#pragma once
// The version information of the update check: a small XML document listing
// the program's releases with their notes in several languages.
//
//   <application name="kvault">
//     <release version="4.4">
//       <note><text xml:lang="en">Faster start</text><text xml:lang="de">...</text></note>
//     </release>
//   </application>
//
// The document element must be "application" with the attribute "name"
// equal to "kvault" ignoring case; its "release" children (compared exactly)
// are the releases; every child element of a release is one note, whose
// "text" children are the same note in different languages.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillock {

namespace update_ids {
constexpr uint32_t kPleaseWait = 20323;     // "Please wait..."
constexpr uint32_t kCannotGetInfo = 20324;  // "Cannot get update information\n..."
constexpr uint32_t kNewVersion = 20325;     // "A new version is available\n\n"
constexpr uint32_t kVersionLine = 20326;    // "Version %1\n"
constexpr uint32_t kMostRecent = 20327;     // "You already have the most recent version"
constexpr uint32_t kNotFromMobile =
    20328;  // "The check for updates cannot be executed from a mobile version."
}  // namespace update_ids

// A note's text in one language.
struct CNoteText {
  bool hasLanguage = false;
  uint32_t language = 0;  // Windows language identifier: "en" 9, "de" 7, others 9
  std::u16string text;
};

struct CReleaseInfo {
  std::u16string version;
  // Per note, its texts in document order.
  std::vector<std::vector<CNoteText>> notes;
};

using CVersionInfo = std::vector<CReleaseInfo>;

// Reads the version information; false when the file does not load, has no
// document element, or that element is not "application" with the name
// "kvault". Files larger than kMaxVersionInfoBytes are refused.
constexpr size_t kMaxVersionInfoBytes = 1024 * 1024;
bool ReadVersionInfo(const std::filesystem::path& file, CVersionInfo& releases);
bool ParseVersionInfo(std::string_view xml, CVersionInfo& releases);

// The score of a text for the user-interface language: 0 without language;
// 2 when equal; 1 when the primary languages (low ten bits) are equal, the
// primary language is not 4, and not both carry a sublanguage; 0 otherwise.
int NoteScore(const CNoteText& text, uint32_t uiLanguage);
// The first text with the highest score (empty for a note without texts).
std::u16string ChooseNoteText(const std::vector<CNoteText>& texts, uint32_t uiLanguage);

// The dialog's text for the releases: every release newer than ownVersion
// with its notes after "A new version is available", or "You already have
// the most recent version". *newer tells which.
std::u16string UpdateText(const CVersionInfo& releases, std::string_view ownVersion,
                          uint32_t uiLanguage, bool* newer = nullptr);

}  // namespace quillock
