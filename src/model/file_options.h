#pragma once
// CFileOptions: how and when this file is saved, and where its backup copies
// go. Stored inside the document record (no class record of its own).
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "storage/crypt_object.h"
#include "storage/crypt_string.h"
#include "storage/object.h"
#include "storage/secure_buffer.h"

namespace quillock {

class CArchive;

enum SaveMode : int32_t {
  kSaveWithCommand = 0,      // "With 'Save' command"
  kSaveWhenClosing = 1,      // "When closing file"
  kSaveAfterEachChange = 2,  // "After each modification"
  kSaveUseCommon = 3,        // "<Use Common File Settings>"
};

class CFileOptions {
 public:
  CFileOptions() = default;
  // Copies key object, save mode and targets (the options page edits a copy).
  CFileOptions(const CFileOptions& other)
      : m_pCrypt(other.m_pCrypt), m_saveMode(other.m_saveMode), m_targets(other.m_targets) {}
  CFileOptions& operator=(const CFileOptions& other) {
    if (this != &other) {
      m_pCrypt = other.m_pCrypt;
      CopyFrom(other);
    }
    return *this;
  }

  int32_t GetSaveMode() const { return m_saveMode; }
  void SetSaveMode(int32_t mode) { m_saveMode = mode; }
  // The file's save mode, or commonMode when the file uses the common setting.
  int32_t EffectiveSaveMode(int32_t commonMode) const {
    return m_saveMode == kSaveUseCommon ? commonMode : m_saveMode;
  }

  const std::vector<CCryptString>& GetBackupTargets() const { return m_targets; }
  std::vector<SecureString> GetBackupTargetTexts() const;
  void AddBackupTarget(std::u16string_view target);
  void SetBackupTargets(std::vector<CCryptString> targets) { m_targets = std::move(targets); }
  void ClearBackupTargets() { m_targets.clear(); }

  CCryptObject* GetKeyObject() const { return m_pCrypt; }
  void SetKeyObject(CCryptObject* key) { m_pCrypt = key; }

  // DWORD 43, DWORD save mode, DWORD n, n BYTES. Reading also takes the older
  // layouts: own format 5..32 keeps the targets as an OBJECT ARRAY of
  // "CByteArray", below 5 there are none.
  void Serialize(CArchive& ar);
  void ReKey(const CCryptObject& newKey);
  // Save mode and every target equal byte for byte.
  bool operator==(const CFileOptions& other) const {
    return m_saveMode == other.m_saveMode && m_targets == other.m_targets;
  }
  void CopyFrom(const CFileOptions& other) {
    m_saveMode = other.m_saveMode;
    m_targets = other.m_targets;
  }
  void Reset() {
    m_saveMode = kSaveUseCommon;
    m_targets.clear();
    m_loadedObjects.clear();
  }

 private:
  CCryptObject* m_pCrypt = nullptr;
  int32_t m_saveMode = kSaveUseCommon;
  std::vector<CCryptString> m_targets;
  // Target objects of an older file, alive while the archive may refer to them.
  std::vector<std::unique_ptr<CObject>> m_loadedObjects;
};

}  // namespace quillock
