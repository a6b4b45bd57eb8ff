/*
 * Reads the update settings, keeping the defaults for missing or empty values and for non-positive
 * timeouts. It also turns a finished download into the dialog's text, deleting the downloaded file
 * whether it could be read or not.
 */
#include "interchange/update_check.h"

#include "framework/settings.h"
#include "framework/string_table.h"
#include "framework/unicode.h"

namespace quillock {

CUpdateSettings CUpdateSettings::Read(const PSettingsStore& settings) {
  CUpdateSettings result;
  const std::u16string address = settings.GetString(u"Settings", u"UpdateAddress");
  // The store gives UTF-16; the address and page are kept as UTF-8.
  if (!address.empty()) result.address = Utf16ToUtf8(address);
  const std::u16string page = settings.GetString(u"Settings", u"UpdatePage");
  if (!page.empty()) result.page = Utf16ToUtf8(page);
  const int32_t timeout = settings.GetInt(u"Settings", u"UpdateTimeout", kDefaultUpdateTimeout);
  if (timeout > 0) result.timeoutSeconds = timeout;
  return result;
}

std::u16string ReceiveVersionInfo(const CDownloadItem& item, std::string_view ownVersion,
                                  uint32_t uiLanguage, bool* newer) {
  if (newer) *newer = false;
  CVersionInfo releases;
  const bool read = !item.failed && ReadVersionInfo(item.target, releases);
  std::error_code error;
  // Removal failures go into error and are ignored, so a missing file throws nothing.
  std::filesystem::remove(item.target, error);
  if (!read) return LoadString(update_ids::kCannotGetInfo);
  return UpdateText(releases, ownVersion, uiLanguage, newer);
}

}  // namespace quillock
