#pragma once
// CFindData: a search definition (schema 1; stored only as an element or an
// optional object, never with a class record).
//
// Record: DWORD 43, OBJECT key object (null for a search without one), BYTES
// search text, DWORD options, BYTES filter text (text forms). The direction is
// not stored; a search read from a file has the default direction.
//
// With a key object the two texts are kept encrypted; without one they are
// kept as plain texts (the main window's working search). A search written
// without a key object writes the bytes it was read with (empty when new).
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/crypt_string.h"
#include "storage/object.h"
#include "storage/secure_buffer.h"

namespace quillock {

class CArchive;
class CCryptObject;
class CEntry;

class CFindData : public CObject {
  QUILLOCK_DECLARE_SERIAL(CFindData)
 public:
  static constexpr uint32_t kRecordVersion = 43;

  enum Direction : uint32_t { kUp = 0, kDown = 1, kWholeFile = 2 };
  enum Options : uint32_t {
    kWholeWord = 1,
    kMatchCase = 2,
    kEntries = 16,
    kData = 32,
    kPasswords = 64,
  };

  CFindData() = default;
  explicit CFindData(CCryptObject* key) : m_pCrypt(key) {}
  CFindData(const CFindData&) = delete;
  CFindData& operator=(const CFindData&) = delete;

  CCryptObject* GetKeyObject() const { return m_pCrypt; }
  // Re-points the search at a key object. Going from none to a key encrypts
  // plain texts; going from a key to none decrypts them.
  void SetKeyObject(CCryptObject* key);

  uint32_t m_direction = kDown;
  uint32_t m_options = kEntries;

  uint32_t GetOptions() const { return m_options; }
  uint32_t GetDirection() const { return m_direction; }
  SecureString GetSearchText() const;
  void SetSearchText(std::u16string_view text);
  SecureString GetFilterText() const;
  void SetFilterText(std::u16string_view text);

  // Where the previous match was found (not stored).
  const CEntry* m_lastEntry = nullptr;
  int32_t m_lastObject = 0;
  int32_t m_lastStart = -1;
  int32_t m_lastEnd = -1;
  void ResetLastMatch();

  // Search text, filter text, options, direction. A search without a key
  // object takes over the other's key object and stored texts.
  void CopyFrom(const CFindData& other);
  // Search texts (exact), options, filter texts and directions equal.
  bool Equals(const CFindData& other) const;
  // Re-encrypts both texts (verified) with newKey; the key reference is unchanged.
  void ReKey(const CCryptObject& newKey);

  // The text matcher: looks for the search text in text after (kDown,
  // kWholeFile) or before (kUp) the previous match. start/end: in the previous
  // match (-1 = none yet), out the match found. An empty search text matches at
  // once (start = end = 0 when there was no previous match).
  bool FindInText(std::u16string_view text, int32_t& start, int32_t& end) const;

  void Serialize(CArchive& ar) override;

 private:
  CCryptObject* m_pCrypt = nullptr;
  // With a key object: the encrypted texts. Without: the bytes as read.
  CCryptString m_search;
  CCryptString m_filter;
  // Without a key object: the plain texts.
  SecureString m_plainSearch;
  SecureString m_plainFilter;
};

}  // namespace quillock
