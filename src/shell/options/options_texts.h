/*
 * The constants are plain ids handed to the string loader, grouped by the page or dialog that
 * shows them. Where a comment gives several rows, the rows are consecutive ids starting at that
 * constant, and callers reach row i as base + i. The next constant in the same range must
 * therefore start past the last row. Several groups also take ids from the 20000 and 32500 ranges
 * instead of the 218xx block.
 */
#pragma once
// String-table numbers of the Options sheet, page setup and printing, the
// tips pane, quick access and the small dialogs.
#include <cstdint>

namespace quillock::options_texts {

// Options sheet: page names
constexpr uint32_t kPageDisplay = 21800;       // "Display"
constexpr uint32_t kPageFileHandling = 21801;  // "File Handling"
constexpr uint32_t kPageCommon = 21802;        // "Common"
constexpr uint32_t kPageThisFile = 21803;      // "Current File"
constexpr uint32_t kPageTemplates = 21804;     // "Templates"
constexpr uint32_t kPageSecurity = 21805;      // "Security"
constexpr uint32_t kPageSystem = 21806;        // "System"
// Display
constexpr uint32_t kAlwaysOnTop = 21807;
constexpr uint32_t kWhenMinimizing = 21808;
// Read as kMinimizeItems + 0..2, which is why kWhenClosing starts at 21812, just past the last
// row.
constexpr uint32_t kMinimizeItems = 21809;  // three rows: 21809..21811
constexpr uint32_t kWhenClosing = 21812;
constexpr uint32_t kCloseItems = 21813;  // two rows: 21813, 21814
constexpr uint32_t kFontSize = 21815;
constexpr uint32_t kFontSizeItems = 21816;  // three rows: 21816..21818
constexpr uint32_t kShowTips = 21819;
constexpr uint32_t kTipItems = 21820;  // three rows: 21820..21822
// File pages
constexpr uint32_t kSaveFile = 21823;
constexpr uint32_t kSaveItems = 21824;  // four rows: 21824..21827
constexpr uint32_t kWriteBackupTo = 21828;
constexpr uint32_t kAdd = 21829;
constexpr uint32_t kEdit = 21830;
constexpr uint32_t kRemove = 21831;
constexpr uint32_t kCommonStoredHere = 21832;
constexpr uint32_t kThisFileStoredInFile = 21833;
// These column headers are listed here but come after the Security and System ids (21834..21842),
// so a new id must avoid both runs.
constexpr uint32_t kColumnPath = 21843;
constexpr uint32_t kColumnCopies = 21844;
constexpr uint32_t kColumnReadOnly = 21845;
constexpr uint32_t kColumnComputer = 21846;
// Security
constexpr uint32_t kAutoEmptyClip = 21834;
constexpr uint32_t kSeconds = 21835;
constexpr uint32_t kClipboardProtection = 21836;
constexpr uint32_t kKeyProtection = 21837;
constexpr uint32_t kAutoLock = 21838;
constexpr uint32_t kMinutes = 21839;
constexpr uint32_t kScreenSaverLock = 21840;
// System
constexpr uint32_t kLanguage = 21841;
constexpr uint32_t kLanguageRestart = 21842;
// Templates
constexpr uint32_t kBuiltInNote = 21847;
constexpr uint32_t kNewTemplate = 21848;
constexpr uint32_t kEditTemplate = 21849;
constexpr uint32_t kCopyTemplate = 21850;
constexpr uint32_t kDeleteTemplates = 21851;
constexpr uint32_t kDefaultTemplates = 21852;
constexpr uint32_t kMoveUp = 21853;
constexpr uint32_t kMoveDown = 21854;
constexpr uint32_t kExportTemplates = 21855;
constexpr uint32_t kImportTemplates = 21856;
constexpr uint32_t kColumnName = 21857;
constexpr uint32_t kColumnContent = 21858;
// These four come from the 20xxx range, outside this sheet's 218xx block.
constexpr uint32_t kOptionsTitle = 20107;  // "Options"
constexpr uint32_t kYes = 20000;
constexpr uint32_t kNo = 20171;
constexpr uint32_t kRemoveBackupQuestion = 20157;

// Printing
constexpr uint32_t kPlainTextWarning = 21860;
constexpr uint32_t kPageSetupTitle = 21861;
constexpr uint32_t kMarginsCm = 21862;
constexpr uint32_t kMarginsInch = 21863;
constexpr uint32_t kMarginLeft = 21864;
constexpr uint32_t kMarginTop = 21865;
constexpr uint32_t kMarginRight = 21866;
constexpr uint32_t kMarginBottom = 21867;
constexpr uint32_t kFontLabel = 21868;
constexpr uint32_t kFontButton = 21869;
constexpr uint32_t kHeader = 21870;
constexpr uint32_t kFooter = 21871;
// The page setup dialog builds menu row i from kInsertItems + i and pairs it with entry i of its
// own placeholder table, so the row order here must match that table.
constexpr uint32_t kInsertItems =
    21872;  // six rows: Date, Time, Page Number, Jobname, TabStop, LineFeed
constexpr uint32_t kNoPrinterDefaults = 21878;
constexpr uint32_t kCannotCreateDc = 21879;
constexpr uint32_t kCannotStartDoc = 21880;
constexpr uint32_t kJobName = 20098;     // "Tarnwick Quillock"
// The print run replaces the literal "%1" of kPageNumber with the current page number.
constexpr uint32_t kPrinting = 32565;    // "Printing..."
constexpr uint32_t kPageNumber = 32566;  // "Page %1"

}  // namespace quillock::options_texts
