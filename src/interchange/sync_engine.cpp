/*
 * Synchronises the main document with each copy listed in its sync records. CheckStatus decides
 * whether a record's copy can be reached from this computer. Synchronise then opens the copy,
 * re-keys it to the main file's key when needed and confirms that it belongs to this main file. It
 * runs EntryPass over the entry tree and EmbeddedFilePass over embedded files, and both match
 * items by ID and compare modified times with the stored synchronised time. Per-record logs live
 * in m_logs, keyed by record address, and WriteBack saves the main file before rewriting any copy.
 */
#include "interchange/sync_engine.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "framework/format.h"
#include "framework/ini_file.h"
#include "framework/paths.h"
#include "framework/string_table.h"
#include "framework/unicode.h"
#include "interchange/entry_transfer.h"
#include "interchange/local_system.h"
#include "interchange/sync_copy_check.h"
#include "interchange/sync_merge.h"

namespace quillock {
namespace {

// Fills a string-table text that takes one %s argument, such as a path or a file name.
std::u16string Line(uint32_t id, std::u16string_view argument) {
  return FormText(id, "%s", argument);
}

std::u16string PathOf(const CEntry& node) {
  return std::u16string(node.GetPath().view());
}

// The main file's path of a node; the root's display name for the root.
std::u16string PlaceOf(const CEntry& node) {
  return node.IsRoot() ? std::u16string(node.GetName(true).view()) : PathOf(node);
}

// Any refusal other than the first three named ones gets the shows-password text; callers pass
// only refusals other than kNone.
uint32_t RefusalText(CopyRefusal refusal) {
  switch (refusal) {
    case CopyRefusal::kFolderChanged:
      return sync_ids::kFolderChanged;
    case CopyRefusal::kKindChanged:
      return sync_ids::kFieldKindChanged;
    case CopyRefusal::kFieldsMoved:
      return sync_ids::kFieldsMoved;
    default:
      return sync_ids::kShowsPassword;
  }
}

std::filesystem::path CopyPathOf(const CSyncData& record) {
  return ToFsPath(record.GetPath().view());
}

// equivalent reports an error, and so false, when either path does not exist, so the weakly
// canonical forms are compared as well; these also work for a path that is not there yet.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error)) return true;
  return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
}

}  // namespace

// The default environment used when a session is built without one.
CSyncEnvironment CSyncEnvironment::Local() {
  CSyncEnvironment env;
  env.computerName = LocalComputerName();
  env.writeFile = DefaultCopyWriter();
  env.saveMain = [](CMainDoc& main) { return main.Save(); };
  return env;
}

// Missing writers are filled in so that a partly filled test environment still works, and CheckAll
// runs at once so every record has its status and availability before the first Synchronise.
CSyncSession::CSyncSession(CMainDoc& main, CSyncEnvironment environment)
    : m_main(main), m_env(std::move(environment)) {
  if (!m_env.writeFile) m_env.writeFile = DefaultCopyWriter();
  if (!m_env.saveMain) m_env.saveMain = [](CMainDoc& doc) { return doc.Save(); };
  CheckAll();
}

void CSyncSession::CheckAll() {
  for (auto& record : m_main.GetSyncRecords()) CheckStatus(*record);
}

// The record's old log is dropped so lines from an earlier run or path do not outlive a new check;
// m_available is set only when both the computer name, compared ignoring case, and the file check
// pass.
void CSyncSession::CheckStatus(CSyncData& record) {
  record.ClearTransient();
  m_logs.erase(&record);
  const SecureString computer = record.GetComputerName();
  if (!EqualsIgnoringCase(computer.view(), m_env.computerName)) {
    record.m_status = Line(sync_ids::kOnOtherComputer, computer.view());
    return;
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(CopyPathOf(record), error)) {
    record.m_status = LoadString(sync_ids::kFileNotFound);
    return;
  }
  record.m_available = true;
}

