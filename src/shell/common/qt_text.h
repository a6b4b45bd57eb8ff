#pragma once
// Conversions between the program's UTF-16 texts and QString, and the texts
// of the string table as QString.
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillock {

inline QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline std::u16string FromQString(const QString& text) {
  return text.toStdU16String();
}

// LoadString as a QString.
QString LoadQString(uint32_t id);
// The text of a string id, or `fallback` (UTF-8) while the table has no such row.
QString LoadQStringOr(uint32_t id, const char* fallback);

// The application title shown in window captions and message boxes
// ("Quillock": the first field of the document type string 128).
QString AppTitle();

// Turns the MFC-style filter "Text (*.x)|*.x|All Files (*.*)|*.*||" into the
// filter list Qt's file dialog takes ("Text (*.x);;All Files (*)").
QString QtFileFilter(const QString& pipeFilter);

}  // namespace quillock
