#pragma once
// CMainDoc: one open password file. Owns the key object, the entry tree, the
// quick-access list, the file options, the embedded files, the
// synchronisation records, the AutoFill log and the saved searches; keeps the
// file locked (others cannot write it) while it is open.
//
// Loading and saving throw CDocumentException (the text names the file and
// what is wrong); a wrong password is CWrongPasswordException with the text
// "Password is not correct.". Every change that goes through the document
// marks it modified (SetModifiedFlag) and is told to the listeners
// (main_doc_listener.h): writers change the tree and the entries only
// through the operations below, never by relinking entries themselves.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/archive_context.h"
#include "model/data_object.h"
#include "model/entry.h"
#include "model/entry_rows.h"
#include "model/file_options.h"
#include "model/main_doc_listener.h"
#include "model/quick_access.h"
#include "model/records/autofill_log.h"
#include "model/records/embedded_file.h"
#include "model/records/find_data.h"
#include "model/records/sync_data.h"
#include "storage/crypt_object.h"
#include "storage/file_io.h"
#include "storage/master_key.h"

namespace quillock {

class CArchive;
class CTemplate;

// A load or save of a password file that failed: the document's boundary
// translates archive and file errors into this one. what() names the file and
// the reason; GetKind() is the error kind (Damaged, NewerFormat, OldFormat,
// File, NotSaveable, WrongPassword), GetFileKind() the file system's detail
// for File.
class CDocumentException : public PError {
 public:
  using Kind = ErrorKind;
  CDocumentException(Kind kind, std::filesystem::path path, const std::string& message,
                     std::optional<PFileException::Kind> fileKind = std::nullopt)
      : PError(kind, message, std::move(path)), m_fileKind(fileKind) {}
  Kind GetKind() const { return GetErrorKind(); }
  std::optional<PFileException::Kind> GetFileKind() const { return m_fileKind; }

 private:
  std::optional<PFileException::Kind> m_fileKind;
};

// The stored 64-bit identifiers: first DWORD, second DWORD.
struct CFileId {
  uint32_t first = 0;
  uint32_t second = 0;
  bool IsZero() const { return first == 0 && second == 0; }
  uint64_t AsUInt64() const { return (static_cast<uint64_t>(first) << 32) | second; }
  friend bool operator==(const CFileId&, const CFileId&) = default;
};

// A new file identifier: high DWORD of the current UTC FILETIME; then
// (rand() & 0xFFFF) << 16 | (low DWORD >> 16).
CFileId MakeFileId();

using CEmbeddedFileArray = std::vector<std::unique_ptr<CEmbeddedFile>>;
using CSyncDataArray = std::vector<std::unique_ptr<CSyncData>>;
using CAutoFillLogArray = std::vector<std::unique_ptr<CAutoFillLog>>;
using CFindDataArray = std::vector<std::unique_ptr<CFindData>>;

// Synchronisation flags of the document.
constexpr uint32_t kSyncWhenOpening = 1;
constexpr uint32_t kSyncWhenSaving = 2;

// Auto-save delay of the save mode "After each modification": 2.5 seconds.
constexpr FileTime kAutoSaveDelay = 25'000'000ULL;

class CMainDoc : public IEntryLookup {
 public:
  CMainDoc();
  ~CMainDoc() override;
  CMainDoc(const CMainDoc&) = delete;
  CMainDoc& operator=(const CMainDoc&) = delete;

  // --- life cycle -----------------------------------------------------------
  // A new document: fresh salt, key object activated with masterKey, master key
  // record stored, root (and the sample tree), version 43, entry counter 1.
  void OnNewDocument(const CMasterKey& masterKey, bool withSamples);
  void NewDocument(uint32_t cipherType, std::u16string_view password, bool withSamples) {
    OnNewDocument(CMasterKey::Make(cipherType, password), withSamples);
  }
  // Destroys everything the file holds, releases the lock, gives the document a
  // new file identifier and resets the entry counter to 1.
  void DeleteContents();

