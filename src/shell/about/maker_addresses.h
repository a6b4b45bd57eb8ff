#pragma once
// The maker's addresses shown by the About box and opened by the support
// forum command. Each is a setting of the "Settings" section (see README.md)
// with a default; only http and https addresses are used, anything else in
// the setting gives the default.
#include <QString>
#include <QUrl>

namespace quillock {

QUrl HomePageAddress();           // "HomePage"
QUrl ForumAddress();              // "ForumAddress"
QUrl ForumRegistrationAddress();  // "ForumRegistration"
QString SupportMailAddress();     // "SupportMail"

}  // namespace quillock
