#pragma once
// String-table numbers and settings of the About box, the support forum and
// the file Properties dialog.
#include <cstdint>

namespace quillock::about_texts {

constexpr uint32_t kPropertiesTitle = 21952;  // "Properties"
constexpr uint32_t kName = 21953;             // "Name:"
constexpr uint32_t kLocation = 21954;         // "Location:"
constexpr uint32_t kSize = 21955;             // "Size:"
constexpr uint32_t kFolders = 21956;          // "Number of folders:"
constexpr uint32_t kEntries = 21957;          // "Number of entries:"
constexpr uint32_t kDataObjects = 21958;      // "Number of data objects:"
constexpr uint32_t kBytes = 20155;            // " Bytes"
constexpr uint32_t kAboutTitle = 21959;       // "About Quillock"
constexpr uint32_t kVersion = 21960;          // "Version:"
constexpr uint32_t kCheckUpdate = 21961;      // "Check for update"
constexpr uint32_t kWebPage = 21962;          // "Tarnwick on the web"
constexpr uint32_t kSupport = 21963;          // "Support:"
constexpr uint32_t kGoToForum = 21964;        // "Go to support forum"
constexpr uint32_t kForumTitle = 21965;       // "Tarnwick Quillock Forum"
constexpr uint32_t kRegistration = 21966;     // "Go to &registration page"
constexpr uint32_t kForum = 21967;            // "Go to the &forum"
constexpr uint32_t kDontAsk = 21968;          // "&Don't ask again"
constexpr uint32_t kForumText = 21969;        // "In the forum you can ask questions, ..."
constexpr uint32_t kMail = 21970;             // "E-mail:"
constexpr uint32_t kProduct = 21971;          // "Tarnwick Quillock"
constexpr uint32_t kTagline = 21972;          // "Password manager for the Linux desktop"

}  // namespace quillock::about_texts