  // --- opening (main_doc_io.cpp) ----------------------------------------------
  // Step "read the header only": a scratch document with key object, header
  // text, version and the header DWORDs. Reads only the start of the file
  // unless the header text is very long.
  static std::unique_ptr<CMainDoc> ReadHeaderOnly(const std::filesystem::path& path);
  static std::unique_ptr<CMainDoc> ReadHeaderOnly(std::span<const uint8_t> bytes,
                                                  const std::filesystem::path& path = {});
  // The whole file read without the password: structure, IDs, counts and the
  // header, with no value readable. The document is read-only.
  static std::unique_ptr<CMainDoc> ReadWithoutKey(const std::filesystem::path& path);
  // True when the file opens without a password (type 5 of the current format).
  bool NeedsNoPassword() const;
  // The master key for the file whose header this document read; CDocumentException
  // (WrongPassword, "Password is not correct.") when the password is wrong.
  // conversionKey receives the type 2 key of a type 1 file.
  CMasterKey VerifyPassword(std::u16string_view password,
                            std::optional<CMasterKey>* conversionKey = nullptr);
  // Checks the header, then reads the whole file (the previous contents are
  // destroyed first; a damaged header is refused without reading it whole), activates
  // the key object, converts older formats and takes the lock (not for
  // read-only documents... they share the file with readers as well).
  void Open(const std::filesystem::path& path, const CMasterKey& masterKey, bool readOnly,
            const std::optional<CMasterKey>& conversionKey = std::nullopt);
  // Header, password check and Open in one.
  void OpenWithPassword(const std::filesystem::path& path, std::u16string_view password,
                        bool readOnly = false);
  // The same over bytes already in memory (no lock, no path).
  void LoadFromBytes(std::span<const uint8_t> bytes, const CMasterKey& masterKey,
                     const std::optional<CMasterKey>& conversionKey = std::nullopt,
                     const std::filesystem::path& nameForErrors = {});

  // --- saving -------------------------------------------------------------------
  // Saves to the document's path (crash-safe: new file beside the old one,
  // flushed, renamed over it; the lock is taken again). Returns false without
  // a message for read-only documents and placeholders.
  bool Save();
  bool SaveAs(const std::filesystem::path& path);
  // A copy of the document at another path (backup copies); path and lock of
  // the document stay as they are. Written as a secret file (mode 0600, a link
  // at path replaced; an older password file there is replaced unless a
  // program holds it open).
  void WriteCopy(const std::filesystem::path& path) const;
  // The file's bytes. mobileCopy: main-file identifier = mobileId, no
  // synchronisation records, modified times in the synchronised places.
  std::vector<uint8_t> WriteToBytes() const;
  std::vector<uint8_t> WriteMobileCopyBytes(const CFileId& mobileId) const;
  void WriteMobileCopyFile(const std::filesystem::path& path, const CFileId& mobileId) const;

  // --- master password ------------------------------------------------------------
  // Re-keys everything to a new key object with a fresh salt, verifying every
  // value. Refused in a mobile copy (returns false, message
  // "The master password can only be changed in the main file."). On a
  // mismatch the document is replaced by an empty placeholder that cannot be
  // saved, the message is "Could not change master password.\nThe original
  // password is still valid." and false is returned; the file on disk is
  // untouched.
  bool ChangeMasterPassword(const CMasterKey& newKey, std::u16string* message = nullptr);

  // --- locking ---------------------------------------------------------------------
  // Discards the live cipher of the key object: until UnlockKey succeeds
  // nothing of the document can be decrypted, and changing a protected value
  // throws CKeyDiscardedException. The encrypted contents stay as they are,
  // so the document can still be saved. False (nothing done) for a file
  // without a master password, which is never locked, and for a document
  // without a key.
  bool LockKey();
  bool IsKeyLocked() const { return m_key->IsKeyDiscarded(); }
  // Verifies the password against the key object, which restores the live
  // cipher. A wrong password leaves the document locked. True when the
  // document is unlocked afterwards (also when it was not locked).
  bool UnlockKey(std::u16string_view password);

  // --- identifiers ----------------------------------------------------------------
  int32_t NewEntryId();
  uint32_t GetEntryCounter() const { return m_entryCounter; }
  void SetEntryCounter(uint32_t counter) { m_entryCounter = counter; }

  // --- listeners and bulk changes -----------------------------------------------------
  // Listeners are told every change (see main_doc_listener.h); they are not
  // owned and may come and go at any time, also while being told.
  void AddListener(IMainDocListener* listener);
  void RemoveListener(IMainDocListener* listener);
  // Groups a bulk change for the life of the object (they may nest): the
  // listeners hear of it once, at the end of the outermost one.
  class CBulkChange {
   public:
    explicit CBulkChange(CMainDoc& doc) : m_doc(doc) { m_doc.BeginBulkChange(); }
    ~CBulkChange() { m_doc.EndBulkChange(); }
    CBulkChange(const CBulkChange&) = delete;
    CBulkChange& operator=(const CBulkChange&) = delete;

