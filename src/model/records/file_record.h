#pragma once
// CFileRecord: a whole file stored in a password file — held by an embedded
// file (CEmbeddedFile) and by a file data object (CFileObject). Name, icon and
// contents are protected values of the holder's key object.
//
// Record: BYTES file name (text form), BYTES icon (byte form), BYTES content
// (byte form), DWORD size, DWORD further value. The key object is not part of
// the record; the holder sets it (SetKeyObject).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "framework/file_exception.h"
#include "storage/crypt_string.h"
#include "storage/secure_buffer.h"

namespace quillock {

class CArchive;
class CCryptObject;

class CFileRecord {
 public:
  CFileRecord() = default;

  void SetKeyObject(CCryptObject* key) { m_pCrypt = key; }
  CCryptObject* GetKeyObject() const { return m_pCrypt; }

  SecureString GetFileName() const;
  void SetFileName(std::u16string_view name);
  SecureBytes GetIcon() const;
  void SetIcon(std::span<const uint8_t> icon);
  SecureBytes GetContent() const;
  // Sets the content and the size.
  void SetContent(std::span<const uint8_t> content);
  uint32_t GetSize() const { return m_size; }
  void SetSize(uint32_t size) { m_size = size; }
  uint32_t GetFurtherValue() const { return m_further; }
  void SetFurtherValue(uint32_t value) { m_further = value; }
  int32_t GetImageIndex() const { return m_imageIndex; }
  void SetImageIndex(int32_t index) { m_imageIndex = index; }
  // The file name's extension without the dot ("" when none).
  std::u16string GetExtension() const;
  bool HasIcon() const { return !m_icon.IsEmpty(); }

  // Reads the whole file: name = last path component, size, content; the
  // icon of a program or library (model/file_icon.h). False when the
  // file cannot be read completely (nothing changes then).
  bool LoadFile(const std::filesystem::path& path);
  // Writes the decrypted content to target (or, when appendName, into the
  // folder target under the stored name made safe by SafeFileName) as a
  // secret file (framework/secret_file.h: readable by its owner only, a link
  // at the target replaced, a password file there refused). False when the
  // file cannot be written; *error (when given) then says why.
  bool Extract(const std::filesystem::path& target, bool appendName,
               std::optional<PFileException>* error = nullptr) const;

  // Copies every field including the key object reference (the values stay
  // encrypted under that key; ReKey moves them to another).
  void CopyFrom(const CFileRecord& other);
  // Size, name, icon and content equal (the stored bytes under one key).
  bool Equals(const CFileRecord& other) const;
  // Re-encrypts name (verified), icon and content with newKey; the key object
  // reference is not changed. CCMPException on a mismatch.
  void ReKey(const CCryptObject& newKey);

  void Serialize(CArchive& ar);

  // Stored bytes, for tests and copies between documents.
  const CCryptString& Name() const { return m_name; }
  const CCryptString& Icon() const { return m_icon; }
  const CCryptString& Content() const { return m_content; }

 private:
  const CCryptObject& Key() const;

  CCryptString m_name;
  CCryptString m_icon;
  CCryptString m_content;
  uint32_t m_size = 0;
  uint32_t m_further = 0;
  CCryptObject* m_pCrypt = nullptr;
  int32_t m_imageIndex = -1;
};

}  // namespace quillock
