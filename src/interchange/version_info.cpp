/*
 * Parses the version-information XML with pugixml into releases, each holding notes with texts in
 * several languages. It builds the update text from the releases newer than the running version.
 * For each note, NoteScore picks the text whose language best fits the UI language, and on a tie
 * the first text listed wins.
 */
#include "interchange/version_info.h"

#include <fstream>
#include <pugixml.hpp>

#include "framework/format.h"
#include "framework/ini_file.h"
#include "framework/string_table.h"
#include "framework/unicode.h"
#include "interchange/mobile_copy.h"

namespace quillock {
namespace {

constexpr uint32_t kPrimaryMask = 0x3FF;

std::u16string Text(const char* utf8) {
  return Utf8ToUtf16(utf8 ? utf8 : "");
}

CNoteText ReadText(const pugi::xml_node& node) {
  CNoteText text;
  text.text = Text(node.text().get());
  pugi::xml_attribute lang = node.attribute("xml:lang");
  if (lang) {
    text.hasLanguage = true;
    // An xml:lang of "de" in any case maps to 7 and every other value to 9; a text without the
    // attribute keeps hasLanguage false.
    text.language = EqualsIgnoringCase(Text(lang.value()), u"de") ? 7 : 9;
  }
  return text;
}

}  // namespace

bool ParseVersionInfo(std::string_view xml, CVersionInfo& releases) {
  releases.clear();
  // Oversized input is rejected before pugixml parses it, and releases stays empty on every false
  // return.
  if (xml.size() > kMaxVersionInfoBytes) return false;
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size())) return false;
  pugi::xml_node application = doc.document_element();
  // The root must be an "application" element whose name attribute is "kvault", compared without
  // case.
  if (!application || std::string_view(application.name()) != "application") return false;
  if (!EqualsIgnoringCase(Text(application.attribute("name").value()), u"kvault")) return false;
  for (pugi::xml_node release : application.children("release")) {
    CReleaseInfo info;
    info.version = Text(release.attribute("version").value());
    for (pugi::xml_node note : release.children()) {
      // Every element child of a release counts as one note, whatever its name; text and comment
      // nodes are skipped.
      if (note.type() != pugi::node_element) continue;
      std::vector<CNoteText>& texts = info.notes.emplace_back();
      for (pugi::xml_node text : note.children("text")) texts.push_back(ReadText(text));
    }
    releases.push_back(std::move(info));
  }
  return true;
}

bool ReadVersionInfo(const std::filesystem::path& file, CVersionInfo& releases) {
  releases.clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  // At most one byte more than allowed is read, so an oversized file reaches ParseVersionInfo too
  // long and is rejected there.
  std::string bytes(kMaxVersionInfoBytes + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return ParseVersionInfo(bytes, releases);
}

int NoteScore(const CNoteText& text, uint32_t uiLanguage) {
  if (!text.hasLanguage) return 0;
  if (text.language == uiLanguage) return 2;
  const uint32_t primary = text.language & kPrimaryMask;
  // Example with UI 0x0407: text 0x0007 has the same primary 7 and only one of the two has bits
  // above the mask, so it scores 1; text 0x0807 has such bits on both sides and scores 0.
  const bool bothSub = (text.language >> 10) != 0 && (uiLanguage >> 10) != 0;
  if (primary == (uiLanguage & kPrimaryMask) && primary != 4 && !bothSub) return 1;
  return 0;
}

std::u16string ChooseNoteText(const std::vector<CNoteText>& texts, uint32_t uiLanguage) {
  const CNoteText* best = nullptr;
  int bestScore = -1;
  for (const CNoteText& text : texts) {
    int score = NoteScore(text, uiLanguage);
    // Because of the strict comparison, the first text with the top score wins. The -1 start means
    // a non-empty list always gives a text, and an empty list gives an empty string.
    if (score > bestScore) {
      best = &text;
      bestScore = score;
    }
  }
  return best ? best->text : std::u16string();
}

std::u16string UpdateText(const CVersionInfo& releases, std::string_view ownVersion,
                          uint32_t uiLanguage, bool* newer) {
  const uint32_t own = VersionNumber(ownVersion);
  std::u16string text;
  for (const CReleaseInfo& release : releases) {
    // Releases at or below the own version are left out; the rest appear in document order.
    if (VersionNumber(Utf16ToUtf8(release.version)) <= own) continue;
    if (text.empty()) text = LoadString(update_ids::kNewVersion);
    FormTextAppend(text, update_ids::kVersionLine, "%s", release.version);
    for (const auto& note : release.notes) {
      text += ChooseNoteText(note, uiLanguage);
      text += u'\n';
    }
  }
  // newer is set before the fallback text goes in, so it is true only when some release was newer.
  if (newer) *newer = !text.empty();
  if (text.empty()) text = LoadString(update_ids::kMostRecent);
  return text;
}

}  // namespace quillock