   private:
    CMainDoc& m_doc;
  };
  void BeginBulkChange();
  void EndBulkChange();
  bool InBulkChange() const { return m_bulkDepth > 0; }
  // A part other than the tree changed (embedded files, the search result,
  // ...): tells the listeners. Marking the document modified is the
  // caller's business (the search result, for one, is not stored).
  void PartChanged(CDocPart part);

  // --- tree -------------------------------------------------------------------------
  CEntry* GetRoot() const { return m_root.get(); }
  const CEntryRowsPtr& GetRows() const { return m_rows; }
  // A new, unlinked node with a fresh ID and the document's key object; a name
  // below 0x10000 given as number is a string-table ID.
  std::unique_ptr<CEntry> CreateEntry(std::u16string_view name, bool isFolder);
  std::unique_ptr<CEntry> CreateEntry(uint32_t nameStringId, bool isFolder);
  std::unique_ptr<CEntry> CreateEntry(bool isFolder);
  // target null: last child of the root; asChild: last child of target;
  // otherwise next sibling of target. Creates the root when there is none.
  CEntry* InsertEntry(CEntry* target, std::unique_ptr<CEntry> node, bool asChild);
  // Detaches node (its later siblings stay in the tree); null for the root or
  // a node not in this tree.
  std::unique_ptr<CEntry> UnlinkEntry(CEntry* node);
  // Unlink and destroy; false for the root.
  bool DeleteEntry(CEntry* node);
  bool MoveUp(CEntry* node);
  bool MoveDown(CEntry* node);
  // Moves node with its subtree (placed as InsertEntry places a new node);
  // false for the root, a node not in this tree, or a target inside node.
  bool MoveEntry(CEntry* node, CEntry* target, bool asChild);
  // Puts replacement in the place of old (an entry that is not the root, not a
  // folder and has no children): links and ID. Returns the detached old node;
  // null (replacement untouched) when refused.
  std::unique_ptr<CEntry> ReplaceEntry(CEntry* old, std::unique_ptr<CEntry>& replacement);
  // A copy of the subtree with fresh IDs and synchronised times 0; not linked.
  std::unique_ptr<CEntry> DuplicateSubtree(const CEntry* node);
  CEntry* FindEntryById(int32_t id) const;
  // Also the embedded files: true when an entry or an embedded file has the ID.
  bool IdInUse(int32_t id) const;
  // A number given as `id` is tried first; then the " / " and " | " paths.
  CEntry* FindEntryByPath(std::u16string_view path, std::optional<int32_t> id = std::nullopt) const;
  // Only the " | " path.
  CEntry* FindEntryByBarPath(std::u16string_view path) const;
  // Places node by its full " | " path (its own name last); returns 1 when it
  // went under the root directly, else 0.
  int CreateFolderPath(std::u16string_view fullPath, std::unique_ptr<CEntry> node);
  // Sorts the children of folder (see entry_sort.h for the options).
  void SortFolder(CEntry* folder, int placement, bool recursive);

  // --- entry contents ---------------------------------------------------------------
  // Gives the entry a new name and touches it.
  void RenameEntry(CEntry& entry, std::u16string_view name);
  // The data objects (or the symbol, expiry, AutoFill settings, a search
  // folder's search) of the entry were changed in place: marks the document
  // modified and tells the listeners.
  void DataObjectsChanged(CEntry& entry);
  // Shapes the entry after a template (its data objects are replaced, see
  // CTemplate::ApplyTo) and sets its expiry date; an entry of the tree is
  // then changed as by DataObjectsChanged.
  void ApplyTemplate(CEntry& entry, const CTemplate& shape);
  // Gives node (a node of this tree) the contents of from: name, kind, symbol,
  // data objects, AutoFill settings, expiry and times. ID, place and row stay;
  // from's protected values must already be under this document's key
  // (see ReKeyTo). Marks the document modified.
  void SetEntryContents(CEntry* node, const CEntry& from);
  // Re-encrypts every protected value under a copy of key, verifying each
  // (CCMPException on a mismatch: the document must then be discarded). The
  // synchronisation brings a mobile copy under its main file's key this way.
  void ReKeyTo(const CCryptObject& key);

