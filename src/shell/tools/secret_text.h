#pragma once
// Secrets in Qt's line edits: read into a self-wiping buffer, and the field
// emptied so that the buffer Qt kept the text in is overwritten, as far as Qt
// lets a program reach it.
#include <QString>

#include "storage/secure_buffer.h"

class QLineEdit;

namespace quillock {

SecureString ToSecureString(const QString& text);
// The field's text, then the field wiped.
SecureString TakeLineEditText(QLineEdit* edit);
// Empties the field: its text is replaced, its undo history dropped and the
// buffer that held the text overwritten with zeros.
void WipeLineEdit(QLineEdit* edit);
// Shows a secret in a field (the user asked to see it).
void SetLineEditSecret(QLineEdit* edit, const SecureString& secret);

}  // namespace quillock
