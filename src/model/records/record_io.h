#pragma once
// Helpers shared by the stored records (not part of their interface).
#include "model/archive_context.h"
#include "storage/archive.h"
#include "storage/crypt_object.h"
#include "storage/crypt_string.h"

namespace quillock::records {

// Reads the key object reference of a record. While a document is being read
// its own key object is taken instead of whatever the stream names, so that a
// damaged file cannot leave a record pointing at an object that dies with
// the archive.
inline CCryptObject* ReadKeyObject(CArchive& ar) {
  CCryptObject* key = ar.ReadObjectRef<CCryptObject>();
  if (key) {
    if (const CDocArchiveContext* context = CurrentArchiveContext();
        context && context->keyObject) {
      key = context->keyObject;
    }
  }
  return key;
}

// The key object to use for a value; a record without one behaves like a key
// object without cipher (values encrypt to nothing, decrypt to nothing).
inline const CCryptObject& KeyOrNone(const CCryptObject* key) {
  static const CCryptObject none;
  return key ? *key : none;
}

// Re-keying of one value; values of a record without key object stay as they are.
inline void ReKeyText(CCryptString& value, const CCryptObject* oldKey, const CCryptObject& newKey) {
  if (oldKey) value.ReKeyText(*oldKey, newKey);
}
inline void ReKeyBytes(CCryptString& value, const CCryptObject* oldKey,
                       const CCryptObject& newKey) {
  if (oldKey) value.ReKeyBytes(*oldKey, newKey);
}

// Equality of two protected values "compared exactly": equal stored bytes, or
// (under different keys or in different stored forms) equal plaintexts.
inline bool SameText(const CCryptString& a, const CCryptObject* keyA, const CCryptString& b,
                     const CCryptObject* keyB) {
  if (a == b && keyA == keyB) return true;
  return a.GetText(KeyOrNone(keyA)) == b.GetText(KeyOrNone(keyB));
}
inline bool SameBytes(const CCryptString& a, const CCryptObject* keyA, const CCryptString& b,
                      const CCryptObject* keyB) {
  if (a == b && keyA == keyB) return true;
  return a.GetBytes(KeyOrNone(keyA)) == b.GetBytes(KeyOrNone(keyB));
}

}  // namespace quillock::records