// A record that has no log yet gets a shared static empty log, so the returned reference always
// stays valid.
const CSyncLog& CSyncSession::Log(const CSyncData& record) const {
  static const CSyncLog kEmpty;
  auto it = m_logs.find(&record);
  return it == m_logs.end() ? kEmpty : it->second;
}

bool CSyncSession::CanSynchroniseAny() const {
  for (const auto& record : m_main.GetSyncRecords()) {
    if (CanSynchronise(*record)) return true;
  }
  return false;
}

bool CSyncSession::AnyConflict() const {
  for (const auto& record : m_main.GetSyncRecords()) {
    if (record->m_hadConflict) return true;
  }
  return false;
}

// Every failure adds a cannot-open error plus, when a reason is known, a hint line; a key the
// record cannot supply gives no hint.
std::unique_ptr<CMainDoc> CSyncSession::OpenCopyOf(CSyncData& record, CSyncLog& log) {
  const std::filesystem::path path = CopyPathOf(record);
  auto fail = [&](std::u16string reason) -> std::unique_ptr<CMainDoc> {
    log.push_back({LoadString(sync_ids::kCannotOpenFile), kSyncLogError});
    if (!reason.empty()) log.push_back({std::move(reason), kSyncLogHint});
    return nullptr;
  };
  CMasterKey key;
  if (!record.GetMasterKey(key)) return fail({});
  if (FileInUseByOthers(path)) return fail(LoadString(sync_ids::kFileInUse));
  try {
    // Only the header is read first, so a wrong master password is reported before the whole copy
    // is opened.
    std::unique_ptr<CMainDoc> header = CMainDoc::ReadHeaderOnly(path);
    if (!header->GetKeyObject().VerifyMasterKey(key))
      return fail(LoadString(sync_ids::kOtherPassword));
    auto copy = std::make_unique<CMainDoc>();
    copy->Open(path, key, true);
    if (copy->IsPlaceholder()) return fail(copy->GetPendingMessage());
    return copy;
  } catch (const std::exception& e) {
    return fail(Utf8ToUtf16(e.what()));
  }
}

const CSyncLog& CSyncSession::Synchronise(CSyncData& record) {
  // The windows hear of a run once, at its end.
  CMainDoc::CBulkChange bulk(m_main);
  CSyncLog& log = m_logs[&record];
  log.clear();
  record.m_status.clear();
  if (!record.m_available) {
    log.push_back({LoadString(sync_ids::kCannotSynchronize), kSyncLogError});
    return log;
  }
  std::unique_ptr<CMainDoc> copy = OpenCopyOf(record, log);
  if (!copy) return log;

  CMasterKey mainKey;
  CMasterKey copyKey;
  // A key that cannot be read, or keys that differ, mean the copy must be rewritten under the main
  // file's key even when no entry changed.
  if (!m_main.GetMasterKey(mainKey) || !record.GetMasterKey(copyKey) || !(mainKey == copyKey)) {
    record.m_needsRewrite = true;
  }
  // A copy under the main file's own key (the usual case: same password,
  // salt and cipher) needs no re-encryption; its values are the main file's
  // bytes already.
  const CCryptObject& mainKeyObject = m_main.GetKeyObject();
  // Both the master keys and the crypt objects must match; otherwise every value of the copy is
  // re-encrypted before any comparison.
  const bool sameKey = mainKey == copyKey && SameKey(mainKeyObject, copy->GetKeyObject());
  try {
    if (!sameKey) copy->ReKeyTo(mainKeyObject);
  } catch (const CCMPException&) {
    // A value of the copy would not survive: nothing is carried over.
    log.push_back({LoadString(sync_ids::kCannotSynchronize), kSyncLogError});
    return log;
  }
  // A copy read in another file version is logged and, further down, forces a rewrite even when
  // its log stays otherwise empty.
  const bool otherVersion = copy->GetVersionRead() != kCurrentFileVersion;
  if (otherVersion) log.push_back({LoadString(sync_ids::kConvertSyncFile), kSyncLogToCopy});
  const CFileId connected{record.m_id.first, record.m_id.second};
  // A copy whose main-file ID differs from the record's ID pair is stopped before anything is
  // taken over.
  if (!(copy->GetMainFileId() == connected)) {
    log.push_back({LoadString(sync_ids::kNotConnected), kSyncLogError});
    log.push_back({LoadString(sync_ids::kFindWithRelocate), kSyncLogHint});
    log.push_back({LoadString(sync_ids::kOrUseMerge), kSyncLogHint});
    return log;
  }

  bool conflict = false;
  EntryPass(*copy, log, conflict);
  EmbeddedFilePass(*copy, log);
  // Objects that came from the copy may carry quick-access names.
  if (!log.empty()) m_main.RebuildQuickAccess();
  // The record counts as synchronised even when nothing changed; the unforced WriteBack waits for
  // this flag on every available record.
  record.m_synchronised = true;
  record.m_hadConflict = conflict;
  // The sync time and the modified main file are set only when something was carried or must reach
  // the copy.
  if (!log.empty() || otherVersion) {
    record.m_needsRewrite = true;
    record.m_lastSync = NowFileTime();
    m_main.PartChanged(CDocPart::SyncRecords);
    m_main.SetModifiedFlag();
  }
  // The copy's document is released before WriteBack writes to the copy's path.
  copy.reset();
  if (log.empty()) record.m_status = LoadString(sync_ids::kSynchronous);
  // This unforced write-back returns early while another available record is still unsynchronised.
  WriteBack(false);
  return log;
}

