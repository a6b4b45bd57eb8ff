/*
 * Rates a text by its character classes and length alone: SetText sorts each UTF-16 unit into one
 * class, the classes give a pool size, pool^length / kGuessesPerYear gives years, and the quality
 * is trunc(10·log10(years) + 33) clamped to 0..100. GetTips and GetTimeText read what SetText left
 * behind, and the static bar functions round through MulDiv.
 */
#include "tools/password_quality.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "framework/format.h"
#include "framework/string_table.h"

namespace quillock {

namespace {

// String ids of the meter's texts.
constexpr uint32_t kIdYearsExp = 20239;  // "%.0g years"
constexpr uint32_t kIdYears = 20240;     // "%1 year[s||s]"
constexpr uint32_t kIdDays = 20241;      // "%1 day[s||s]"
constexpr uint32_t kIdHours = 20242;     // "%1 hour[s||s]"
constexpr uint32_t kIdSeconds = 20243;   // "%1 second[s||s]"
constexpr uint32_t kIdNoPassword = 20244;
constexpr uint32_t kIdYourPassword = 20245;
constexpr uint32_t kIdTooShort = 20246;
constexpr uint32_t kIdCouldGuess = 20247;
constexpr uint32_t kIdWouldNeed = 20248;
constexpr uint32_t kIdToExtend = 20249;
constexpr uint32_t kIdLonger = 20250;
constexpr uint32_t kIdMixCase = 20251;
constexpr uint32_t kIdDigits = 20252;
constexpr uint32_t kIdPunctuation = 20253;
constexpr uint32_t kIdBad = 20255;
constexpr uint32_t kIdGood = 20256;
constexpr uint32_t kIdVeryGood = 20257;

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long product = static_cast<long long>(a) * b;
  const long long half = (c < 0 ? -c : c) / 2;
  const bool negative = (product < 0) != (c < 0);
  const long long magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -c : c);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

std::u16string Fill(uint32_t id, const std::u16string& argument) {
  return FormText(id, "%s", argument);
}

}  // namespace

void CPasswordQuality::SetText(std::u16string_view text) {
  m_lower = m_upper = m_digit = m_punctuation = m_other = false;
  m_length = static_cast<int>(text.size());
  // Length counts UTF-16 units. ICU's tests accept letters and digits of any script, while space,
  // '-' and punctuation outside kPunctuation fall into "other", which is worth 50.
  for (const char16_t c : text) {
    // Each character counts for one class, tested in this order.
    if (u_islower(c)) {
      m_lower = true;
    } else if (u_isupper(c)) {
      m_upper = true;
    } else if (u_isdigit(c)) {
      m_digit = true;
    } else if (kPunctuation.find(c) != std::u16string_view::npos) {
      m_punctuation = true;
    } else {
      m_other = true;
    }
  }
  // Example: "abcdefgh" has pool 26, so 26^8 ≈ 2.09e11, which is 0.0911 years, log10 ≈ -1.04, and
  // trunc(22.6) = 22. Quality 33 is reached at exactly one year and 66 at about 2000 years.
  if (m_length < 6) {
    m_quality = 0;
  } else {
    const double q = std::trunc(10.0 * std::log10(GetYears()) + 33.0);
    m_quality = static_cast<int>(std::clamp(q, 0.0, 100.0));
  }
}

int CPasswordQuality::GetPoolSize() const {
  return (m_lower ? 26 : 0) + (m_upper ? 26 : 0) + (m_digit ? 10 : 0) + (m_punctuation ? 10 : 0) +
         (m_other ? 50 : 0);
}

double CPasswordQuality::GetBits() const {
  const int pool = GetPoolSize();
  // A pool of 0 occurs only for the empty text, and the test keeps log2(0) out. Example: 12
  // characters of both cases and digits give 12 · log2(62) ≈ 71.5 bits.
  return pool == 0 ? 0.0 : m_length * std::log2(static_cast<double>(pool));
}

double CPasswordQuality::GetYears() const {
  return std::pow(static_cast<double>(GetPoolSize()), static_cast<double>(m_length)) /
         kGuessesPerYear;
}

std::u16string CPasswordQuality::GetTimeText() const {
  return TimeText(GetYears());
}

std::u16string CPasswordQuality::TimeText(double years) {
  if (years >= 100000000.0) {
    // The template is a printf format for the number of years itself.
    return FormPrintf(kIdYearsExp, years);
  }
  if (years >= 1.0) return FormCount((kIdYears), static_cast<int>(years));
  // Each smaller unit is used only when the larger count is below 1, and counts are truncated:
  // 0.0911 years is 33.28 days, which shows as "33 days".
  const double days = years * 365.25;
  if (days >= 1.0) return FormCount((kIdDays), static_cast<int>(days));
  const double hours = days * 24.0;
  if (hours >= 1.0) return FormCount((kIdHours), static_cast<int>(hours));
  return FormCount((kIdSeconds), static_cast<int>(hours * 3600.0));
}

std::vector<PasswordTipLine> CPasswordQuality::GetTips() const {
  std::vector<PasswordTipLine> lines;
  if (m_length == 0) {
    lines.push_back({LoadString(kIdNoPassword)});
    return lines;
  }
  lines.push_back({LoadString(kIdYourPassword), true});
  const std::u16string time = GetTimeText();
  // Lengths 1 to 5 always have quality 0, so they are handled before the bands that split at 32
  // and 65.
  if (m_length <= 5) {
    lines.push_back({LoadString(kIdTooShort)});
    lines.push_back({Fill(kIdCouldGuess, time)});
  } else if (m_quality <= 32) {
    lines.push_back({LoadString(kIdBad)});
    lines.push_back({Fill(kIdCouldGuess, time)});
  } else if (m_quality <= 65) {
    lines.push_back({LoadString(kIdGood)});
    lines.push_back({Fill(kIdWouldNeed, time)});
  } else {
    lines.push_back({LoadString(kIdVeryGood)});
    lines.push_back({Fill(kIdWouldNeed, time)});
  }
  // Below quality 66, an empty line and a bold heading lead one bullet per missing improvement.
  if (m_quality < 66) {
    lines.push_back({});
    lines.push_back({LoadString(kIdToExtend), true});
    if (m_length < 12) lines.push_back({LoadString(kIdLonger), false, true});
    if (!m_lower || !m_upper) lines.push_back({LoadString(kIdMixCase), false, true});
    if (!m_digit) lines.push_back({LoadString(kIdDigits), false, true});
    if (!m_punctuation) lines.push_back({LoadString(kIdPunctuation), false, true});
  }
  return lines;
}

// With width 100 the splits are MulDiv(1, 99, 3) = 33 and MulDiv(2, 99, 3) = 66. PartRight's +1
// makes part 0 end, exclusively, at 34.
int CPasswordQuality::PartLeft(int part, int width) {
  return MulDiv(part, width - 1, 3);
}

int CPasswordQuality::PartRight(int part, int width) {
  return MulDiv(part + 1, width - 1, 3) + 1;
}

// The thresholds are 0, 33, 67 and 100, and both ends are inclusive, so quality 33 lights parts 0
// and 1.
bool CPasswordQuality::PartLit(int part, int quality) {
  return MulDiv(part, 100, 3) <= quality && quality <= MulDiv(part + 1, 100, 3);
}

// The marker runs from x = 1 at quality 0 to width - 5 at quality 100.
int CPasswordQuality::MarkerX(int quality, int width) {
  return MulDiv(quality, width - 6, 100) + 1;
}

}  // namespace quillock
