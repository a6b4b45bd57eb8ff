#pragma once
// The synchronisation of a main file with its mobile copies. It always runs
// in the main file: each copy is opened with the key record its
// synchronisation record keeps, its entries are compared with the main
// file's by entry ID and by their modified and synchronised times, changes
// are carried into the main file (both versions of an entry changed: the
// two are merged), and afterwards every copy is rewritten from the main file.
//
// One CSyncSession is one opening of the synchronisation dialog (or one run
// of the command line): records move from unsynchronised to synchronised,
// and the copies are written back once every available record has been
// synchronised, or when the session is closed (forced).
//
// Nothing is lost on the way: a copy that is missing, locked, damaged or has
// another master password is reported in its log and left as it is; copies
// are written with the crash-safe save of the main file; an entry the main
// file deleted while the copy changed it comes back into the main file.
//
// The copy is not trusted further than the format allows: an entry whose
// copy version Quillock itself cannot have written (sync_copy_check.h) is
// not taken over; the log says so and the main file's version goes back
// into the copy.
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "interchange/mobile_copy.h"
#include "interchange/sync_log.h"
#include "model/main_doc.h"

namespace quillock {

namespace sync_ids {
constexpr uint32_t kOnOtherComputer = 20263;  // "This file is on computer \"%1\""
constexpr uint32_t kFileNotFound = 20264;     // "File not found. Use [Relocate] to find the file."
constexpr uint32_t kConflictMerged = 20273;   // "Conflict in \"%1\" solved by merging data."
constexpr uint32_t kCopyToMain = 20274;       // "Copy \"%1\" to main file."
constexpr uint32_t kCopyToSync = 20275;       // "Copy \"%1\" to sync file."
constexpr uint32_t kCreateInMain = 20276;     // "Create entry %1 in main file."
constexpr uint32_t kDeleteInSync = 20277;     // "Delete %1 in sync file."
constexpr uint32_t kCreateInSync = 20278;     // "Create entry %1 in sync file."
constexpr uint32_t kCannotSynchronize = 20279;  // "Cannot synchronize."
constexpr uint32_t kCannotOpenFile = 20280;     // "Cannot open file."
constexpr uint32_t kNotConnected =
    20281;  // "Error: This is not the connected synchronization file."
constexpr uint32_t kFindWithRelocate = 20282;  // "Find the correct file with [Relocate]."
constexpr uint32_t kOrUseMerge = 20283;      // "Or use the merge command to import changed data..."
constexpr uint32_t kMainFileChosen = 20284;  // "Cannot choose the main file as sync file"
constexpr uint32_t kOtherRecordChosen =
    20285;  // "Cannot choose another file from the synchronization list."
constexpr uint32_t kSynchronous = 20294;       // "File is synchronous."
constexpr uint32_t kConvertSyncFile = 20313;   // "Convert sync file to current version."
constexpr uint32_t kCannotCreateFile = 20186;  // "Cannot create file."
constexpr uint32_t kRestoredInMain = 21300;    // "Entry %1 was deleted in the main file but changed
                                               // in the copy: kept in the main file."
constexpr uint32_t kOtherPassword = 21301;     // "The file has another master password."
constexpr uint32_t kFileInUse = 21302;         // "The file is in use by another program."
constexpr uint32_t kCannotSaveMain = 21303;    // "Cannot save the main file: %1"
// An entry of the copy that is not taken over (sync_copy_check.h).
constexpr uint32_t kFolderChanged = 21290;     // "%1: the copy turns this folder into an entry..."
constexpr uint32_t kFieldKindChanged = 21291;  // "%1: the copy changes the type or the password..."
constexpr uint32_t kFieldsMoved = 21292;       // "%1: the copy renumbers, exchanges or relabels..."
constexpr uint32_t kShowsPassword = 21293;     // "%1: the copy shows a password of this file..."
constexpr uint32_t kNewShowsPassword = 21294;  // "A new entry under %1 shows a password of this..."
constexpr uint32_t kCopyChangedElsewhere =
    21295;  // "Another program may have changed this copy. Keep mobile copies where..."
}  // namespace sync_ids

// How a session reaches the world; tests replace parts of it.
struct CSyncEnvironment {
  // This computer's name (records of other computers are not available).
  std::u16string computerName;
  // Writes a copy's bytes crash-safely (see mobile_copy.h).
  CopyFileWriter writeFile;
  // Saves the main file after the copies were written back; false or an
  // exception when that failed. Default: CMainDoc::Save.
  std::function<bool(CMainDoc& main)> saveMain;

  // The local computer's name and the default writers.
  static CSyncEnvironment Local();
};

class CSyncSession {
 public:
  explicit CSyncSession(CMainDoc& main, CSyncEnvironment environment = CSyncEnvironment::Local());

  CMainDoc& Main() { return m_main; }

  // The status check of every record (done when the session starts): clears
  // the transient fields, then sets available and the status text.
  void CheckAll();
  void CheckStatus(CSyncData& record);

  // Synchronises one record; returns its log (empty: "File is synchronous.",
  // which becomes the record's status). Tries the write-back afterwards
  // without forcing.
  const CSyncLog& Synchronise(CSyncData& record);
  // Every available record not yet synchronised, in list order, then the
  // forced write-back.
  void SynchroniseAll();
  // Rewrites the copies when every available record has been synchronised
  // (or always, when forced) and one of them needs it; then saves the main
  // file. Failures are added to the logs.
  void WriteBack(bool force);

  const CSyncLog& Log(const CSyncData& record) const;
  // Lines of the session that belong to no record (a failed save of the main file).
  const CSyncLog& SessionLog() const { return m_sessionLog; }
  bool CanSynchronise(const CSyncData& record) const {
    return record.m_available && !record.m_synchronised;
  }
  bool CanSynchroniseAny() const;
  bool AnyConflict() const;

  // Relocation: 0 when path may become the record's copy, otherwise the
  // string id of the refusal (main file itself, another record's copy).
  uint32_t CheckRelocation(const CSyncData& record, const std::filesystem::path& path) const;
  // Takes this computer's name and the new path, marks the main file
  // modified and checks the status again.
  void Relocate(CSyncData& record, const std::filesystem::path& path);
  // Removes the record (the copy file is not touched); marks the main file modified.
  void DeleteRecord(CSyncData& record);

 private:
  std::unique_ptr<CMainDoc> OpenCopyOf(CSyncData& record, CSyncLog& log);
  void EntryPass(CMainDoc& copy, CSyncLog& log, bool& conflict);
  void EmbeddedFilePass(CMainDoc& copy, CSyncLog& log);

  CMainDoc& m_main;
  CSyncEnvironment m_env;
  std::map<const CSyncData*, CSyncLog> m_logs;
  CSyncLog m_sessionLog;
};

}  // namespace quillock
