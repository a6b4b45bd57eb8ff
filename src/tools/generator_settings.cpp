/*
 * Reads and writes the password generator's settings as three values in one settings-store
 * section. Loading checks what the store may hold: flag bits outside the five known ones are
 * cleared, and an out-of-range length is ignored. Storing writes the values exactly as given, so
 * these checks happen only on the way back in.
 */
#include "tools/generator_settings.h"

#include "framework/settings.h"

namespace quillock {

namespace {
constexpr char16_t kSection[] = u"PWGenerator";
constexpr char16_t kFlagsKey[] = u"Flags";
constexpr char16_t kCharsKey[] = u"Chars";
constexpr char16_t kLengthKey[] = u"Length";
constexpr uint32_t kKnownFlags = CPWGenData::kLower | CPWGenData::kUpper | CPWGenData::kDigits |
                                 CPWGenData::kPunctuation | CPWGenData::kOwnCharacters;
}  // namespace

CPWGenData LoadGeneratorSettings(const PSettingsStore& store) {
  CPWGenData settings;
  const auto flags = static_cast<uint32_t>(
      store.GetInt(kSection, kFlagsKey, static_cast<int32_t>(CPWGenData::kDefaultFlags)));
  // A stored -1 comes back as all 32 bits set; the mask keeps only the five known flag bits.
  settings.m_flags = flags & kKnownFlags;
  settings.m_ownCharacters = store.GetString(kSection, kCharsKey);
  const int32_t length =
      store.GetInt(kSection, kLengthKey, static_cast<int32_t>(CPWGenData::kDefaultLength));
  // A length outside kMinLength..kMaxLength, including a negative stored value, leaves m_length as
  // the freshly constructed CPWGenData set it.
  if (length >= static_cast<int32_t>(CPWGenData::kMinLength) &&
      length <= static_cast<int32_t>(CPWGenData::kMaxLength)) {
    settings.m_length = static_cast<uint32_t>(length);
  }
  return settings;
}

void StoreGeneratorSettings(PSettingsStore& store, const CPWGenData& settings) {
  PSettingsStore::Batch batch(store);
  store.WriteInt(kSection, kFlagsKey, static_cast<int32_t>(settings.m_flags));
  store.WriteString(kSection, kCharsKey, settings.m_ownCharacters);
  store.WriteInt(kSection, kLengthKey, static_cast<int32_t>(settings.m_length));
}

}  // namespace quillock