// Each Synchronise may already write the copies back; the forced call then finds no record needing
// a rewrite and returns.
void CSyncSession::SynchroniseAll() {
  for (auto& record : m_main.GetSyncRecords()) {
    if (CanSynchronise(*record)) Synchronise(*record);
  }
  WriteBack(true);
}

// Walks the copy's tree and matches each node to a main-file node by entry ID. Matched nodes are
// checked, then merged, taken over or left for the copy. Unmatched nodes are either deletions made
// in the main file or new nodes, which are created in the main file. Main nodes that were never
// matched are logged as going to the copy.
void CSyncSession::EntryPass(CMainDoc& copy, CSyncLog& log, bool& conflict) {
  CEntry* mainRoot = m_main.GetRoot();
  CEntry* copyRoot = copy.GetRoot();
  if (!mainRoot || !copyRoot) return;
  std::unordered_map<int32_t, CEntry*> byId;
  // Starts after the root, so the root is never looked up by ID; the copy's root is paired with
  // the main root explicitly.
  for (CEntry* node = mainRoot->GetNextInTree(); node; node = node->GetNextInTree()) {
    byId.emplace(node->GetId(), node);
  }
  // Main nodes that were matched or created here; every other main node is reported as new for the
  // copy.
  std::unordered_set<const CEntry*> marked;
  // The main file's node of every copy node handled so far: new nodes go
  // under the counterpart of their parent.
  std::unordered_map<const CEntry*, CEntry*> counterpart;
  counterpart[copyRoot] = mainRoot;
  // Nothing of the copy is taken over before it passed these checks; new
  // nodes refused, with everything below them.
  const CCopyCheck check(m_main, copy);
  std::unordered_set<const CEntry*> dropped;
  bool refused = false;
  // Where a node of the copy is, for the log: the main file's path where it
  // has the node, and never a name that would show a masked value.
  std::function<std::u16string(const CEntry&)> place = [&](const CEntry& node) {
    auto known = counterpart.find(&node);
    if (known != counterpart.end()) return PlaceOf(*known->second);
    const std::u16string name =
        check.IsMaskedText(node.GetNameBytes()) ? u"?" : std::u16string(node.GetName().view());
    const std::u16string up = node.GetParent() ? place(*node.GetParent()) : std::u16string();
    return up.empty() || node.GetParent() == copyRoot ? name : up + u" | " + name;
  };

  for (CEntry* x = copyRoot->GetNextInTree(); x; x = x->GetNextInTree()) {
    const FileTime synced = x->GetSynchronised();
    // The copy's stored synchronised time is the reference for both sides: a node changed wherever
    // its modified time differs from it.
    const bool copyChanged = x->GetModified() != synced;
    auto found = byId.find(x->GetId());
    if (found != byId.end()) {
      CEntry* y = found->second;
      marked.insert(y);
      // The pairing is recorded before the checks, so children of a refused node still find their
      // main-file parent.
      counterpart[x] = y;
      const bool mainChanged = y->GetModified() != synced;
      // Even an unchanged copy node is checked for structure, so a copy edited outside the format
      // is refused.
      const CopyRefusal refusal =
          copyChanged ? check.CheckChanged(*x, y, mainChanged) : check.CheckStructure(*x, *y);
      if (refusal != CopyRefusal::kNone) {
        log.push_back({Line(RefusalText(refusal), PathOf(*y)), kSyncLogError});
        refused = true;
        // What the copy put below a node that is not what it claims stays out.
        if (refusal == CopyRefusal::kFolderChanged) dropped.insert(x);
        continue;
      }
      if (mainChanged && copyChanged) {
        // The main version is copied first and the copy merged into it; the new modified time is
        // at least one after the main node's, so it counts as changed even when the clock is
        // behind.
        CEntry merged;
        merged.CopyContents(*y);
        MergeEntryVersions(merged, *x);
        merged.SetModified(std::max(NowFileTime(), y->GetModified() + 1));
        m_main.SetEntryContents(y, merged);
        log.push_back({Line(sync_ids::kConflictMerged, PathOf(*y)), kSyncLogConflict});
        conflict = true;
      } else if (mainChanged) {
        log.push_back({Line(sync_ids::kCopyToSync, PathOf(*y)), kSyncLogToCopy});
      } else if (copyChanged) {
        m_main.SetEntryContents(y, *x);
        log.push_back({Line(sync_ids::kCopyToMain, PathOf(*y)), kSyncLogToMain});
      }
      continue;
    }
    // Children of a dropped new node are dropped with it; this finds the parent only if it was
    // visited earlier.
    if (dropped.count(x->GetParent())) {
      dropped.insert(x);
      continue;
    }
    // Deleted in the main file: the copy loses it when it is rewritten,
    // unless the copy changed it since (then it comes back into the main file).
    if (synced != 0 && !copyChanged) {
      log.push_back({Line(sync_ids::kDeleteInSync, place(*x)), kSyncLogDeleteInCopy});
      continue;
    }
    // A new node has no main-file counterpart, so it is checked against a null node with the main
    // side unchanged.
    if (check.CheckChanged(*x, nullptr, false) != CopyRefusal::kNone) {
      const std::u16string parent = place(*x->GetParent());
      log.push_back(
          {Line(sync_ids::kNewShowsPassword, parent.empty() ? PlaceOf(*mainRoot) : parent),
           kSyncLogError});
      dropped.insert(x);
      refused = true;
      continue;
    }
    // A node without a parent is created as a folder too.
    std::unique_ptr<CEntry> node = m_main.CreateEntry(x->IsFolder() || !x->GetParent());
    node->CopyContents(*x);
    // The copy was re-keyed to the main file's key, so its values can be read through the main key
    // object.
    node->AttachKeyObject(&m_main.GetKeyObject());
    // The raw pointer is kept before ownership moves into the tree.
    CEntry* placed = node.get();
    auto parent = counterpart.find(x->GetParent());
    // The parent is used only when it is the root or a folder; otherwise the node is placed by the
    // copy's path, with folders created as needed.
    if (parent != counterpart.end() && (parent->second == mainRoot || parent->second->IsFolder())) {
      m_main.InsertEntry(parent->second, std::move(node), true);
    } else {
      m_main.CreateFolderPath(PathOf(*x), std::move(node));
    }
    marked.insert(placed);
    counterpart[x] = placed;
    if (synced == 0) {
      log.push_back({Line(sync_ids::kCreateInMain, PathOf(*placed)), kSyncLogToMain});
    } else {
      log.push_back({Line(sync_ids::kRestoredInMain, PathOf(*placed)), kSyncLogToMain});
    }
  }
  for (CEntry* node = mainRoot->GetNextInTree(); node; node = node->GetNextInTree()) {
    if (!marked.count(node)) {
      log.push_back({Line(sync_ids::kCreateInSync, PathOf(*node)), kSyncLogToCopy});
    }
  }
  // One hint for the whole pass, however many nodes were refused.
  if (refused) log.push_back({LoadString(sync_ids::kCopyChangedElsewhere), kSyncLogHint});
}