  // --- editing entries (main_doc_edit.cpp) ---------------------------------------
  // One operation per edit, for the windows, the command line and callers
  // from outside the program alike. An entry of this tree that an operation
  // changes is touched (its modification time becomes now), the document is
  // marked modified and the listeners hear OnDataObjectsChanged; an entry
  // outside the tree (the editor's working copy, a new entry not inserted
  // yet) is only changed.
  //
  // The entry was changed in place (a TAN marked used, a file attached).
  void EntryChanged(CEntry& entry);
  // Carries out the result bits of an action of `object` (DoAction) on
  // `holder`, the entry whose list holds the object, in the order of the
  // bits: the object is deleted, or `keptCopy` (the old value the editor
  // handed back) goes right after it, labelled " (till <today>)" and marked
  // as a kept copy; a changed value touches the entry of the value (for a
  // reference the target's entry) and may restart its expiry period. True
  // when an entry changed.
  bool ApplyActionResult(CEntry& holder, CDataObject& object, int32_t result,
                         std::unique_ptr<CDataObject> keptCopy = nullptr,
                         std::u16string_view today = {});
  // Stores the editor's working copy `edited` into `entry`
  // (CEntry::TakeEditedContents); an entry of the tree is re-pointed at the
  // document's key and announced (renamed when the name changed).
  void StoreEditedEntry(CEntry& entry, CEntry& edited);
  // Data objects of an entry (see CEntry's operations of the same names).
  // An inserted object without key object gets the document's.
  CDataObject* InsertDataObject(CEntry& entry, std::unique_ptr<CDataObject> object,
                                int position = -1);
  bool DeleteDataObject(CEntry& entry, int position);
  bool MoveDataObject(CEntry& entry, int from, int to);
  CDataObject* ConvertDataObject(CEntry& entry, int position, int32_t kind);
  // Whether the object may be copied (or moved) to another entry: both are
  // entries (not folders), different ones, and the object allows it.
  static bool CanTransferDataObject(const CEntry& source, int32_t objectId, const CEntry& target,
                                    bool copy);
  // Copies the object to the end of target (with a new identifier); moving
  // also takes it out of source. The new object, or null when refused.
  CDataObject* TransferDataObject(CEntry& source, int32_t objectId, CEntry& target, bool copy);

  // IEntryLookup
  CEntry* LookupEntry(int32_t id) const override { return FindEntryById(id); }

  // --- other contents ------------------------------------------------------------------
  CCryptObject& GetKeyObject() { return *m_key; }
  const CCryptObject& GetKeyObject() const { return *m_key; }
  CQuickAccessArray& GetQuickAccess() { return m_quickAccess; }
  const CQuickAccessArray& GetQuickAccess() const { return m_quickAccess; }
  void RebuildQuickAccess();
  CFileOptions& GetFileOptions() { return m_fileOptions; }
  const CFileOptions& GetFileOptions() const { return m_fileOptions; }
  CEmbeddedFileArray& GetEmbeddedFiles() { return m_embeddedFiles; }
  const CEmbeddedFileArray& GetEmbeddedFiles() const { return m_embeddedFiles; }
  CSyncDataArray& GetSyncRecords() { return m_syncRecords; }
  const CSyncDataArray& GetSyncRecords() const { return m_syncRecords; }
  CAutoFillLogArray& GetAutoFillLog() { return m_autoFillLog; }
  // Records a fill of the entry with the setting (main_doc_autofill.cpp): now,
  // the entry's identifier and the setting's name; the oldest records go so
  // that at most 51 remain. The log is not saved, so the document does not
  // count as modified.
  void AddAutoFillLog(const CAutoFillData& setting, const CEntry& entry,
                      FileTime now = NowFileTime());
  // Records a fill that AutoFill refused, with the reason as its second text.
  void AddAutoFillRefusal(const CAutoFillData& setting, const CEntry& entry,
                          std::u16string_view reason, FileTime now = NowFileTime());
  const CAutoFillLogArray& GetAutoFillLog() const { return m_autoFillLog; }
  CFindDataArray& GetSavedSearches() { return m_savedSearches; }
  const CFindDataArray& GetSavedSearches() const { return m_savedSearches; }
  // The search of "Find All" (plain texts, not stored); its matches are the
  // document's search result list.
  CFindData& GetResultSearch() { return m_resultSearch; }
  const CFindData& GetResultSearch() const { return m_resultSearch; }

