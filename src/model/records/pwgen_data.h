#pragma once
// CPWGenData: password generator settings, stored with single-line text data
// objects as an optional object.
//
// Record: DWORD flags, BYTES own characters (text form under the record's own
// key object: cipher 2, salt 0, password PWGenKeyText()), DWORD length.
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/object.h"

namespace quillock {

class CArchive;
class CCryptObject;

// The fixed key text under which the own characters are stored (five
// lower-case letters). A named setting: files written with one text read
// their own characters back only with the same text.
constexpr std::u16string_view kDefaultPWGenKeyText = u"qlgen";
std::u16string PWGenKeyText();
void SetPWGenKeyText(std::u16string_view text);

class CPWGenData : public CObject {
  QUILLOCK_DECLARE_SERIAL(CPWGenData)
 public:
  enum Flags : uint32_t {
    kLower = 0x01,
    kUpper = 0x02,
    kDigits = 0x04,
    kPunctuation = 0x08,
    kOwnCharacters = 0x10,
  };
  static constexpr uint32_t kDefaultFlags = kLower | kUpper | kDigits;
  static constexpr uint32_t kDefaultLength = 16;
  static constexpr uint32_t kMinLength = 1;
  static constexpr uint32_t kMaxLength = 256;
  static constexpr size_t kMaxCharacterSet = 255;

  CPWGenData() = default;
  CPWGenData(const CPWGenData&) = default;
  CPWGenData& operator=(const CPWGenData&) = default;

  // Not stored: "Store settings with current data object".
  bool m_storeWithObject = false;
  uint32_t m_flags = kDefaultFlags;
  std::u16string m_ownCharacters;
  uint32_t m_length = kDefaultLength;

  void CopyFrom(const CPWGenData& other) { *this = other; }
  // Flags, own characters and length.
  bool Equals(const CPWGenData& other) const;
  bool operator==(const CPWGenData& other) const { return Equals(other); }

  // The selected classes in flag order, at most 255 characters, duplicates kept.
  std::u16string GetCharacterSet() const;

  void Serialize(CArchive& ar) override;
};

}  // namespace quillock