// Handles embedded files the same way, except that a conflict keeps both versions as two files
// instead of merging them, and files that are still equal after both sides changed produce no
// line.
void CSyncSession::EmbeddedFilePass(CMainDoc& copy, CSyncLog& log) {
  CEmbeddedFileArray& files = m_main.GetEmbeddedFiles();
  std::unordered_map<int32_t, CEmbeddedFile*> byId;
  for (auto& file : files) byId.emplace(file->GetId(), file.get());
  std::unordered_set<const CEmbeddedFile*> seen;
  std::vector<std::unique_ptr<CEmbeddedFile>> added;
  bool changed = false;
  // A carried file gets a fresh ID from the main file and a synchronised time of 0, the value new
  // items carry.
  auto carry = [&](const CEmbeddedFile& from) {
    auto file = std::make_unique<CEmbeddedFile>(&m_main.GetKeyObject());
    file->CopyFrom(from);
    file->SetKeyObject(&m_main.GetKeyObject());
    file->SetId(m_main.NewEntryId());
    file->SetSynchronised(0);
    added.push_back(std::move(file));
  };
  for (const auto& x : copy.GetEmbeddedFiles()) {
    const FileTime synced = x->GetSynchronised();
    const bool copyChanged = x->GetModified() != synced;
    const std::u16string name(x->GetFile().GetFileName().view());
    auto found = byId.find(x->GetId());
    if (found != byId.end()) {
      CEmbeddedFile* y = found->second;
      seen.insert(y);
      const bool mainChanged = y->GetModified() != synced;
      if (mainChanged && copyChanged) {
        if (!y->Equals(*x)) {
          carry(*x);  // both versions stay
          log.push_back({Line(sync_ids::kConflictMerged, name), kSyncLogConflict});
        }
      } else if (mainChanged) {
        log.push_back({Line(sync_ids::kCopyToSync, name), kSyncLogToCopy});
      } else if (copyChanged) {
        // CopyFrom would take the copy's ID as well, so the main ID is restored.
        const int32_t id = y->GetId();
        y->CopyFrom(*x);
        y->SetId(id);
        y->SetKeyObject(&m_main.GetKeyObject());
        changed = true;
        log.push_back({Line(sync_ids::kCopyToMain, name), kSyncLogToMain});
      }
    } else if (synced != 0 && !copyChanged) {
      log.push_back({Line(sync_ids::kDeleteInSync, name), kSyncLogDeleteInCopy});
    } else {
      carry(*x);
      log.push_back({Line(synced == 0 ? sync_ids::kCreateInMain : sync_ids::kRestoredInMain, name),
                     kSyncLogToMain});
    }
  }
  for (const auto& file : files) {
    if (!seen.count(file.get())) {
      log.push_back(
          {Line(sync_ids::kCreateInSync, file->GetFile().GetFileName().view()), kSyncLogToCopy});
    }
  }
  // New files are appended only after the report loop, so they are not listed as files to create
  // in the copy.
  if (!added.empty()) {
    for (auto& file : added) files.push_back(std::move(file));
    changed = true;
  }
  if (changed) {
    m_main.PartChanged(CDocPart::EmbeddedFiles);
    m_main.SetModifiedFlag();
  }
}