  // --- header fields -------------------------------------------------------------------
  const std::u16string& GetHeaderText() const { return m_headerText; }
  void SetHeaderText(std::u16string text) { m_headerText = std::move(text); }
  uint32_t GetFormatVersion() const { return m_formatVersion; }
  CFileId GetFileId() const { return m_fileId; }
  void SetFileId(CFileId id) { m_fileId = id; }
  CFileId GetMainFileId() const { return m_mainFileId; }
  void SetMainFileId(CFileId id) { m_mainFileId = id; }
  bool IsMobileCopy() const { return !m_mainFileId.IsZero(); }
  uint32_t GetSyncFlags() const { return m_syncFlags; }
  void SetSyncFlags(uint32_t flags) { m_syncFlags = flags; }
  uint32_t GetReservedA() const { return m_reservedA; }
  uint32_t GetReservedB() const { return m_reservedB; }

  // --- state -----------------------------------------------------------------------------
  const std::filesystem::path& GetPath() const { return m_path; }
  void SetPath(std::filesystem::path path) { m_path = std::move(path); }
  bool IsReadOnly() const { return m_readOnly; }
  void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
  // A document that replaced a failed conversion or master password change.
  bool IsPlaceholder() const { return m_placeholder; }
  bool CanSave() const { return !m_readOnly && !m_placeholder; }
  bool IsHeaderOnly() const { return m_headerOnly; }
  // The version read was below 43 (the document was converted on loading).
  bool WasConverted() const { return m_converted; }
  uint32_t GetVersionRead() const { return m_versionRead; }
  bool IsLocked() const { return m_lock.IsHeld(); }
  // A message for the user left by the last operation ("Could not convert data.").
  const std::u16string& GetPendingMessage() const { return m_pendingMessage; }
  void ClearPendingMessage() { m_pendingMessage.clear(); }

  // Modified flag. Read-only documents and placeholders are never modified. In
  // the save mode "After each modification" a change of a document with a path
  // sets the auto-save due time to now + 2.5 s.
  bool IsModified() const { return m_modified; }
  void SetModifiedFlag(bool modified = true);
  // The application-wide save mode used when the file says "use common".
  void SetCommonSaveMode(int32_t mode) { m_commonSaveMode = mode; }
  int32_t EffectiveSaveMode() const { return m_fileOptions.EffectiveSaveMode(m_commonSaveMode); }
  // 0 = no automatic save pending.
  FileTime GetAutoSaveDue() const { return m_autoSaveDue; }
  bool IsAutoSaveDue(FileTime now = NowFileTime()) const {
    return m_autoSaveDue != 0 && now >= m_autoSaveDue;
  }
  // User activity pushes a pending automatic save on by the same delay.
  void ReportUserActivity(FileTime now = NowFileTime());

  // The master key record (22 bytes in byte form under the document's key).
  const std::vector<uint8_t>& GetMasterKeyRecord() const { return m_masterKeyRecord; }
  // The master key, read back from the record (false when there is none).
  bool GetMasterKey(CMasterKey& masterKey) const;

 private:
  friend class CMainDocReader;
  friend class CMainDocWriter;

  template <class Call>
  void Announce(Call call);
  // Tree events go out at once, or are noted for the end of a bulk change.
  template <class Call>
  void AnnounceTree(Call call);
  // Whether entry events go out now (listeners present, no bulk change).
  bool TellsEntries() const { return m_bulkDepth == 0 && !m_listeners.empty(); }
  void AnnounceTreeReplaced();
  void AnnounceModified();
  // Unlinks node without telling anyone; false when it is not linked.
  bool Detach(CEntry* node);
  // Links a detached node (the placement of InsertEntry).
  void Link(CEntry* target, CEntry* node, bool asChild);
  void SwapWithPrevious(CEntry* node);
  // The quick-access list follows the tree: rebuilt after a change that
  // touches marked data objects or listed entries (`subtree`, or the entry
  // alone when `withChildren` is false); in a bulk change once at its end.
  void FollowQuickAccess(const CEntry& changed, bool withChildren);
  // Whether node belongs to this document's tree.
  bool InThisTree(const CEntry& node) const;
  // The contents of node were replaced: rename (when `renamed`) and data
  // objects announced, modified, the quick-access list followed.
  void AnnounceContents(CEntry& node, bool renamed);
  // Links a data object into the entry's list under this document's key
  // (InsertDataObject without telling anyone).
  CDataObject* Place(CEntry& entry, std::unique_ptr<CDataObject> object, int position);

