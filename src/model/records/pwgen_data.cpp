/*
 * Stores the password generator settings, with the own characters encrypted under a key object
 * built from a process-wide key text setting instead of the document's key. GetCharacterSet joins
 * the selected classes in flag order.
 */
#include "model/records/pwgen_data.h"

#include <memory>

#include "storage/archive.h"
#include "storage/crypt_object.h"

namespace quillock {

QUILLOCK_IMPLEMENT_SERIAL(CPWGenData, CObject, 1)

namespace {

std::u16string& KeyTextSetting() {
  static std::u16string text(kDefaultPWGenKeyText);
  return text;
}

// The record's own key object: cipher 2, salt 0, the fixed key text.
const CCryptObject& GeneratorKey() {
  static std::unique_ptr<CCryptObject> key;
  static std::u16string keyedWith;
  // The key object is rebuilt whenever the setting has changed since it was last built, so
  // SetPWGenKeyText takes effect on the next read or write.
  if (!key || keyedWith != KeyTextSetting()) {
    key = std::make_unique<CCryptObject>();
    key->SetPassword(kCipherBlowfish, KeyTextSetting());
    keyedWith = KeyTextSetting();
  }
  return *key;
}

}  // namespace

std::u16string PWGenKeyText() {
  return KeyTextSetting();
}
void SetPWGenKeyText(std::u16string_view text) {
  KeyTextSetting() = std::u16string(text);
}

bool CPWGenData::Equals(const CPWGenData& other) const {
  return m_flags == other.m_flags && m_ownCharacters == other.m_ownCharacters &&
         m_length == other.m_length;
}

std::u16string CPWGenData::GetCharacterSet() const {
  std::u16string set;
  if (m_flags & kLower) set += u"abcdefghijklmnopqrstuvwxyz";
  if (m_flags & kUpper) set += u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  if (m_flags & kDigits) set += u"0123456789";
  if (m_flags & kPunctuation) set += u"!%()?_.,:;";
  if (m_flags & kOwnCharacters) set += m_ownCharacters;
  // The four built-in classes together make 72 characters, so with all of them selected only the
  // first 183 own characters fit.
  if (set.size() > kMaxCharacterSet) set.resize(kMaxCharacterSet);
  return set;
}

void CPWGenData::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteDword(m_flags);
    ar.WriteBytes(GeneratorKey().EncryptText(m_ownCharacters));
    ar.WriteDword(m_length);
    return;
  }
  m_flags = ar.ReadDword();
  m_ownCharacters = GeneratorKey().DecryptText(ar.ReadBytes()).ToU16String();
  m_length = ar.ReadDword();
}

}  // namespace quillock
