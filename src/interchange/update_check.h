#pragma once
// The update check: where the version information comes from (settings with
// defaults) and what the dialog shows for a finished download.
//
// Settings (section "Settings" of the settings store):
//   UpdateAddress  the address of the version information
//                  (default kDefaultUpdateAddress; http or https)
//   UpdatePage     the page "Go to update page" opens (default kDefaultUpdatePage)
//   UpdateTimeout  seconds a connection and the whole download may take (default 30)
#include <string>
#include <string_view>

#include "interchange/download_helper.h"
#include "interchange/version_info.h"

namespace quillock {

class PSettingsStore;

inline constexpr std::string_view kDefaultUpdateAddress =
    "https://quillock.tarnwick.example/update/kvault.xml";
inline constexpr std::string_view kDefaultUpdatePage =
    "https://quillock.tarnwick.example/download/";
inline constexpr long kDefaultUpdateTimeout = 30;

struct CUpdateSettings {
  std::string address{kDefaultUpdateAddress};
  std::string page{kDefaultUpdatePage};
  long timeoutSeconds = kDefaultUpdateTimeout;
  static CUpdateSettings Read(const PSettingsStore& settings);
};

// The dialog's text for a finished download of the version information: the
// releases newer than ownVersion with their notes, "You already have the most
// recent version", or message 20324 when the download failed or the document
// cannot be read. The downloaded file is deleted. *newer tells whether a
// newer release was listed.
std::u16string ReceiveVersionInfo(const CDownloadItem& item, std::string_view ownVersion,
                                  uint32_t uiLanguage, bool* newer = nullptr);

}  // namespace quillock
