#pragma once
// Expiry of entries: the lists "Expired Entries" and "Expiring Entries" of
// the main window, and the expiry page of the entry editor.
#include <cstdint>
#include <string>
#include <vector>

#include "model/file_time.h"

namespace quillock {

class CEntry;

// One line of an expiry list: the entry, its DaysUntilExpiry and the text of
// the second column.
struct CExpiryItem {
  CEntry* entry = nullptr;
  int32_t days = 0;
  std::u16string text;
};

// Entries (not folders) whose DaysUntilExpiry is 0 or less, in pre-order;
// text "[today|1 day|%1 days]" with the days since expiry.
std::vector<CExpiryItem> ExpiredEntries(const CEntry* root, FileTime now = NowFileTime());
// Entries (not folders) with 1 to 7 days left, in pre-order; text "%1 day[||s]".
std::vector<CExpiryItem> ExpiringEntries(const CEntry* root, FileTime now = NowFileTime());
// The lists' titles and column headings ("Entry\tExpired since", "Entry\tExpires in").
std::u16string ExpiredEntriesTitle();
std::u16string ExpiringEntriesTitle();
std::u16string ExpiredEntriesColumns();
std::u16string ExpiringEntriesColumns();

// The expiry page of the entry editor.
inline constexpr int32_t kExpiryChoices[] = {10, 20, 30, 60, 90, 120, 150};
// The period the page proposes: the entry's, or 90 days when it has none.
int32_t ProposedExpiryDays(const CEntry& entry);
// On apply: the period becomes `days` when `expires` is set, else 0. The date
// is recomputed only when the entry changes between having and not having a
// period, or when `reset` ("&Reset") asks to count again from today.
void ApplyExpirySetting(CEntry& entry, bool expires, int32_t days, bool reset,
                        FileTime now = NowFileTime());

}  // namespace quillock
