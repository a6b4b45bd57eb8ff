/*
 * Keeps a file's save mode and its backup targets, the targets held as texts encrypted with the
 * options' key object. GetBackupTargetTexts decrypts them only when asked, and ReKey re-encrypts
 * them under a new key. Serialize always writes the newest layout but can also read the older
 * ones.
 */
#include "model/file_options.h"

#include "model/protected_value.h"
#include "storage/archive.h"
#include "storage/byte_array.h"

namespace quillock {

namespace {
constexpr uint32_t kFileOptionsFormat = 43;
}

std::vector<SecureString> CFileOptions::GetBackupTargetTexts() const {
  std::vector<SecureString> texts;
  texts.reserve(m_targets.size());
  for (const CCryptString& target : m_targets) texts.push_back(DecryptText(m_pCrypt, target));
  return texts;
}

void CFileOptions::AddBackupTarget(std::u16string_view target) {
  m_targets.push_back(EncryptText(m_pCrypt, target));
}

void CFileOptions::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteDword(kFileOptionsFormat);
    ar.WriteInt32(m_saveMode);
    ar.WriteDword(CArchive::CheckedCount(m_targets.size()));
    for (CCryptString& target : m_targets) target.Serialize(ar);
    return;
  }
  uint32_t format = ar.ReadDword();
  m_saveMode = ar.ReadInt32();
  m_targets.clear();
  m_loadedObjects.clear();
  // Formats above 32 store a count and then the encrypted texts. Formats 5 to 32 store an object
  // array whose byte arrays stay alive in m_loadedObjects. Below 5 there are no targets, so the
  // list stays empty.
  if (format > 32) {
    uint32_t n = ar.ReadDword();
    ar.RequireElements(n, 2);  // each an encrypted text with its COUNT
    for (uint32_t i = 0; i < n; ++i) {
      CCryptString target;
      target.Serialize(ar);
      m_targets.push_back(std::move(target));
    }
  } else if (format >= 5) {
    for (auto& bytes : ar.ReadObjectArray<CByteArray>()) {
      m_targets.emplace_back(bytes->m_bytes);
      m_loadedObjects.push_back(std::move(bytes));
    }
  }
}

void CFileOptions::ReKey(const CCryptObject& newKey) {
  for (CCryptString& target : m_targets) ReKeyText(target, m_pCrypt, newKey);
}

}  // namespace quillock
