/*
 * Builds the two expiry lists by walking every node below a root and letting a selector decide,
 * from each entry's DaysUntilExpiry, whether it is listed and with what text. It also loads the
 * lists' strings and applies the editor's expiry page to an entry.
 */
#include "model/expiry.h"

#include <climits>

#include "framework/format.h"
#include "framework/string_table.h"
#include "model/entry.h"

namespace quillock {
namespace {

constexpr uint32_t kIdsExpiredTitle = 20108;     // "Expired Entries"
constexpr uint32_t kIdsExpiringTitle = 20109;    // "Expiring Entries"
constexpr uint32_t kIdsExpiredSince = 20110;     // "[today|1 day|%1 days]"
constexpr uint32_t kIdsExpiresIn = 20111;        // "%1 day[||s]"
constexpr uint32_t kIdsExpiredColumns = 20112;   // "Entry\tExpired since"
constexpr uint32_t kIdsExpiringColumns = 20113;  // "Entry\tExpires in"
constexpr int32_t kExpiringWithinDays = 7;
constexpr int32_t kDefaultExpiryDays = 90;

template <class Select>
std::vector<CExpiryItem> Collect(const CEntry* root, FileTime now, Select select) {
  std::vector<CExpiryItem> items;
  if (!root) return items;
  // The walk starts at the root's successor, so the root itself is never listed.
  for (const CEntry* node = root->GetNextInTree(); node; node = node->GetNextInTree()) {
    if (node->IsFolder()) continue;
    const int32_t days = node->DaysUntilExpiry(now);
    if (std::u16string text; select(days, text)) {
      // The item stores a non-const entry, so the const of the walk is cast away here.
      items.push_back({const_cast<CEntry*>(node), days, std::move(text)});
    }
  }
  return items;
}

}  // namespace

std::vector<CExpiryItem> ExpiredEntries(const CEntry* root, FileTime now) {
  return Collect(root, now, [](int32_t days, std::u16string& text) {
    if (days > 0) return false;
    // Negating INT_MIN would overflow, so it becomes INT_MAX. For example, days -3 gives since 3,
    // and days 0 gives 0.
    const int32_t since = days == INT_MIN ? INT_MAX : -days;
    text = FormCount(kIdsExpiredSince, since);
    return true;
  });
}

std::vector<CExpiryItem> ExpiringEntries(const CEntry* root, FileTime now) {
  return Collect(root, now, [](int32_t days, std::u16string& text) {
    if (days < 1 || days > kExpiringWithinDays) return false;
    text = FormCount(kIdsExpiresIn, days);
    return true;
  });
}

std::u16string ExpiredEntriesTitle() {
  return LoadString(kIdsExpiredTitle);
}
std::u16string ExpiringEntriesTitle() {
  return LoadString(kIdsExpiringTitle);
}
std::u16string ExpiredEntriesColumns() {
  return LoadString(kIdsExpiredColumns);
}
std::u16string ExpiringEntriesColumns() {
  return LoadString(kIdsExpiringColumns);
}

int32_t ProposedExpiryDays(const CEntry& entry) {
  return entry.GetExpiryPeriod() != 0 ? entry.GetExpiryPeriod() : kDefaultExpiryDays;
}

void ApplyExpirySetting(CEntry& entry, bool expires, int32_t days, bool reset, FileTime now) {
  const int32_t period = expires ? days : 0;
  const bool hadPeriod = entry.GetExpiryPeriod() != 0;
  entry.SetExpiryPeriod(period);
  // Example: changing a period of 30 to 60 without reset keeps the date. Unchecking sets the
  // period to 0, and since hadPeriod was true, the date is recomputed.
  if (reset || hadPeriod != (period != 0)) entry.UpdateExpiryDate(now);
}

}  // namespace quillock