// Unforced, it stops at the first available record that is not yet synchronised; e.g. with two
// available records and one of them synchronised, nothing is written.
void CSyncSession::WriteBack(bool force) {
  CSyncDataArray& records = m_main.GetSyncRecords();
  bool needed = false;
  for (const auto& record : records) {
    if (!force && record->m_available && !record->m_synchronised) return;
    needed = needed || record->m_needsRewrite;
  }
  if (!needed) return;
  // The main file first: a copy is rewritten only once what it brought in is
  // safe in the main file.
  auto saveMain = [&]() {
    try {
      if (m_env.saveMain(m_main)) return true;
      m_sessionLog.push_back(
          {Line(sync_ids::kCannotSaveMain, FromFsPath(m_main.GetPath())), kSyncLogError});
    } catch (const std::exception& e) {
      m_sessionLog.push_back(
          {Line(sync_ids::kCannotSaveMain, Utf8ToUtf16(e.what())), kSyncLogError});
    }
    return false;
  };
  // A failed save of the main file stops here, so no copy is rewritten without its changes being
  // in the main file.
  if (!saveMain()) return;
  bool recordsChanged = false;
  for (auto& record : records) {
    // Unreachable or unsynchronised records keep m_needsRewrite for a later run.
    if (!record->m_available || !record->m_synchronised) continue;
    // A snapshot of the key record, to tell whether writing the copy replaced it.
    const std::vector<uint8_t> keyRecord = record->GetKeyRecord();
    try {
      WriteMobileCopy(m_main, CopyPathOf(*record), record.get(), m_env.computerName,
                      m_env.writeFile);
      record->m_needsRewrite = false;
      recordsChanged = recordsChanged || keyRecord != record->GetKeyRecord();
    } catch (const std::exception& e) {
      // On failure m_needsRewrite stays true and the status is cleared, so "File is synchronous."
      // does not show.
      CSyncLog& log = m_logs[record.get()];
      log.push_back({LoadString(sync_ids::kCannotCreateFile), kSyncLogError});
      log.push_back({Utf8ToUtf16(e.what()), kSyncLogHint});
      record->m_status.clear();
    }
  }
  // WriteMobileCopy marks the main file modified; it is saved again only
  // when a stored record changed (a new key record after a password change).
  if (recordsChanged) {
    saveMain();
  } else if (m_main.IsModified()) {
    // Without a changed record, the modified mark left by WriteMobileCopy is cleared, because the
    // main file was already saved.
    m_main.SetModifiedFlag(false);
  }
}

