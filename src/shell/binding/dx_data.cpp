/*
 * Converts between bound variables and the value texts that the controls show, and checks those
 * texts against text limits. PDXData keeps the variable pointers and the limits, and its ToText
 * and FromText loop over the variables and call the subclass's per-variable conversion, numeric or
 * string. Numbers are read by their leading digits and decimals are printed with five significant
 * digits. Dates are FILETIME counts turned into texts by mode, with zero meaning no date.
 * CreateDXData picks the subclass from the binding code and adds the first variable.
 */
#include "shell/binding/dx_data.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "framework/format.h"
#include "framework/number_text.h"
#include "model/file_time.h"

namespace quillock {

namespace {

// FILETIME of 1970-01-01 00:00 UTC, and ticks per millisecond.
constexpr uint64_t kUnixEpochFileTime = kFileTimeUnixEpochSeconds * kFileTimeTicksPerSecond;
// Whole FILETIMEs are converted to milliseconds with this, so ticks below a millisecond are
// dropped.
constexpr uint64_t kTicksPerMs = kFileTimeTicksPerSecond / 1000;

QDateTime FileTimeToUtc(uint64_t fileTime) {
  // Each part is divided before the subtraction, so the result is milliseconds from 1970 and is
  // negative for earlier FILETIMEs.
  const qint64 ms = static_cast<qint64>(fileTime / kTicksPerMs) -
                    static_cast<qint64>(kUnixEpochFileTime / kTicksPerMs);
  return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

uint64_t UtcToFileTime(const QDateTime& time) {
  const qint64 ms = time.toMSecsSinceEpoch();
  const qint64 epochMs = static_cast<qint64>(kUnixEpochFileTime / kTicksPerMs);
  // A time before FILETIME zero stores 0, the same as no date.
  if (ms < -epochMs) return 0;
  return static_cast<uint64_t>(ms + epochMs) * kTicksPerMs;
}

template <class T>
QString PrintInteger(T value) {
  return QString::number(value);
}

std::u16string_view View(const QString& text) {
  // Views the QString's UTF-16 in place; the view is valid only while the text lives unchanged.
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

}  // namespace

const QString& DXDateFormat(int32_t mode) {
  static const QString date = QStringLiteral("yyyy-MM-dd");
  static const QString time = QStringLiteral("HH:mm:ss");
  static const QString both = QStringLiteral("yyyy-MM-dd HH:mm:ss");
  // Any mode other than date or time gets the combined format.
  return mode == kDXDate ? date : mode == kDXTime ? time : both;
}

// --- number texts -------------------------------------------------------------

int64_t DXParseInteger(const QString& text) {
  return ParseLeadingInteger(View(text));
}

uint64_t DXParseUnsigned(const QString& text) {
  const LeadingDigits number = ReadLeadingDigits(View(text));
  // As the C library reads unsigned numbers: a minus sign negates modulo 2^64.
  return number.negative ? uint64_t{0} - number.magnitude : number.magnitude;
}

QString DXFormatDecimal(double value) {
  return QString::fromStdU16String(FormDecimal("%.5g", value));
}

double DXParseDecimal(const QString& text) {
  return ParseDecimal(text.toStdU16String());
}

QString DXFileTimeToText(uint64_t fileTime, int32_t mode) {
  // Zero is no date and shows as the empty text.
  if (fileTime == 0) return {};
  QDateTime time = FileTimeToUtc(fileTime);
  // The date alone is shown as stored; times of day are local.
  if (mode != kDXDate) time = time.toLocalTime();
  return time.toString(DXDateFormat(mode));
}

uint64_t DXTextToFileTime(const QString& text, int32_t mode) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return 0;
  if (mode == kDXDate) {
    const QDate date = QDate::fromString(trimmed, DXDateFormat(kDXDate));
    // A date is stored as UTC midnight of that day, which matches showing it without a local
    // conversion.
    return date.isValid() ? UtcToFileTime(QDateTime(date, QTime(0, 0), QTimeZone::utc())) : 0;
  }
  if (mode == kDXTime) {
    const QTime time = QTime::fromString(trimmed, DXDateFormat(kDXTime));
    if (!time.isValid()) return 0;
    // The time is taken as local time on today's date and then moved to UTC.
    return UtcToFileTime(QDateTime(QDate::currentDate(), time).toUTC());
  }
  const QDateTime local = QDateTime::fromString(trimmed, DXDateFormat(kDXDateAndTime));
  // Unparsable text gives 0, the same as an empty field.
  return local.isValid() ? UtcToFileTime(local.toUTC()) : 0;
}

// --- PDXData ------------------------------------------------------------------

PDXData::PDXData(uint32_t code, int32_t extra) : m_code(code), m_extra(extra) {}

const char* PDXData::Format() const {
  // The default gives every other type the int format.
  switch (Type()) {
    case kDXShort:
      return "%hd";
    case kDXUShort:
      return "%hu";
    case kDXLong:
      return "%ld";
    case kDXULong:
      return "%lu";
    case kDXFloat:
    case kDXDouble:
      return "%.5g";
    case kDXInt64:
      return "%I64d";
    case kDXUInt64:
      return "%I64u";
    case kDXCharBuffer:
    case kDXString:
    case kDXSubclassString:
    case kDXDateTime:
      return "%s";
    default:
      return "%d";
  }
}

DXValue PDXData::ToText() const {
  // No variables, or variables whose texts differ (two ints 3 and 4), give no value; 3 and 3 give
  // "3".
  if (m_variables.empty()) return DXValue::None();
  const QString first = VariableToText(m_variables.front());
  for (size_t i = 1; i < m_variables.size(); ++i) {
    if (VariableToText(m_variables[i]) != first) return DXValue::None();
  }
  return DXValue::Of(first);
}

void PDXData::FromText(const DXValue& value) {
  if (!value.has) {
    // With several variables a missing value keeps their differing contents; only a lone string is
    // cleared.
    if (DXIsString(Type()) && m_variables.size() == 1) TextToVariable(QString(), m_variables[0]);
    return;
  }
  // The same text is written into every variable.
  for (void* variable : m_variables) TextToVariable(value.text, variable);
}

bool PDXData::Validate(const DXValue& value, DXProblem& problem) const {
  if (!value.has) return true;
  return ValidateText(value.text, problem);
}

bool PDXData::ValidateText(const QString& text, DXProblem& problem) const {
  const DXDataType type = Type();
  // Any set minimum makes the field required, for every type, before the type-specific checks.
  if (!m_min.isEmpty() && text.isEmpty()) {
    problem = {kIdPleaseEnter, m_min, m_max};
    return false;
  }
  bool ok = true;
  if (DXIsWholeNumber(type)) {
    if (DXIsSigned(type)) {
      const int64_t value = DXParseInteger(text);
      // The limit texts are parsed again at each check; a text like "12abc" reads as 12.
      if (!m_min.isEmpty() && value < DXParseInteger(m_min)) ok = false;
      if (!m_max.isEmpty() && value > DXParseInteger(m_max)) ok = false;
    } else {
      const uint64_t value = DXParseUnsigned(text);
      if (!m_min.isEmpty() && value < DXParseUnsigned(m_min)) ok = false;
      if (!m_max.isEmpty() && value > DXParseUnsigned(m_max)) ok = false;
    }
    if (!ok) problem = {kIdInvalidValue, m_min, m_max};
  } else if (DXIsFloat(type)) {
    const double value = DXParseDecimal(text);
    if (!m_min.isEmpty() && value < DXParseDecimal(m_min)) ok = false;
    if (!m_max.isEmpty() && value > DXParseDecimal(m_max)) ok = false;
    if (!ok) problem = {kIdInvalidValue, m_min, m_max};
  } else if (DXIsString(type)) {
    // Length is counted in UTF-16 units: with limits "1" and "80", a 100-unit text fails with
    // kIdInvalidLength.
    const int64_t length = text.size();
    if (!m_min.isEmpty() && length < DXParseInteger(m_min)) ok = false;
    if (!m_max.isEmpty() && length > DXParseInteger(m_max)) ok = false;
    if (!ok) problem = {kIdInvalidLength, m_min, m_max};
  }
  // A type that none of the three tests matches passes once the required check is done.
  return ok;
}

// --- PDXDataNumerical -----------------------------------------------------------

QString PDXDataNumerical::VariableToText(const void* variable) const {
  switch (Type()) {
    case kDXInt:
    case kDXLong:
    case kDXInt2:
      return PrintInteger(*static_cast<const int32_t*>(variable));
    case kDXShort:
      return PrintInteger(*static_cast<const int16_t*>(variable));
    case kDXUShort:
      return PrintInteger(*static_cast<const uint16_t*>(variable));
    case kDXULong:
      return PrintInteger(*static_cast<const uint32_t*>(variable));
    case kDXInt64:
      return PrintInteger(*static_cast<const int64_t*>(variable));
    case kDXUInt64:
      return PrintInteger(*static_cast<const uint64_t*>(variable));
    case kDXFloat:
      return DXFormatDecimal(*static_cast<const float*>(variable));
    case kDXDouble:
      return DXFormatDecimal(*static_cast<const double*>(variable));
    case kDXBool:
      // Any non-zero byte prints as "1".
      return *static_cast<const uint8_t*>(variable) ? QStringLiteral("1") : QStringLiteral("0");
    case kDXFlag16:
      // A flag prints "1" when any bit of the mask is set: word 0x6 with mask 0x4 gives "1".
      return (*static_cast<const uint16_t*>(variable) & static_cast<uint16_t>(m_extra))
                 ? QStringLiteral("1")
                 : QStringLiteral("0");
    case kDXFlag32:
      return (*static_cast<const uint32_t*>(variable) & static_cast<uint32_t>(m_extra))
                 ? QStringLiteral("1")
                 : QStringLiteral("0");
    case kDXDateTime:
      return DXFileTimeToText(*static_cast<const uint64_t*>(variable), m_extra);
    default:
      return {};
  }
}

void PDXDataNumerical::TextToVariable(const QString& text, void* variable) const {
  switch (Type()) {
    case kDXInt:
    case kDXLong:
    case kDXInt2:
      *static_cast<int32_t*>(variable) = static_cast<int32_t>(DXParseInteger(text));
      break;
    case kDXShort:
      *static_cast<int16_t*>(variable) = static_cast<int16_t>(DXParseInteger(text));
      break;
    case kDXUShort:
      *static_cast<uint16_t*>(variable) = static_cast<uint16_t>(DXParseUnsigned(text));
      break;
    case kDXULong:
      *static_cast<uint32_t*>(variable) = static_cast<uint32_t>(DXParseUnsigned(text));
      break;
    case kDXInt64:
      *static_cast<int64_t*>(variable) = DXParseInteger(text);
      break;
    case kDXUInt64:
      *static_cast<uint64_t*>(variable) = DXParseUnsigned(text);
      break;
    case kDXFloat:
      *static_cast<float*>(variable) = static_cast<float>(DXParseDecimal(text));
      break;
    case kDXDouble:
      *static_cast<double*>(variable) = DXParseDecimal(text);
      break;
    case kDXBool:
      *static_cast<uint8_t*>(variable) = DXParseInteger(text) != 0 ? 1 : 0;
      break;
    case kDXFlag16: {
      auto& word = *static_cast<uint16_t*>(variable);
      const auto mask = static_cast<uint16_t>(m_extra);
      // Only the mask bits change: word 0x3 with mask 0x4 becomes 0x7 on "1" and stays 0x3 on "0".
      word = DXParseInteger(text) != 0 ? static_cast<uint16_t>(word | mask)
                                       : static_cast<uint16_t>(word & ~mask);
      break;
    }
    case kDXFlag32: {
      auto& word = *static_cast<uint32_t*>(variable);
      const auto mask = static_cast<uint32_t>(m_extra);
      word = DXParseInteger(text) != 0 ? word | mask : word & ~mask;
      break;
    }
    case kDXDateTime: {
      auto& time = *static_cast<uint64_t*>(variable);
      // Only an existing non-zero time with a non-empty text takes this path; otherwise the text
      // is converted as a whole.
      if (m_extra == kDXTime && time != 0 && !text.trimmed().isEmpty()) {
        // A time of day keeps the local date it had.
        const QTime newTime = QTime::fromString(text.trimmed(), DXDateFormat(kDXTime));
        // An unreadable time leaves the stored value as it was.
        if (newTime.isValid()) {
          QDateTime local = FileTimeToUtc(time).toLocalTime();
          local.setTime(newTime);
          time = UtcToFileTime(local.toUTC());
        }
        break;
      }
      // An empty date stores 0 for a single variable and leaves several alone.
      if (text.trimmed().isEmpty() && m_variables.size() > 1) break;
      // Unreadable text stores 0 here, unlike the time path.
      time = DXTextToFileTime(text, m_extra);
      break;
    }
    default:
      break;
  }
}

// --- PDXDataString ----------------------------------------------------------------

QString PDXDataString::VariableToText(const void* variable) const {
  if (Type() == kDXCharBuffer) {
    const auto* buffer = static_cast<const char16_t*>(variable);
    size_t length = 0;
    // The extra number is the buffer's capacity in char16_t units, and reading stops there even
    // without a terminating zero.
    const size_t capacity = m_extra > 0 ? static_cast<size_t>(m_extra) : 0;
    while (length < capacity && buffer[length] != 0) ++length;
    return QString(reinterpret_cast<const QChar*>(buffer), static_cast<qsizetype>(length));
  }
  return QString::fromStdU16String(*static_cast<const std::u16string*>(variable));
}

void PDXDataString::TextToVariable(const QString& text, void* variable) const {
  if (Type() == kDXCharBuffer) {
    // Without a positive capacity nothing is written.
    if (m_extra <= 0) return;
    auto* buffer = static_cast<char16_t*>(variable);
    const size_t count =
        std::min(static_cast<size_t>(text.size()), static_cast<size_t>(m_extra) - 1);
    std::memcpy(buffer, text.utf16(), count * sizeof(char16_t));
    buffer[count] = 0;
    return;
  }
  *static_cast<std::u16string*>(variable) = text.toStdU16String();
}

std::unique_ptr<PDXData> CreateDXData(uint32_t code, void* variable, int32_t extra) {
  const DXDataType type = DXTypeOf(code);
  // Null for an unknown type or for a control kind past the table.
  if (!DXIsValidType(type) || DXKindOf(code) >= kDXCtlKindCount) return nullptr;
  std::unique_ptr<PDXData> data;
  if (type == kDXSubclassString) return nullptr;  // only through BindData
  if (DXIsString(type)) {
    data = std::make_unique<PDXDataString>(code, extra);
  } else {
    data = std::make_unique<PDXDataNumerical>(code, extra);
  }
  // A null variable leaves the data empty, and AddVariable can supply variables later.
  if (variable) data->AddVariable(variable);
  return data;
}

}  // namespace quillock
