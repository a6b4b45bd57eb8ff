/*
 * Implements the search operations declared in find.h on top of CFindData. MatchesEntry records
 * where it matched in the search's last-match fields; FindNextInEntry continues from there, and
 * FindNextEntry walks the tree around them. FindAll and StoreSearch work on the document. The
 * entry filter travels as text, with dates in the locale's short date format through ICU, and the
 * Find settings are read from and written to the settings section "Find".
 */
#include "model/find.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>

#include <algorithm>
#include <climits>

#include "framework/format.h"
#include "framework/number_text.h"
#include "framework/settings.h"
#include "framework/string_table.h"
#include "model/entry.h"
#include "model/main_doc.h"

namespace quillock {
namespace {

constexpr uint32_t kIdsFindFolderName = 20300;  // Find "%1"
constexpr uint32_t kIdsNothingFound = 20141;    // No data found. Check settings, then try again.
constexpr char16_t kFieldEnd = u'\u0001';
constexpr std::u16string_view kFindSection = u"Find";
constexpr std::u16string_view kFlagsKey = u"Flags";
constexpr std::u16string_view kSearchKeyPrefix = u"Search";
constexpr size_t kMaxRecentTexts = 100;

// Numbers of the stored filter, as atoi reads them (kept far from overflow).
int64_t ParseInt64(std::u16string_view text) {
  return ParseLeadingInteger(text, uint64_t{1} << 40);
}

// The short date format of the user's locale in the local time zone.
class ShortDateFormat {
 public:
  ShortDateFormat() {
    UErrorCode status = U_ZERO_ERROR;
    // UDAT_NONE as time style formats the date alone. The null locale and zone take ICU's
    // defaults, and a failed open leaves m_format null, so callers return nothing.
    m_format = udat_open(UDAT_NONE, UDAT_SHORT, nullptr, nullptr, -1, nullptr, 0, &status);
    if (U_FAILURE(status)) m_format = nullptr;
  }
  ~ShortDateFormat() {
    if (m_format) udat_close(m_format);
  }
  ShortDateFormat(const ShortDateFormat&) = delete;
  ShortDateFormat& operator=(const ShortDateFormat&) = delete;
  UDateFormat* get() const { return m_format; }

 private:
  UDateFormat* m_format = nullptr;
};

// UDate is milliseconds since 1970. The sub-second ticks divided by 10,000 add the milliseconds;
// for example, a remainder of 2,345,678 ticks gives 234 ms.
UDate ToUDate(FileTime time) {
  return static_cast<UDate>(FileTimeToUnixSeconds(time)) * 1000.0 +
         static_cast<UDate>((time % kFileTimeTicksPerSecond) / 10'000);
}

}  // namespace

// --- matching ------------------------------------------------------------------------

bool MatchesEntry(CFindData& search, const CEntry& entry) {
  int32_t start = -1;
  int32_t end = -1;
  DecryptScratch scratch;
  // A name match stores its character span with object 0, while an object match stores -1 spans;
  // FindNextInEntry tells the two apart by that.
  if (search.FindInText(entry.GetNameView(scratch), start, end)) {
    search.m_lastEntry = &entry;
    search.m_lastObject = 0;
    search.m_lastStart = start;
    search.m_lastEnd = end;
    return true;
  }
  const CDataObjects& objects = entry.GetDataObjects();
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->MatchesSearch(search)) {
      search.m_lastEntry = &entry;
      search.m_lastObject = static_cast<int32_t>(i);
      search.m_lastStart = -1;
      search.m_lastEnd = -1;
      return true;
    }
  }
  return false;
}

CEntry* FindNextEntry(CFindData& search, CEntry* root, CEntry* selected) {
  if (!root) return nullptr;
  const bool forward = search.GetDirection() != CFindData::kUp;
  // Whole File starts at the root even when something is selected, so the walk runs from the top
  // of the tree.
  CEntry* start = (!selected || search.GetDirection() == CFindData::kWholeFile) ? root : selected;
  // Forward, the step past the last pre-order node returns to the root; backward, the step before
  // the root goes to the last node of the root's subtree.
  const auto step = [root, forward](CEntry* node) -> CEntry* {
    if (forward) {
      CEntry* next = node->GetNextInTree();
      return next ? next : root;
    }
    CEntry* prev = node->GetPrevInTree();
    return prev ? prev : root->GetLastInSubtree();
  };
  // The start node itself is never tested, so a walk begun at the root never matches the root. The
  // selected node is skipped explicitly for the case where the walk starts at the root.
  for (CEntry* node = step(start); node != start; node = step(node)) {
    if (node == selected) continue;
    if (MatchesEntry(search, *node)) return node;
  }
  return nullptr;
}

