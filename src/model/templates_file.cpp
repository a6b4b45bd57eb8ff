/*
 * Moves templates between the settings section and export files, both through CTemplate's text
 * form. Loading replaces the array from numbered keys and tops up the defaults. Saving writes the
 * same keys in one batch and removes keys left over from a longer earlier list. ReadTemplateFile
 * parses an export file into a list the user chooses from, and ImportTemplates merges the chosen
 * templates by display name.
 */
#include "model/templates_file.h"

#include "framework/format.h"
#include "framework/number_text.h"
#include "framework/settings.h"
#include "framework/string_table.h"
#include "framework/text_file.h"
#include "model/entry.h"

namespace quillock {
namespace {

constexpr std::u16string_view kSection = u"Templates";
constexpr std::u16string_view kCountKey = u"Count";
constexpr std::u16string_view kSymbolLinePrefix = u"Symbol=";
constexpr uint32_t kIdsCannotOpenFile = 20084;
// A damaged "Count" cannot make loading walk through billions of keys.
constexpr int32_t kMaxStoredTemplates = 10000;

// Widens each ASCII digit of the index, so Numbered(u"Template", 12) gives "Template12"; keys are
// 0-based positions in the array.
std::u16string Numbered(std::u16string_view name, size_t index) {
  const std::string digits = std::to_string(index);
  return std::u16string(name) + std::u16string(digits.begin(), digits.end());
}

// Writes two lower-case digits per byte, high nibble first, so bytes {0x0A, 0xF3} give "0af3".
std::u16string HexBytes(const std::vector<uint8_t>& bytes) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0x0F]);
  }
  return text;
}

