// CMainDoc: life cycle, identifiers, modified state, master password.
#include "model/main_doc.h"

#include "framework/string_table.h"
#include "model/crand.h"
#include "model/protected_value.h"
#include "model/sample_tree.h"
#include "model/string_ids.h"

namespace quillock {

// The high word of the current time comes first. It is followed by 16 random bits above the upper
// half of the time's low word; for example, low word 0x12345678 with random 0xABCD gives
// 0xABCD1234.
CFileId MakeFileId() {
  FileTime now = NowFileTime();
  CFileId id;
  id.first = static_cast<uint32_t>(now >> 32);
  id.second = ((static_cast<uint32_t>(CRand()) & 0xFFFFu) << 16) |
              (static_cast<uint32_t>(now & 0xFFFFFFFFu) >> 16);
  return id;
}

CMainDoc::CMainDoc()
    : m_key(std::make_unique<CCryptObject>()), m_rows(std::make_shared<CEntryRows>()) {
  RegisterModelClasses();
  // The file options encrypt their targets with the document key, so they point at it from the
  // start.
  m_fileOptions.SetKeyObject(m_key.get());
  m_fileId = MakeFileId();
}

CMainDoc::~CMainDoc() {
  // Listeners hear of the close while the document is still whole; only then are they dropped.
  Announce([this](IMainDocListener& l) { l.OnDocumentClosed(*this); });
  m_listeners.clear();
}

void CMainDoc::ResetState() {
  m_headerText.clear();
  m_formatVersion = kCurrentFileVersion;
  m_mainFileId = {};
  m_syncFlags = 0;
  m_formatFlag = 1;
  m_reservedA = 0;
  m_reservedB = 0;
  m_converted = false;
  m_versionRead = kCurrentFileVersion;
  m_headerOnly = false;
  m_placeholder = false;
  m_autoSaveDue = 0;
  m_modified = false;
}

void CMainDoc::DeleteContents() {
  m_lock.Release();
  m_root.reset();
  m_quickAccess.clear();
  m_fileOptions.Reset();
  m_embeddedFiles.clear();
  m_syncRecords.clear();
  m_autoFillLog.clear();
  m_savedSearches.clear();
  m_resultSearch.SetKeyObject(nullptr);  // the key object dies below
  m_resultSearch.SetSearchText({});
  m_resultSearch.SetFilterText({});
  m_resultSearch.ResetLastMatch();
  m_knownIds.clear();
  // With the flag cleared, NewEntryId rebuilds the id set from the tree the next time it is
  // called.
  m_knownIdsValid = false;
  SecureWipe(m_masterKeyRecord);
  // The file options are pointed at the new key object right away, since the old one has just been
  // destroyed.
  m_key = std::make_unique<CCryptObject>();
  m_fileOptions.SetKeyObject(m_key.get());
  m_rows = std::make_shared<CEntryRows>();
  m_fileId = MakeFileId();
  m_entryCounter = 1;
  ResetState();
  AnnounceTreeReplaced();
  AnnounceModified();
}

void CMainDoc::OnNewDocument(const CMasterKey& masterKey, bool withSamples) {
  CBulkChange bulk(*this);
  // DeleteContents replaces the key object, so the salt and master key are set on the fresh one.
  DeleteContents();
  m_path.clear();
  m_readOnly = false;
  m_pendingMessage.clear();
  m_key->NewSalt();
  m_key->Activate(masterKey);
  m_masterKeyRecord = m_key->StoreMasterKey(masterKey);
  EnsureRoot();
  if (withSamples) BuildSampleTree(*this);
  m_formatVersion = kCurrentFileVersion;
  m_entryCounter = 1;
  // A new document starts unmodified, even with the sample tree.
  SetModifiedFlag(false);
}

void CMainDoc::BecomePlaceholder(std::u16string message) {
  DeleteContents();
  EnsureRoot();
  m_placeholder = true;
  m_modified = false;
  m_pendingMessage = std::move(message);
  AnnounceModified();
}

// --- identifiers --------------------------------------------------------------------

void CMainDoc::RememberIds(const CEntry* subtree) {
  // While the set is not built, nothing is added; the full scan in NewEntryId picks these ids up
  // later.
  if (!m_knownIdsValid) return;  // built on first use
  for (const CEntry* node = subtree; node; node = node->GetNextInTree(subtree)) {
    m_knownIds.insert(node->GetId());
  }
}

int32_t CMainDoc::NewEntryId() {
  if (!m_knownIdsValid) {
    m_knownIds.clear();
    for (const CEntry* node = m_root.get(); node; node = node->GetNextInTree()) {
      m_knownIds.insert(node->GetId());
    }
    for (const auto& file : m_embeddedFiles) m_knownIds.insert(file->GetId());
    m_knownIdsValid = true;
  }
  for (;;) {
    uint32_t counter = m_entryCounter++;
    // The counter is ORed with random bits shifted up 16, and the sign bit is cleared. For
    // example, counter 5 with random 0x1234 gives 0x12340005.
    auto id =
        static_cast<int32_t>((counter | (static_cast<uint32_t>(CRand()) << 16)) & 0x7FFFFFFFu);
    // 0 is what AssignMissingIds treats as missing, and a known id is retried with the next
    // counter.
    if (id == 0 || m_knownIds.count(id)) continue;
    // Embedded files may have been added without going through the document.
    bool fileHasId = false;
    for (const auto& file : m_embeddedFiles) {
      if (file->GetId() == id) {
        fileHasId = true;
        break;
      }
    }
    // A clashing file id is remembered, so the next attempt skips it without scanning the files.
    if (fileHasId) {
      m_knownIds.insert(id);
      continue;
    }
    m_knownIds.insert(id);
    return id;
  }
}

void CMainDoc::AssignMissingIds() {
  for (auto& file : m_embeddedFiles) {
    if (file->GetId() == 0) file->SetId(NewEntryId());
  }
  for (CEntry* node = m_root.get(); node; node = node->GetNextInTree()) {
    if (node->GetId() == 0) node->SetId(NewEntryId());
    node->AssignMissingDataObjectIds();
  }
}

// --- modified state ------------------------------------------------------------------------

void CMainDoc::SetModifiedFlag(bool modified) {
  // A document that cannot be saved never becomes modified, but clearing the flag is always
  // allowed.
  if (modified && !CanSave()) return;
  m_modified = modified;
  if (!modified) {
    m_autoSaveDue = 0;
  } else if (EffectiveSaveMode() == kSaveAfterEachChange && !m_path.empty()) {
    m_autoSaveDue = NowFileTime() + kAutoSaveDelay;
  }
  AnnounceModified();
}

void CMainDoc::ReportUserActivity(FileTime now) {
  // Activity pushes a pending auto-save back but never starts one.
  if (m_autoSaveDue != 0) m_autoSaveDue = now + kAutoSaveDelay;
}

bool CMainDoc::GetMasterKey(CMasterKey& masterKey) const {
  if (m_masterKeyRecord.empty()) return false;
  return m_key->LoadMasterKey(m_masterKeyRecord, masterKey);
}

void CMainDoc::RebuildQuickAccess() {
  quillock::RebuildQuickAccess(m_quickAccess, m_root.get(), m_key.get());
  PartChanged(CDocPart::QuickAccess);
}

// --- locking ---------------------------------------------------------------------------------

bool CMainDoc::LockKey() {
  // A key that is already discarded passes this test, is discarded again and reports true.
  if (m_key->GetType() == kCipherNone || (!m_key->HasCipher() && !m_key->IsKeyDiscarded()))
    return false;
  m_key->DiscardKey();
  return true;
}

bool CMainDoc::UnlockKey(std::u16string_view password) {
  // A key that is still present needs no password.
  if (!m_key->IsKeyDiscarded()) return true;
  return m_key->VerifyPassword(password);
}

// --- master password -------------------------------------------------------------------------

void CMainDoc::ReKeyAll(const CCryptObject& newKey) {
  m_fileOptions.ReKey(newKey);
  for (CEntry* node = m_root.get(); node; node = node->GetNextInTree()) node->ReKey(newKey);
  for (auto& file : m_embeddedFiles) file->ReKey(newKey);
  for (auto& record : m_syncRecords) record->ReKey(newKey);
  for (auto& record : m_autoFillLog) record->ReKey(newKey);
  // The saved searches hold protected texts as well; left alone they would no
  // longer decrypt under the new key.
  for (auto& search : m_savedSearches) search->ReKey(newKey);
  // The document key takes the new key only after every value has been re-encrypted from the old
  // one.
  m_key->CopyKeyFrom(newKey);
}

bool CMainDoc::ChangeMasterPassword(const CMasterKey& newKey, std::u16string* message) {
  if (IsMobileCopy()) {
    if (message)
      *message = ids::Text(ids::kPasswordOnlyInMainFile,
                           u"The master password can only be changed in the main file.");
    return false;
  }
  // The new key is salted and activated apart from the document key, so a failure leaves m_key as
  // it was.
  CCryptObject fresh;
  fresh.NewSalt();
  fresh.Activate(newKey);
  // Every protected value changes: whatever shows the document shows it anew.
  CBulkChange bulk(*this);
  AnnounceTreeReplaced();
  try {
    ReKeyAll(fresh);
  } catch (const CCMPException&) {
    std::u16string text =
        ids::Text(ids::kCouldNotChangePassword,
                  u"Could not change master password.\nThe original password is still valid.");
    // A failure may come after some values were re-encrypted, so the document drops its contents
    // and becomes a placeholder showing the message.
    BecomePlaceholder(text);
    if (message) *message = text;
    return false;
  }
  RebuildQuickAccess();
  // The master-key record is stored through m_key, which now holds the new key.
  m_masterKeyRecord = m_key->StoreMasterKey(newKey);
  SetModifiedFlag();
  return true;
}

}  // namespace quillock
