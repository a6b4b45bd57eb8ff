#pragma once
// String-table numbers of the synchronisation, mobile-copy, backup and
// update dialogs.
#include <cstdint>

namespace quillock::sync_texts {

constexpr uint32_t kSyncTitle = 21304;         // "Synchronize"
constexpr uint32_t kMainFile = 21305;          // "Main file:"
constexpr uint32_t kSynchronizesWith = 21306;  // "The current file synchronizes with these files:"
constexpr uint32_t kSyncWhenOpening = 21307;   // "S&ynchronize automatically when opening the file"
constexpr uint32_t kSyncWhenSaving = 21308;  // "S&ynchronize automatically when the file is saved"
constexpr uint32_t kSynchronizeAll = 21309;  // "Synchronize &All"
constexpr uint32_t kClose = 21310;           // "Close"
constexpr uint32_t kLastSync = 21311;        // "Last Sync.:"
constexpr uint32_t kRelocate = 21312;        // "Relocate"
constexpr uint32_t kDelete = 21313;          // "Delete"
constexpr uint32_t kNever = 21314;           // "never"
constexpr uint32_t kSyncFileTitle = 21315;   // "Message"
constexpr uint32_t kIsSyncFile = 21316;      // "The current file is a synchronization file."
constexpr uint32_t kWhatsThis = 21317;       // "W&hat's this?"
constexpr uint32_t kDeleteConnection = 21318;  // "Delete connection to main file"
constexpr uint32_t kDeleteConnectionText = 21319;
constexpr uint32_t kMobileCopyTitle = 21320;  // "Mobile Copy"
constexpr uint32_t kWriteCopyTo = 21321;      // "Write copy to"
constexpr uint32_t kRemovableDevice = 21322;  // "Removable Device"
constexpr uint32_t kHandheldFolder = 21323;   // "Pocket PC synchronization folder"
constexpr uint32_t kAnotherLocation = 21324;  // "Another location:"
constexpr uint32_t kBrowse = 21325;           // "Browse..."
constexpr uint32_t kOptions = 21326;          // "Options"
constexpr uint32_t kCopyProgram = 21327;      // "Copy &application"
constexpr uint32_t kCopyProgramText = 21328;
constexpr uint32_t kAllowSync = 21329;  // "Allow &synchronization"
constexpr uint32_t kAllowSyncText = 21330;
constexpr uint32_t kBackupTitle = 21331;       // "Backup path"
constexpr uint32_t kBackupPathOrFile = 21332;  // "Enter &path of folder or filename for backup:"
constexpr uint32_t kAppendToName = 21333;      // "Append to file name:"
constexpr uint32_t kOnThisComputer = 21334;    // "On this &computer:"
constexpr uint32_t kMultipleCopies = 21335;    // "&Make multiple copies"
constexpr uint32_t kReadOnly = 21336;          // "Make &read-only"
constexpr uint32_t kBackupFolder = 21337;      // "Enter &path of folder for backup:"
constexpr uint32_t kUpdateTitle = 21338;       // "Check for Update"
constexpr uint32_t kGoToUpdatePage = 21339;    // "Go to update page"
constexpr uint32_t kRelocateTitle = 21340;     // "Relocate"
constexpr uint32_t kPathField = 21341;         // "the backup path"
constexpr uint32_t kCopiesField = 21342;       // "the number of copies"
constexpr uint32_t kOK = 32560;                // "OK"
constexpr uint32_t kCancel = 32561;            // "Cancel"
constexpr uint32_t kHelp = 32562;              // "&Help"

// Messages with numbers of their own.
constexpr uint32_t kOnlyFromMainFileSync =
    20288;  // "Synchronization can only be started from the main file."
constexpr uint32_t kNoMobileCopies =
    20289;  // "This files does not synchronize with mobile copies.\n"
constexpr uint32_t kConfirmDisconnect =
    20290;  // "Are you sure to delete the connection to the main file?"
constexpr uint32_t kConfirmDeleteRecord =
    20286;  // "Do you want to delete the connection to this sync file?"
constexpr uint32_t kFileFilter = 20125;          // "Quillock File(.kvault)|*.kvault||"
constexpr uint32_t kNoRemovableDevices = 20261;  // "No removable devices found."
constexpr uint32_t kNoHandheldFolders = 20262;   // "No folders found."
constexpr uint32_t kSelectTargetFolder = 20322;  // "Select target folder for mobile copy"

}  // namespace quillock::sync_texts
