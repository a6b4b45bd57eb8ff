/*
 * Implements an embedded file: an identifier and times from CBaseObject, plus a CFileRecord that
 * shares its key object. Records are written in the schema-7 layout. Older schemas are read
 * without the identifier and times.
 */
#include "model/records/embedded_file.h"

#include "model/records/record_io.h"

namespace quillock {

QUILLOCK_IMPLEMENT_SERIAL(CEmbeddedFile, CBaseObject, 7)

CEmbeddedFile::CEmbeddedFile(CCryptObject* key) {
  // Goes through SetKeyObject so the file record gets the key too.
  SetKeyObject(key);
}

void CEmbeddedFile::CopyFrom(const CEmbeddedFile& other) {
  if (&other == this) return;
  m_id = other.m_id;
  m_created = other.m_created;
  m_modified = other.m_modified;
  m_synchronised = other.m_synchronised;
  m_file.CopyFrom(other.m_file);
  m_pCrypt = other.m_pCrypt;
}

void CEmbeddedFile::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    const CDocArchiveContext* context = CurrentArchiveContext();
    const bool mobileCopy = context && context->mobileCopy;
    ar.WriteInt32(m_id);
    ar.WriteFiletime(m_created);
    ar.WriteFiletime(m_modified);
    // For a mobile copy, the modified time fills the synchronised slot.
    ar.WriteFiletime(mobileCopy ? m_modified : m_synchronised);
    ar.WriteObject(m_pCrypt);
    m_file.Serialize(ar);
    return;
  }
  const uint32_t schema = ar.GetObjectSchema();
  // kNoSchema is read as the current layout.
  if (schema == kNoSchema || schema >= 7) {
    m_id = ar.ReadInt32();
    m_created = ar.ReadFiletime();
    m_modified = ar.ReadFiletime();
    m_synchronised = ar.ReadFiletime();
  } else {
    m_id = 0;
    m_created = m_modified = NowFileTime();
    m_synchronised = 0;
  }
  // The key is set on this object and on the file record before the record is read.
  SetKeyObject(records::ReadKeyObject(ar));
  m_file.Serialize(ar);
}

}  // namespace quillock
