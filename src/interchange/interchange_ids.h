#pragma once
// String-table numbers of the texts of import, export and merge.
#include <cstdint>

namespace quillock::xids {

// Existing rows.
constexpr uint32_t kLabelPassword = 20005;       // "Password"
constexpr uint32_t kLabelUrl = 20006;            // "URL"
constexpr uint32_t kTypeTextField = 20034;       // "Text field"
constexpr uint32_t kTypeMemoField = 20035;       // "Memo field"
constexpr uint32_t kWriteEntry = 20082;          // "Write entry '%1'"
constexpr uint32_t kCannotOpenFile = 20084;      // "Cannot open file."
constexpr uint32_t kWrittenOpenFile = 20086;     // "The file\n\n%1\n\nhas been written..."
constexpr uint32_t kCannotStartApp = 20087;      // "Cannot start application!"
constexpr uint32_t kNoAssociation = 20088;       // "No application is associated\nwith this file!"
constexpr uint32_t kMergeFileFilter = 20125;     // "Quillock File(.kvault)|*.kvault||"
constexpr uint32_t kColumnN = 20135;             // "Column %1"
constexpr uint32_t kNoName = 20136;              // "<no name>"
constexpr uint32_t kNo = 20139;                  // "No"
constexpr uint32_t kYes = 20140;                 // "Yes"
constexpr uint32_t kNoDataFound = 20141;         // "No data found. Check settings, then try again."
constexpr uint32_t kFolderN = 20143;             // "Folder '%1'"
constexpr uint32_t kStateNew = 20144;            // "New"
constexpr uint32_t kStateChanged = 20145;        // "Changed"
constexpr uint32_t kOperationNothing = 20146;    // "Nothing"
constexpr uint32_t kOperationImport = 20147;     // "Import"
constexpr uint32_t kOperationOverwrite = 20148;  // "Overwrite"
constexpr uint32_t kNothingToMerge = 20149;  // "The file does not contain new or changed entries."
constexpr uint32_t kCannotConvertMerge =
    20232;                             // "Cannot convert the data from the file to merge."
constexpr uint32_t kRootName = 20308;  // "Passwords"
constexpr uint32_t kEnterExportTarget =
    20340;                                    // "Please enter the target file for exporting data."
constexpr uint32_t kOverwriteTarget = 20341;  // "The target file already exists. Do you want..."
constexpr uint32_t kExportEntryHeader = 20342;  // "Entry"
constexpr uint32_t kMergeEntryColumn = 20348;   // "Entry"
constexpr uint32_t kExportNameKVault = 20349;   // "Quillock File(.kvault)"
constexpr uint32_t kExportNameText = 20350;     // "Text File (.txt)"
constexpr uint32_t kExportNameHtml = 20351;     // "HTML File (.htm)"
constexpr uint32_t kExportNameCsv = 20352;      // "Comma Separated Values(.csv)"
constexpr uint32_t kFormatNameKVault = 20357;   // "Quillock (.kvault)"
constexpr uint32_t kFormatNameCsv = 20358;      // "Comma Separated Values (.csv)"
constexpr uint32_t kFormatNameTresor = 20359;   // "Password Tresor (*.xml)"
constexpr uint32_t kFormatNameKeePass = 20360;  // "KeePass Password Safe 2.x (.xml)"
constexpr uint32_t kFormatNameEWallet = 20361;  // "EWallet (.txt)"
constexpr uint32_t kEnterImportFile =
    20364;                                // "Please enter an existing file that can be imported."
constexpr uint32_t kImportFiles = 20369;  // "Import Files"
constexpr uint32_t kAllFiles = 20370;     // "All Files"

// Rows of this part of the program (21200-21299).
constexpr uint32_t kImportPanelKVault = 21200;
constexpr uint32_t kImportPanelCsv = 21201;
constexpr uint32_t kImportPanelTresor = 21202;
constexpr uint32_t kImportPanelKeePass = 21203;
constexpr uint32_t kImportPanelEWallet = 21204;
constexpr uint32_t kXmlInvalid =
    21205;  // "XML file has invalid format\n\n%1\nat line %2, line pos %3"
constexpr uint32_t kTypeEntryName = 21210;       // "Entry name"
constexpr uint32_t kTypeFolderName = 21211;      // "Folder name"
constexpr uint32_t kTypeFolderTree = 21212;      // "Folder tree"
constexpr uint32_t kColumnFolderName = 21213;    // "Folder Name"
constexpr uint32_t kColumnFolderTree = 21214;    // "Folder Tree"
constexpr uint32_t kSeparatorComma = 21215;      // "<Comma>"
constexpr uint32_t kSeparatorTab = 21216;        // "<Tabulator>"
constexpr uint32_t kSeparatorSemicolon = 21217;  // "<Semicolon>"
constexpr uint32_t kQualifierNone = 21218;       // "<None>"
constexpr uint32_t kTextExportHeader = 21219;    // "Textfile exported from %1"
constexpr uint32_t kExportPanelKVault = 21220;
constexpr uint32_t kExportWarning = 21221;
constexpr uint32_t kEncodingLabel = 21222;     // "Encoding:"
constexpr uint32_t kEncodingAnsi = 21223;      // "ANSI" (then Unicode, Unicode Big Endian, UTF8)
constexpr uint32_t kColumnsLabel = 21227;      // "Columns:"
constexpr uint32_t kColumnModePrompt = 21228;  // "Write prompt and content to each cell"
constexpr uint32_t kColumnModeUnique = 21229;  // "Create unique column headers"
constexpr uint32_t kAttachmentSkipped =
    21230;  // "The attachment \"%1\" of \"%2\" was not imported."
constexpr uint32_t kFileCannotBeRead = 21231;  // "%1 cannot be read:\n%2"
constexpr uint32_t kEmbeddedSkipped = 21232;   // "%1 embedded files were not imported."
constexpr uint32_t kExportTitleHtml = 21233;   // "Tarnwick Quillock HTML Export"
constexpr uint32_t kExportOverSource = 21280;  // "%1 is a password file, the one being exported..."
constexpr uint32_t kReplacePasswordFile =
    21281;  // "%1 is another password file. Do you want to replace it with the export?"
constexpr uint32_t kPasswordFileKept = 21282;  // "%1 is another password file; it is replaced ..."
// The bounds of an import (import_limits.h).
constexpr uint32_t kImportFieldTooLong = 22310;       // "Line %1: a value is longer than %2..."
constexpr uint32_t kImportLineTooLong = 22311;        // "Line %1 is longer than %2 characters..."
constexpr uint32_t kImportNulCharacter = 22312;       // "Line %1 holds a NUL character..."
constexpr uint32_t kImportTooMuchMemory = 22313;      // "Line %1: the import would need more..."
constexpr uint32_t kImportTooMuchMemoryFile = 22314;  // "The import would need more than %1..."

}  // namespace quillock::xids