bool FindNextInEntry(CFindData& search, const CEntry& entry) {
  if (search.m_lastEntry != &entry) return false;
  const CDataObjects& objects = entry.GetDataObjects();
  const auto count = static_cast<int32_t>(objects.size());
  // m_lastStart is 0 or more only after a name match, because object matches set it to -1.
  const bool lastWasName = search.m_lastStart >= 0;
  const auto matchObject = [&](int32_t i) {
    if (!objects[static_cast<size_t>(i)]->MatchesSearch(search)) return false;
    search.m_lastObject = i;
    search.m_lastStart = -1;
    search.m_lastEnd = -1;
    return true;
  };
  if (search.GetDirection() != CFindData::kUp) {
    // Down after a name match scans from object 0; otherwise it scans from the object after the
    // last one. For example, with last object 2 of 5, objects 3 and 4 are tried.
    for (int32_t i = lastWasName ? 0 : search.m_lastObject + 1; i < count; ++i) {
      if (matchObject(i)) return true;
    }
    return false;
  }
  // Nothing comes before the name, so going up from a name match ends here.
  if (lastWasName) return false;
  // std::min keeps the start inside the list even if the stored index is not below count.
  for (int32_t i = std::min(search.m_lastObject, count) - 1; i >= 0; --i) {
    if (matchObject(i)) return true;
  }
  DecryptScratch scratch;
  int32_t start = -1;
  int32_t end = -1;
  // Going up, the name is tested last because it precedes every object.
  if (!search.FindInText(entry.GetNameView(scratch), start, end)) return false;
  search.m_lastObject = 0;
  search.m_lastStart = start;
  search.m_lastEnd = end;
  return true;
}

std::vector<CEntry*> FindAll(CFindData& search, const CEntry* root) {
  std::vector<CEntry*> found;
  if (!root) return found;
  // The walk starts after the root, so the root is never a result.
  for (const CEntry* node = root->GetNextInTree(); node; node = node->GetNextInTree()) {
    if (node->IsFolder()) continue;
    if (MatchesEntry(search, *node)) found.push_back(const_cast<CEntry*>(node));
  }
  // MatchesEntry set a last match at each hit; clearing it means FindAll leaves none behind.
  search.ResetLastMatch();
  return found;
}

std::vector<CEntry*> FindAll(CMainDoc& doc, const CFindData& search) {
  CFindData& result = doc.GetResultSearch();
  // Clearing the key object before the copy as well means CopyFrom works on a search without a key
  // object.
  result.SetKeyObject(nullptr);
  result.CopyFrom(search);
  result.SetKeyObject(nullptr);  // kept as plain texts, like the main window's search
  result.ResetLastMatch();
  std::vector<CEntry*> found = FindAll(result, doc.GetRoot());
  doc.PartChanged(CDocPart::SearchResult);
  return found;
}

CEntry* StoreSearch(CMainDoc& doc, const CFindData& search) {
  const SecureString text = search.GetSearchText();
  const std::u16string name = FormText(kIdsFindFolderName, "%s", text.view());
  std::unique_ptr<CEntry> folder = doc.CreateEntry(name, true);
  auto copy = std::make_unique<CFindData>(&doc.GetKeyObject());
  copy->CopyFrom(search);
  folder->SetSearch(std::move(copy));
  CEntry* added = doc.InsertEntry(nullptr, std::move(folder), true);
  doc.SetModifiedFlag();
  return added;
}

std::u16string NothingFoundMessage() {
  return LoadString(kIdsNothingFound);
}

// --- entry filter --------------------------------------------------------------------

std::u16string FormatShortDate(FileTime date) {
  if (date == 0) return {};
  ShortDateFormat format;
  if (!format.get()) return {};
  UErrorCode status = U_ZERO_ERROR;
  // The buffer holds 64 characters. A longer result comes back as an error status or a length
  // above the size, and gives an empty text.
  std::u16string text(64, u'\0');
  const int32_t length = udat_format(format.get(), ToUDate(date), text.data(),
                                     static_cast<int32_t>(text.size()), nullptr, &status);
  if (U_FAILURE(status) || length < 0 || length > static_cast<int32_t>(text.size())) return {};
  text.resize(static_cast<size_t>(length));
  return text;
}

std::optional<FileTime> ParseShortDate(std::u16string_view text) {
  if (text.empty()) return std::nullopt;
  ShortDateFormat format;
  if (!format.get()) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  int32_t position = 0;
  const UDate date =
      udat_parse(format.get(), text.data(), static_cast<int32_t>(text.size()), &position, &status);
  // The whole text must be consumed, so a date followed by anything else counts as no date.
  if (U_FAILURE(status) || position != static_cast<int32_t>(text.size())) return std::nullopt;
  const double seconds = date / 1000.0;
  // Dates before 1601, which FileTime cannot hold, are rejected, and so are those more than 10^12
  // seconds after 1970.
  if (seconds < -static_cast<double>(kFileTimeUnixEpochSeconds) || seconds > 1e12)
    return std::nullopt;
  // The value is truncated to whole seconds and moved to local midnight, so a parsed date is a day
  // start just like the values FormatShortDate receives.
  return StartOfLocalDay(UnixSecondsToFileTime(static_cast<int64_t>(seconds)));
}

