/*
 * Implements the stored-file record. The file name, icon and content are each held encrypted under
 * the holder's key object, reached through Key(), alongside a plain size and further value.
 * LoadFile fills the record from disk, and Extract writes the decrypted content back out.
 * Serialize moves the five stored fields; the image index lives in memory only.
 */
#include "model/records/file_record.h"

#include "framework/unicode.h"
#include "model/embedded_files.h"
#include "model/file_icon.h"
#include "model/records/record_io.h"
#include "storage/file_io.h"

namespace quillock {

const CCryptObject& CFileRecord::Key() const {
  return records::KeyOrNone(m_pCrypt);
}

SecureString CFileRecord::GetFileName() const {
  return m_name.GetText(Key());
}
void CFileRecord::SetFileName(std::u16string_view name) {
  m_name.SetText(Key(), name);
}
SecureBytes CFileRecord::GetIcon() const {
  return m_icon.GetBytes(Key());
}
void CFileRecord::SetIcon(std::span<const uint8_t> icon) {
  m_icon.SetBytes(Key(), icon);
}
SecureBytes CFileRecord::GetContent() const {
  return m_content.GetBytes(Key());
}

void CFileRecord::SetContent(std::span<const uint8_t> content) {
  m_content.SetBytes(Key(), content);
  // The size follows the length of the plaintext span.
  m_size = static_cast<uint32_t>(content.size());
}

std::u16string CFileRecord::GetExtension() const {
  const SecureString name = GetFileName();
  const std::u16string_view view = name.view();
  // Only a dot after the last slash or backslash counts: "a.tar.gz" gives "gz", "v1.2\readme"
  // gives "", and "name." gives "".
  const size_t dot = view.rfind(u'.');
  const size_t slash = view.find_last_of(u"\\/");
  if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
    return {};
  return std::u16string(view.substr(dot + 1));
}

bool CFileRecord::LoadFile(const std::filesystem::path& path) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadWholeFile(path);
  } catch (const PFileException&) {
    // A read failure returns false before any field is touched.
    return false;
  }
  // The cap keeps the length within the uint32_t m_size. The plaintext is wiped before returning.
  if (bytes.size() > 0xFFFFFFF0u) {
    SecureWipe(bytes);
    return false;
  }
  // Fields change only from here on, after both checks have passed.
  SetFileName(Utf8ToUtf16(path.filename().string()));
  std::vector<uint8_t> icon = ExtractIconResource(bytes);
  SetIcon(icon);
  m_content.SetEncrypted(Key().EncryptBytesAndWipe(bytes));
  m_size = static_cast<uint32_t>(bytes.size());
  // A freshly loaded file starts with further value 0.
  m_further = 0;
  SecureWipe(bytes);
  return true;
}

bool CFileRecord::Extract(const std::filesystem::path& target, bool appendName,
                          std::optional<PFileException>* error) const {
  std::filesystem::path path = target;
  if (appendName) {
    // The stored name may come from another writer: it must stay one name
    // inside the target folder.
    const SecureString name = GetFileName();
    path /= Utf16ToUtf8(SafeFileName(name.view()));
  }
  const SecureBytes content = GetContent();
  try {
    WriteSecretFile(path, std::span<const uint8_t>(content.data(), content.size()));
  } catch (const PFileException& e) {
    // The PFileException is handed to *error when one is given, so the caller gets false instead
    // of an exception.
    if (error) *error = e;
    return false;
  }
  return true;
}

void CFileRecord::CopyFrom(const CFileRecord& other) {
  if (&other == this) return;
  m_name = other.m_name;
  m_icon = other.m_icon;
  m_content = other.m_content;
  m_size = other.m_size;
  m_further = other.m_further;
  m_pCrypt = other.m_pCrypt;
  m_imageIndex = other.m_imageIndex;
}

bool CFileRecord::Equals(const CFileRecord& other) const {
  // The size is compared first, as a cheap test before any text or byte comparison.
  return m_size == other.m_size &&
         records::SameText(m_name, m_pCrypt, other.m_name, other.m_pCrypt) &&
         records::SameBytes(m_icon, m_pCrypt, other.m_icon, other.m_pCrypt) &&
         records::SameBytes(m_content, m_pCrypt, other.m_content, other.m_pCrypt);
}

void CFileRecord::ReKey(const CCryptObject& newKey) {
  records::ReKeyText(m_name, m_pCrypt, newKey);
  records::ReKeyBytes(m_icon, m_pCrypt, newKey);
  records::ReKeyBytes(m_content, m_pCrypt, newKey);
}

void CFileRecord::Serialize(CArchive& ar) {
  m_name.Serialize(ar);
  m_icon.Serialize(ar);
  m_content.Serialize(ar);
  ar.XferDword(m_size);
  ar.XferDword(m_further);
  // The image index is not stored, so a loaded record starts at -1.
  if (ar.IsLoading()) m_imageIndex = -1;
}

}  // namespace quillock
