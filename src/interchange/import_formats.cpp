/*
 * Holds the table of import formats in dialog order and answers lookups on it, builds the
 * open-dialog file pattern from its extensions, and guesses a file's format. Detection trusts only
 * an exact ".kvault" extension; everything else is judged from the file's opening lines, read
 * through OpenImportText.
 */
#include "interchange/import_formats.h"

#include <algorithm>

#include "framework/paths.h"
#include "interchange/interchange_ids.h"
#include "interchange/text_source.h"

namespace quillock {

namespace {

// FindImportFormat scans this table linearly, and ImportFilePattern walks it in this order.
constexpr CImportFormatInfo kFormats[] = {
    {kImportKVault, xids::kFormatNameKVault, u"kvault", u"", xids::kImportPanelKVault},
    {kImportCsv, xids::kFormatNameCsv, u"csv", u"txt", xids::kImportPanelCsv},
    {kImportTresor, xids::kFormatNameTresor, u"xml", u"", xids::kImportPanelTresor},
    {kImportKeePassXml, xids::kFormatNameKeePass, u"xml", u"", xids::kImportPanelKeePass},
    {kImportEWallet, xids::kFormatNameEWallet, u"txt", u"", xids::kImportPanelEWallet},
};

constexpr int kDetectLines = 100;
// A line is looked at up to this length; longer lines (binary files) are cut.
constexpr size_t kDetectLineLimit = 64 * 1024;

// Only ASCII A–Z are folded to lower case; any other character must match exactly.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t a = text[i], b = prefix[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

std::span<const CImportFormatInfo> ImportFormats() {
  return kFormats;
}

const CImportFormatInfo* FindImportFormat(int format) {
  for (const auto& info : kFormats) {
    if (info.format == format) return &info;
  }
  return nullptr;
}

std::u16string ImportFilePattern() {
  std::vector<std::u16string_view> seen;
  std::u16string pattern;
  for (const auto& info : kFormats) {
    // Empty secondary extensions are skipped and each extension is emitted once, so "xml" and
    // "txt" appear only at their first use.
    for (std::u16string_view ext : {info.primaryExtension, info.secondaryExtension}) {
      if (ext.empty() || std::find(seen.begin(), seen.end(), ext) != seen.end()) continue;
      seen.push_back(ext);
      if (!pattern.empty()) pattern += u';';
      pattern += u"*.";
      pattern += ext;
    }
  }
  return pattern;
}

ImportFormat DetectImportFormat(const std::filesystem::path& path) {
  std::u16string extension = FromFsPath(path.extension());
  // The size check turns the prefix test into a case-insensitive equality, so ".kvaultx" does not
  // count.
  if (StartsWithNoCase(extension, u".kvault") && extension.size() == 7) return kImportKVault;
  PTextFile file;
  try {
    OpenImportText(file, path);
  } catch (const PFileException&) {
    return kImportKVault;
  }
  bool separator = false;
  try {
    std::u16string piece;
    std::u16string line;
    int lines = 0;
    bool more = true;
    while (lines < kDetectLines && more) {
      // One line, read in pieces so that a file without line ends stays cheap.
      line.clear();
      bool ended = false;
      // Pieces are added only while the line is below kDetectLineLimit, so a kept line can pass
      // that limit by at most one piece; the rest of the line is still read and dropped.
      while (!ended && (more = file.ReadString(piece, 4096))) {
        ended = !piece.empty() && piece.back() == u'\n';
        if (ended) piece.pop_back();
        if (line.size() < kDetectLineLimit) line += piece;
      }
      // An empty read at end of file is not a line, but a last line without a line feed still
      // counts.
      if (!more && line.empty()) break;
      ++lines;
      // The first line holding a marker decides. A separator only sets a flag, so a later XML
      // marker still wins.
      if (line.find(u"DOCTYPE PasswortTresor") != std::u16string::npos) return kImportTresor;
      if (line.find(u"<KeePassFile>") != std::u16string::npos) return kImportKeePassXml;
      if (StartsWithNoCase(line, u"Card Name ")) return kImportEWallet;
      if (line.find_first_of(u"\t,") != std::u16string::npos) separator = true;
    }
  } catch (const PFileException&) {
    // Undecodable data ends the look at the file.
  }
  // A ".csv" file separated by semicolons (as spreadsheets write it in many
  // countries) has neither tab nor comma.
  if (!separator && StartsWithNoCase(extension, u".csv") && extension.size() == 4)
    return kImportCsv;
  return separator ? kImportCsv : kImportNone;
}

}  // namespace quillock