std::u16string FilterToText(const CEntryFilter& filter) {
  std::u16string text;
  // The bit runs 1, 2, 4 … 0x80, so condition bits above 0x80 are not written. For example,
  // conditions 3 with expiresWithinDays 7 give "1=7\n2=\n".
  for (uint32_t bit = 1; bit <= 0x80; bit <<= 1) {
    if (!(filter.conditions & bit)) continue;
    text += Decimal(bit);
    text += u'=';
    if (bit == CEntryFilter::kExpiresWithin) {
      text += Decimal(filter.expiresWithinDays);
    } else if (bit == CEntryFilter::kModifiedIn) {
      const CFilterPeriod& p = filter.modified;
      text += Decimal(p.mode);
      text += kFieldEnd;
      text += Decimal(p.days);
      text += kFieldEnd;
      text += FormatShortDate(p.from);
      text += kFieldEnd;
      text += FormatShortDate(p.to);
      text += kFieldEnd;
    }
    text += u'\n';
  }
  return text;
}

CEntryFilter FilterFromText(std::u16string_view text) {
  CEntryFilter filter;
  while (!text.empty()) {
    const size_t lineEnd = text.find(u'\n');
    const std::u16string_view line = text.substr(0, lineEnd);
    // A last line without a newline takes the whole rest, and the loop then ends.
    text.remove_prefix(lineEnd == std::u16string_view::npos ? text.size() : lineEnd + 1);
    const size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos) continue;
    // Any number is ORed in, even one that names no condition; only 1 and 4 read a parameter.
    const auto bit = static_cast<uint32_t>(ParseInt64(line.substr(0, equals)));
    filter.conditions |= bit;
    const std::u16string_view parameter = line.substr(equals + 1);
    if (bit == CEntryFilter::kExpiresWithin) {
      filter.expiresWithinDays = ParseLeadingInt32(parameter);
    } else if (bit == CEntryFilter::kModifiedIn) {
      std::vector<std::u16string_view> fields;
      std::u16string_view rest = parameter;
      // Only the first four fields are taken, and each needs its own terminating U+0001; anything
      // after the fourth is ignored.
      for (size_t end;
           fields.size() < 4 && (end = rest.find(kFieldEnd)) != std::u16string_view::npos;) {
        fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
      }
      // A short period leaves the bit set but keeps the default period.
      if (fields.size() < 4) continue;
      CFilterPeriod period;
      period.mode = static_cast<uint32_t>(ParseInt64(fields[0]));
      period.days = ParseLeadingInt32(fields[1]);
      // An empty or unparsable date becomes 0, meaning unset.
      period.from = ParseShortDate(fields[2]).value_or(0);
      period.to = ParseShortDate(fields[3]).value_or(0);
      if (period.from != 0 && period.to != 0 && period.to < period.from)
        std::swap(period.from, period.to);
      filter.modified = period;
    }
  }
  return filter;
}

// --- settings --------------------------------------------------------------------------

CFindSettings LoadFindSettings(const PSettingsStore& settings) {
  CFindSettings result;
  result.flags =
      static_cast<uint32_t>(settings.GetInt(kFindSection, kFlagsKey, CFindData::kEntries));
  // Keys Search0, Search1 … are read until the first missing one; an empty text is skipped without
  // ending the list.
  for (size_t i = 0; i < kMaxRecentTexts; ++i) {
    std::optional<std::u16string> text = settings.FindString(
        kFindSection, std::u16string(kSearchKeyPrefix) + Decimal(static_cast<int64_t>(i)));
    if (!text) break;
    if (!text->empty()) result.recentTexts.push_back(std::move(*text));
  }
  return result;
}

bool SaveFindSettings(PSettingsStore& settings, const CFindSettings& findSettings, bool storeList) {
  PSettingsStore::Batch batch(settings);
  // Deleting the section first removes old Search keys beyond the new list, and the batch's Commit
  // decides the result.
  settings.DeleteSection(kFindSection);
  settings.WriteInt(kFindSection, kFlagsKey, static_cast<int32_t>(findSettings.flags));
  if (storeList) {
    // At most 100 texts are written, matching what LoadFindSettings reads back.
    const size_t count = std::min(findSettings.recentTexts.size(), kMaxRecentTexts);
    for (size_t i = 0; i < count; ++i) {
      settings.WriteString(kFindSection,
                           std::u16string(kSearchKeyPrefix) + Decimal(static_cast<int64_t>(i)),
                           findSettings.recentTexts[i]);
    }
  }
  return batch.Commit();
}

}  // namespace quillock