  void ResetState();
  void BecomePlaceholder(std::u16string message);
  void ReKeyAll(const CCryptObject& newKey);
  void AssignMissingIds();
  void EnsureRoot();
  void AdoptSubtree(CEntry* node);
  void RememberIds(const CEntry* subtree);
  void AfterLoad(const CMasterKey& masterKey, const std::optional<CMasterKey>& conversionKey);
  std::vector<uint8_t> Write(bool mobileCopy, const CFileId& mobileId) const;
  void WriteInto(CArchive& ar, bool mobileCopy, const CFileId& mobileId) const;
  // The file's stream handed to `sink` piece by piece.
  void WriteTo(PFileSink& sink) const;
  void SaveTo(const std::filesystem::path& path, bool keepLock);
  void ReadHeader(CArchive& ar, const std::filesystem::path& path);
  void Read(CArchive& ar, const std::filesystem::path& path);
  // The header read from the first piece of a file (wholeFile: the piece is
  // all of it); null when the piece ends inside the header. CDocumentException
  // when the header is damaged.
  static std::unique_ptr<CMainDoc> ReadHeaderPiece(std::span<const uint8_t> piece, bool wholeFile,
                                                   const std::filesystem::path& path);
  // The whole file after its header was found sound, through lock when given
  // (acquired here). CDocumentException otherwise.
  static std::vector<uint8_t> ReadChecked(const std::filesystem::path& path, CFileLock* lock);

  std::unique_ptr<CCryptObject> m_key;
  CEntryRowsPtr m_rows;
  std::unique_ptr<CEntry> m_root;
  CQuickAccessArray m_quickAccess;
  CFileOptions m_fileOptions;
  CEmbeddedFileArray m_embeddedFiles;
  CSyncDataArray m_syncRecords;
  CAutoFillLogArray m_autoFillLog;
  CFindDataArray m_savedSearches;
  CFindData m_resultSearch;

  std::u16string m_headerText;
  uint32_t m_formatVersion = kCurrentFileVersion;
  CFileId m_fileId;
  CFileId m_mainFileId;
  uint32_t m_syncFlags = 0;
  uint32_t m_formatFlag = 1;
  uint32_t m_reservedA = 0;
  uint32_t m_entryCounter = 1;
  uint32_t m_reservedB = 0;

  std::filesystem::path m_path;
  CFileLock m_lock;
  bool m_readOnly = false;
  bool m_placeholder = false;
  bool m_headerOnly = false;
  bool m_converted = false;
  uint32_t m_versionRead = kCurrentFileVersion;
  // Size of the last stream read or written: the next write reserves about
  // that much at once instead of growing a large buffer step by step.
  mutable size_t m_streamSizeHint = 0;
  bool m_modified = false;
  std::vector<IMainDocListener*> m_listeners;  // null: removed while being told
  int m_announcing = 0;
  int m_bulkDepth = 0;
  bool m_bulkTree = false;
  uint32_t m_bulkParts = 0;  // 1 << CDocPart
  bool m_bulkModified = false;
  bool m_bulkQuickAccess = false;
  int32_t m_commonSaveMode = kSaveWithCommand;
  FileTime m_autoSaveDue = 0;
  std::vector<uint8_t> m_masterKeyRecord;
  std::u16string m_pendingMessage;
  // Every ID an entry or embedded file of this document has had: NewEntryId
  // avoids them without walking the tree (a superset of the IDs in use).
  mutable std::unordered_set<int32_t> m_knownIds;
  mutable bool m_knownIdsValid = false;
};

template <class Call>
void CMainDoc::Announce(Call call) {
  ++m_announcing;
  // By index: the list may grow while it is told; listeners added meanwhile
  // hear the next change.
  const size_t count = m_listeners.size();
  for (size_t i = 0; i < count; ++i) {
    if (IMainDocListener* listener = m_listeners[i]) call(*listener);
  }
  if (--m_announcing == 0) std::erase(m_listeners, nullptr);
}

template <class Call>
void CMainDoc::AnnounceTree(Call call) {
  if (m_bulkDepth > 0) {
    m_bulkTree = true;
    return;
  }
  Announce(call);
}

// Registers every serialisable class of the model with the archive.
void RegisterModelClasses();

}  // namespace quillock
