/*
 * Provides the maker's web addresses and the support mail address. Each is read from the
 * "Settings" section and replaced by a built-in default when the stored value fails its check.
 */
#include "shell/about/maker_addresses.h"

#include <QRegularExpression>

#include "shell/app/settings.h"

namespace quillock {
namespace {

const QString kSettings = QStringLiteral("Settings");

QUrl WebAddress(const char* key, const char* fallback) {
  // StrictMode rejects loosely formed text. The address is kept only if it is valid, has a host
  // and uses an http or https scheme.
  const QUrl url(settings::GetString(kSettings, QString::fromLatin1(key)), QUrl::StrictMode);
  if (url.isValid() && !url.host().isEmpty() &&
      (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
    return url;
  return QUrl(QString::fromLatin1(fallback));
}

}  // namespace

QUrl HomePageAddress() {
  return WebAddress("HomePage", "https://quillock.tarnwick.example/");
}

QUrl ForumAddress() {
  return WebAddress("ForumAddress", "https://forum.quillock.tarnwick.example/");
}

QUrl ForumRegistrationAddress() {
  return WebAddress("ForumRegistration", "https://forum.quillock.tarnwick.example/register");
}

QString SupportMailAddress() {
  // The trimmed value must hold exactly one @, with no whitespace and at least one character on
  // each side.
  static const QRegularExpression kMail(QStringLiteral("^[^@\\s]+@[^@\\s]+$"));
  const QString mail = settings::GetString(kSettings, QStringLiteral("SupportMail")).trimmed();
  return kMail.match(mail).hasMatch() ? mail : QStringLiteral("support@quillock.tarnwick.example");
}

}  // namespace quillock
