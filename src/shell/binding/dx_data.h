#pragma once
// PDXData: the data side of a binding of the general set. It holds the bound
// variables (usually one; several when one control edits several objects at
// once), turns them into a value text, checks a value text and writes it
// back.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "shell/binding/dx_types.h"

namespace quillock {

// Why a value text was rejected: the message template (32550 to 32552) and
// the limits for its %2 and %3. The control set adds the label as %1.
struct DXProblem {
  uint32_t templateId = 0;
  QString min;
  QString max;
};

class PDXData {
 public:
  PDXData(uint32_t code, int32_t extra);
  virtual ~PDXData() = default;
  PDXData(const PDXData&) = delete;
  PDXData& operator=(const PDXData&) = delete;

  // Variables -> value text. All variables printing the same text give that
  // text, otherwise no value.
  virtual DXValue ToText() const;
  // Value text -> variables. No value leaves them unchanged (a string bound
  // to a single variable becomes empty).
  virtual void FromText(const DXValue& value);
  // True when the value text is acceptable; otherwise fills `problem`.
  virtual bool Validate(const DXValue& value, DXProblem& problem) const;

  void AddVariable(void* variable) { m_variables.push_back(variable); }
  const std::vector<void*>& Variables() const { return m_variables; }
  uint32_t Code() const { return m_code; }
  DXDataType Type() const { return DXTypeOf(m_code); }
  int32_t Extra() const { return m_extra; }
  // The printf format of the type ("%d", "%hu", "%.5g", "%s" ...).
  const char* Format() const;

  // Limits as texts; empty = no limit. For string types they limit the length.
  void SetRange(const QString& min, const QString& max) {
    m_min = min;
    m_max = max;
  }
  const QString& Min() const { return m_min; }
  const QString& Max() const { return m_max; }

 protected:
  // One variable's text and the reverse.
  virtual QString VariableToText(const void* variable) const = 0;
  virtual void TextToVariable(const QString& text, void* variable) const = 0;
  // The check of a present value (steps 2 to 5 of the rules).
  bool ValidateText(const QString& text, DXProblem& problem) const;

  std::vector<void*> m_variables;
  uint32_t m_code;
  int32_t m_extra;
  QString m_min;
  QString m_max;
};

// Numbers, booleans, flags and dates.
class PDXDataNumerical : public PDXData {
 public:
  using PDXData::PDXData;

 protected:
  QString VariableToText(const void* variable) const override;
  void TextToVariable(const QString& text, void* variable) const override;
};

// Character buffers and string objects.
class PDXDataString : public PDXData {
 public:
  using PDXData::PDXData;

 protected:
  QString VariableToText(const void* variable) const override;
  void TextToVariable(const QString& text, void* variable) const override;
};

// The data side for a binding code, or null for a type the table lacks.
std::unique_ptr<PDXData> CreateDXData(uint32_t code, void* variable, int32_t extra);

// Number texts as the bindings read and print them.
// A decimal reading that stops at the first character that is not a digit
// (leading blanks and one sign allowed); too large values saturate.
int64_t DXParseInteger(const QString& text);
uint64_t DXParseUnsigned(const QString& text);
// "%.5g" with the decimal character; the reverse reads up to 31 characters.
QString DXFormatDecimal(double value);
double DXParseDecimal(const QString& text);

// The value-text format of a date mode ("yyyy-MM-dd", "HH:mm:ss" or both).
const QString& DXDateFormat(int32_t mode);
// FILETIME <-> value text per date mode. Modes 1 and 2 show local time,
// mode 0 the date as stored. A zero time is the empty text.
QString DXFileTimeToText(uint64_t fileTime, int32_t mode);
uint64_t DXTextToFileTime(const QString& text, int32_t mode);
// FILETIME <-> a UTC QDateTime, to the millisecond (times before 1970 and
// after the FILETIME range give 0).
QDateTime FileTimeToUtc(uint64_t fileTime);
uint64_t UtcToFileTime(const QDateTime& time);

}  // namespace quillock
