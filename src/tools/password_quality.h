#pragma once
// CPasswordQuality: the strength meter behind the password dialogs and the
// generator. It estimates how long a fast computer needs to try every
// combination of the password's character classes at its length, turns that
// into a quality from 0 to 100 and explains the rating ("Password Tips").
//
// The meter keeps only the character classes and the length of the last
// text, never the text itself.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillock {

// One line of the tips text.
struct PasswordTipLine {
  std::u16string text;
  bool bold = false;
  bool bullet = false;
  bool operator==(const PasswordTipLine&) const = default;
};

class CPasswordQuality {
 public:
  // Combinations tried per year by "a fast computer".
  static constexpr double kGuessesPerYear = 2291760000000.0;
  // The characters counted as punctuation.
  static constexpr std::u16string_view kPunctuation = u"!%()?_.,:;";

  CPasswordQuality() = default;
  explicit CPasswordQuality(std::u16string_view text) { SetText(text); }

  // Rates a text; everything is recomputed from scratch.
  void SetText(std::u16string_view text);

  bool HasLower() const { return m_lower; }
  bool HasUpper() const { return m_upper; }
  bool HasDigit() const { return m_digit; }
  bool HasPunctuation() const { return m_punctuation; }
  bool HasOther() const { return m_other; }
  int GetLength() const { return m_length; }

  // 26 per letter case, 10 for digits, 10 for punctuation, 50 for the rest.
  int GetPoolSize() const;
  // pool ^ length / kGuessesPerYear.
  double GetYears() const;
  // length * log2(pool): the bits a search through the password's classes at
  // its length has to cover.
  double GetBits() const;
  // The file's key is one quick digest of the master password, so whoever has
  // the file can try billions of passwords a second: a master password needs
  // this many bits to hold out for years.
  static constexpr double kMasterPasswordBits = 72.0;
  bool IsWeakMasterPassword() const { return GetBits() < kMasterPasswordBits; }

  // 0 to 100; 0 below 6 characters.
  int GetQuality() const { return m_quality; }

  // "163 seconds", "33 days", "95 years", "1e+09 years" ...
  std::u16string GetTimeText() const;
  static std::u16string TimeText(double years);

  // The lines of the tips window for the current text.
  std::vector<PasswordTipLine> GetTips() const;

  // Geometry of the bar: three parts "bad", "good", "very good".
  static int PartLeft(int part, int width);
  static int PartRight(int part, int width);  // exclusive
  static bool PartLit(int part, int quality);
  static int MarkerX(int quality, int width);

 private:
  bool m_lower = false;
  bool m_upper = false;
  bool m_digit = false;
  bool m_punctuation = false;
  bool m_other = false;
  int m_length = 0;
  int m_quality = 0;
};

}  // namespace quillock