// The icon bytes of a "Symbol=" line; nothing when a pair is not hexadecimal.
std::optional<std::vector<uint8_t>> ParseHexBytes(std::u16string_view line) {
  // The caller has already checked the prefix, so this subtraction cannot underflow. Because pairs
  // rounds down, an odd trailing character is ignored.
  const size_t pairs = (line.size() - kSymbolLinePrefix.size()) / 2;
  std::vector<uint8_t> bytes;
  bytes.reserve(pairs);
  for (size_t i = 0; i < pairs; ++i) {
    const size_t at = kSymbolLinePrefix.size() + 2 * i;
    const int high = HexDigitValue(line[at]);
    const int low = HexDigitValue(line[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return bytes;
}

// A text form stays on one line of an export file.
std::u16string OneLine(std::u16string text) {
  for (char16_t& c : text) {
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  return text;
}

}  // namespace

// --- settings ----------------------------------------------------------------------------

void LoadTemplates(CTemplateArray& templates, const PSettingsStore& settings) {
  templates.Clear();
  templates.m_countRead = 0;
  templates.m_defaultsCreated = false;
  const int32_t count = settings.GetInt(kSection, kCountKey, 0);
  if (count <= 0) {
    templates.ResetToDefaults();
    templates.m_defaultsCreated = true;
    return;
  }
  // Keys are read by position, so a text that fails to parse leaves a gap: with Count 3 and an
  // empty Template1, templates 0 and 2 are taken and m_countRead ends at 2. CanAdd stops the loop
  // at 64, so Add never drops a template here.
  for (int32_t i = 0; i < std::min(count, kMaxStoredTemplates) && templates.CanAdd(); ++i) {
    const std::u16string text = settings.GetString(kSection, Numbered(u"Template", i));
    auto tmpl = std::make_unique<CTemplate>();
    if (!tmpl->FromText(text)) continue;
    // Without usable icon bytes, the template falls back to symbol 0 instead of keeping a custom
    // symbol with no image.
    if (tmpl->m_symbol == kSymbolCustom) {
      std::optional<std::vector<uint8_t>> icon =
          settings.GetBinary(kSection, Numbered(u"Symbol", i));
      if (icon && !icon->empty()) {
        tmpl->m_icon = std::move(*icon);
      } else {
        tmpl->m_symbol = 0;
      }
    }
    templates.Add(std::move(tmpl));
    ++templates.m_countRead;
  }
  templates.EnsureDefaults();
}

bool SaveTemplates(const CTemplateArray& templates, PSettingsStore& settings) {
  PSettingsStore::Batch batch(settings);
  // This is read before it is overwritten because it tells how many numbered keys may be left
  // over.
  const int32_t previous = settings.GetInt(kSection, kCountKey, 0);
  settings.WriteInt(kSection, kCountKey, static_cast<int32_t>(templates.size()));
  for (size_t i = 0; i < templates.size(); ++i) {
    const CTemplate& tmpl = templates[i];
    settings.WriteString(kSection, Numbered(u"Template", i), tmpl.ToText());
    // The Symbol key at this position may still hold the icon of a template saved there before, so
    // it is deleted.
    if (tmpl.m_symbol == kSymbolCustom && !tmpl.m_icon.empty()) {
      settings.WriteBinary(kSection, Numbered(u"Symbol", i), tmpl.m_icon);
    } else {
      settings.DeleteKey(kSection, Numbered(u"Symbol", i));
    }
  }
  // Saving 3 templates over a previous Count of 5 deletes Template3, Template4, Symbol3 and
  // Symbol4. The clamp bounds a negative or damaged previous count.
  for (size_t i = templates.size();
       i < static_cast<size_t>(std::clamp(previous, 0, kMaxStoredTemplates)); ++i) {
    settings.DeleteKey(kSection, Numbered(u"Template", i));
    settings.DeleteKey(kSection, Numbered(u"Symbol", i));
  }
  return batch.Commit();
}

// --- texts -------------------------------------------------------------------------------

std::u16string_view TemplateFileHeader() {
  return u"Tarnwick Quillock Templates";
}
std::u16string_view ProposedTemplateFileName() {
  return u"Templates.dat";
}
std::u16string_view TemplateFileFilter() {
  return u"Template Files(*.dat)|*.dat|All Files (*.*)|*.*||";
}

std::u16string ExportTemplatesTitle(int32_t count) {
  return FormCount(u"Select file to export %1 template[||s]", count);
}

std::u16string NotATemplateFileMessage() {
  return u"This is not a valid template file.";
}
std::u16string CannotOpenTemplateFileMessage() {
  return LoadString(kIdsCannotOpenFile);
}

// --- export and import ---------------------------------------------------------------------

bool ExportTemplates(const std::filesystem::path& path,
                     const std::vector<const CTemplate*>& templates, std::u16string* message) {
  try {
    PTextFile file;
    file.SetEncoding(PTextFile::kUtf8);
    file.SetLineEnd(PTextFile::kCrLf);
    file.Open(path, PTextFile::modeCreate | PTextFile::modeWrite | PTextFile::modeSecret);
    file.WriteString(std::u16string(TemplateFileHeader()) + u"\n");
    for (const CTemplate* tmpl : templates) {
      if (!tmpl) continue;
      file.WriteString(OneLine(tmpl->ToText()) + u"\n");
      // The icon line must follow its template directly, because the reader attaches each Symbol=
      // line to the template read just before it.
      if (!tmpl->m_icon.empty()) {
        file.WriteString(std::u16string(kSymbolLinePrefix) + HexBytes(tmpl->m_icon) + u"\n");
      }
    }
    file.Close();
  } catch (const PFileException& error) {
    if (message) *message = error.GetErrorMessage();
    return false;
  }
  return true;
}

std::optional<std::vector<CImportedTemplate>> ReadTemplateFile(const std::filesystem::path& path,
                                                               const CTemplateArray& existing,
                                                               std::u16string* message) {
  PTextFile file;
  if (!file.Open(path, PTextFile::modeRead, nullptr)) {
    if (message) *message = CannotOpenTemplateFileMessage();
    return std::nullopt;
  }
  std::vector<CImportedTemplate> result;
  try {
    std::u16string line;
    if (!file.ReadString(line) || line != TemplateFileHeader()) {
      if (message) *message = NotATemplateFileMessage();
      return std::nullopt;
    }
    while (file.ReadString(line)) {
      if (line.starts_with(kSymbolLinePrefix)) {
        // An icon line that comes before any template is skipped. Otherwise it belongs to the last
        // template read, and unreadable hex clears that template's icon rather than keeping
        // partial bytes.
        if (result.empty()) continue;
        CTemplate& last = *result.back().tmpl;
        if (std::optional<std::vector<uint8_t>> icon = ParseHexBytes(line);
            icon && !icon->empty()) {
          last.m_icon = std::move(*icon);
        } else {
          last.m_icon.clear();
        }
        continue;
      }
      auto tmpl = std::make_unique<CTemplate>();
      if (!tmpl->FromText(line)) continue;
      CImportedTemplate imported;
      imported.listName = tmpl->GetDisplayName();
      imported.replacesExisting = existing.FindTemplate(*tmpl) >= 0;
      if (imported.replacesExisting) imported.listName += u" (+)";
      imported.tmpl = std::move(tmpl);
      result.push_back(std::move(imported));
    }
  } catch (const PFileException&) {
    if (message) *message = NotATemplateFileMessage();
    return std::nullopt;
  }
  // A custom symbol whose icon line is missing falls back to symbol 0.
  for (CImportedTemplate& imported : result) {
    // This check has to wait until the whole file is read, because a template's icon line comes
    // after its text line.
    if (imported.tmpl->m_symbol == kSymbolCustom && imported.tmpl->m_icon.empty())
      imported.tmpl->m_symbol = 0;
  }
  return result;
}

// FindTemplate runs on the growing array, so two chosen templates with the same display name end
// up as one: the first is appended and the second replaces it.
int32_t ImportTemplates(CTemplateArray& templates, std::vector<std::unique_ptr<CTemplate>> chosen) {
  int32_t taken = 0;
  for (auto& tmpl : chosen) {
    if (!tmpl) continue;
    const int32_t existing = templates.FindTemplate(*tmpl);
    if (existing >= 0) {
      // Move assignment overwrites the matched template in place, so its position is kept; the
      // moved-from object stays in chosen.
      templates[static_cast<size_t>(existing)] = std::move(*tmpl);
      ++taken;
    } else if (templates.Add(std::move(tmpl))) {
      ++taken;
    }
  }
  return taken;
}

}  // namespace quillock