uint32_t CSyncSession::CheckRelocation(const CSyncData& record,
                                       const std::filesystem::path& path) const {
  // An unsaved main file has no path and is not compared.
  if (!m_main.GetPath().empty() && SameFile(path, m_main.GetPath())) {
    return sync_ids::kMainFileChosen;
  }
  for (const auto& other : m_main.GetSyncRecords()) {
    if (other.get() == &record) continue;
    // Records of other computers are skipped, because their paths name files on another machine.
    if (!EqualsIgnoringCase(other->GetComputerName().view(), m_env.computerName)) continue;
    if (SameFile(path, CopyPathOf(*other))) return sync_ids::kOtherRecordChosen;
  }
  return 0;
}

// The computer name is replaced too, so a record of another computer becomes available here if the
// file check passes.
void CSyncSession::Relocate(CSyncData& record, const std::filesystem::path& path) {
  record.SetComputerName(m_env.computerName);
  record.SetPath(FromFsPath(path));
  m_main.PartChanged(CDocPart::SyncRecords);
  m_main.SetModifiedFlag();
  CheckStatus(record);
}

// The log is erased first because it is keyed by the record's address; a record not in the list
// changes nothing.
void CSyncSession::DeleteRecord(CSyncData& record) {
  CSyncDataArray& records = m_main.GetSyncRecords();
  for (auto it = records.begin(); it != records.end(); ++it) {
    if (it->get() == &record) {
      m_logs.erase(&record);
      records.erase(it);
      m_main.PartChanged(CDocPart::SyncRecords);
      m_main.SetModifiedFlag();
      return;
    }
  }
}

}  // namespace quillock
