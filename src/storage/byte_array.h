#pragma once
// CByteArray: a byte block stored as an object (class "CByteArray", schema 0);
// its record is BYTES. Older files keep the backup targets of the file options
// as an OBJECT ARRAY of these.
#include <cstdint>
#include <vector>

#include "storage/object.h"

namespace quillock {

class CByteArray : public CObject {
  QUILLOCK_DECLARE_SERIAL(CByteArray)
 public:
  CByteArray() = default;
  explicit CByteArray(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  void Serialize(CArchive& ar) override;
  std::vector<uint8_t> m_bytes;
};

}  // namespace quillock
