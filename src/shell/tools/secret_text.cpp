#include "shell/tools/secret_text.h"

#include <QLineEdit>
#include <algorithm>

namespace quillock {

SecureString ToSecureString(const QString& text) {
  return SecureString(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<size_t>(text.size())));
}

SecureString TakeLineEditText(QLineEdit* edit) {
  SecureString secret;
  {
    const QString text = edit->text();
    secret = ToSecureString(text);
  }
  WipeLineEdit(edit);
  return secret;
}

void WipeLineEdit(QLineEdit* edit) {
  // `old` shares the field's buffer; once the field holds another text it is
  // the buffer's only owner and may be overwritten in place.
  QString old = edit->text();
  if (old.isEmpty()) return;
  edit->setText(QString(old.size(), QLatin1Char(' ')));
  edit->clear();
  QChar* data = old.data();
  std::fill(data, data + old.size(), QChar());
}

void SetLineEditSecret(QLineEdit* edit, const SecureString& secret) {
  edit->setText(QString(reinterpret_cast<const QChar*>(secret.data()),
                        static_cast<qsizetype>(secret.size())));
}

}  // namespace quillock
