/*
 * Reads or writes a CByteArray's record as one BYTES value.
 */
#include "storage/byte_array.h"

#include "storage/archive.h"

namespace quillock {

QUILLOCK_IMPLEMENT_SERIAL(CByteArray, CObject, 0)

void CByteArray::Serialize(CArchive& ar) {
  ar.XferBytes(m_bytes);
}

}  // namespace quillock
