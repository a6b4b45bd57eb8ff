#pragma once
// Searching the tree with a CFindData (model/records/find_data.h holds the
// search definition and its text matcher): the entry matcher, the Find Next /
// Find Previous walk, Find All, Store Search, the entry-filter text and the
// search settings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/file_time.h"
#include "model/records/find_data.h"

namespace quillock {

class CEntry;
class CMainDoc;
class PSettingsStore;

// The entry's decrypted name (with a fresh matcher), then each data object in
// list order (CDataObject::MatchesSearch: visible text, memo, URL and message
// objects with the option "Data"; password values only with "Passwords").
// A match records the entry as the search's last match (object position 0 for
// the name, else the object's position). The option "Entries" is not looked
// at: the name is always tested; the filter conditions take no part.
bool MatchesEntry(CFindData& search, const CEntry& entry);

// Find Next / Find Previous: the walk starts at `selected` (at the root when
// nothing is selected or the direction is "Whole File") and visits, for the
// directions Down and Whole File, the pre-order successors, wrapping from the
// last node to the root; for Up the pre-order predecessors, wrapping from the
// root to the last node. The selected entry is skipped; folders are tested by
// name. Returns the first node that matches, or null when the walk came back
// to where it started.
CEntry* FindNextEntry(CFindData& search, CEntry* root, CEntry* selected);

// The first step of Find Next / Find Previous: a further match inside the
// entry of the last match, after it (Down, Whole File: the data objects after
// the matched one, all of them after a match of the name) or before it (Up:
// the data objects before the matched one, then the name). Records the new
// match; false when the entry is not the last match's or has no further one.
bool FindNextInEntry(CFindData& search, const CEntry& entry);

// Find All: every entry (not folders, not the root) that matches, in pre-order.
std::vector<CEntry*> FindAll(CFindData& search, const CEntry* root);
// The same for the document: the search is copied into the document's result
// search first.
std::vector<CEntry*> FindAll(CMainDoc& doc, const CFindData& search);

// Store Search: a new folder named Find "<search text>" holding a copy of the
// search encrypted with the document's key object, appended as the last child
// of the root; the document is marked modified. Returns the folder.
CEntry* StoreSearch(CMainDoc& doc, const CFindData& search);

// "No data found. Check settings, then try again."
std::u16string NothingFoundMessage();

// --- entry filter ------------------------------------------------------------------

// A period of the filter: mode 0 = the last `days` days, mode 1 = from .. to
// (local dates, the start of their day; 0 = unset).
struct CFilterPeriod {
  uint32_t mode = 0;
  int32_t days = 0;
  FileTime from = 0;
  FileTime to = 0;
  bool operator==(const CFilterPeriod&) const = default;
};

// The conditions kept as the filter text of a search.
struct CEntryFilter {
  enum Condition : uint32_t {
    kExpiresWithin = 1,  // parameter: days
    kIsExpired = 2,
    kModifiedIn = 4,  // parameter: period
  };
  uint32_t conditions = 0;
  int32_t expiresWithinDays = 0;
  CFilterPeriod modified;
  bool operator==(const CEntryFilter&) const = default;
};

// One line per condition bit (bits 0..7, ascending): "<bit>=" then the days
// of bit 1 or the period of bit 4, then "\n". A period is
// mode U+0001 days U+0001 from U+0001 to U+0001, the dates as local dates in
// the user's short date format (empty when unset).
std::u16string FilterToText(const CEntryFilter& filter);
// Reading ORs every bit named before "=" into the conditions; a period needs
// four U+0001-separated fields, else it is ignored. `from` becomes the earlier
// of the two dates.
CEntryFilter FilterFromText(std::u16string_view text);

// A local date (the start of its day) as text in the user's short date
// format, and back (nothing when the text is not a date).
std::u16string FormatShortDate(FileTime date);
std::optional<FileTime> ParseShortDate(std::u16string_view text);

// --- search settings (section "Find") -------------------------------------------------

struct CFindSettings {
  uint32_t flags = CFindData::kEntries;
  std::vector<std::u16string> recentTexts;  // most recent first
};
CFindSettings LoadFindSettings(const PSettingsStore& settings);
// With storeList unset the section is cleared and only the options are kept.
bool SaveFindSettings(PSettingsStore& settings, const CFindSettings& findSettings, bool storeList);

}  // namespace quillock
