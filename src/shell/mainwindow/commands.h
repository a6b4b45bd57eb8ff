#pragma once
// The command table of the main window: command numbers, menu texts and keys.
#include <QKeySequence>
#include <QList>
#include <QString>
#include <cstdint>
#include <span>

namespace quillock::cmd {

// File
constexpr int kNew = 57600;
constexpr int kOpen = 57601;
constexpr int kSave = 57603;
constexpr int kSaveAs = 57604;
constexpr int kPageSetup = 57605;
constexpr int kPrintSetup = 57606;
constexpr int kPrint = 57607;
constexpr int kRecentFirst = 57616;
constexpr int kRecentLast = 57631;
constexpr int kMobileCopy = 32905;
constexpr int kProperties = 32807;
constexpr int kMasterPassword = 32786;
constexpr int kSynchronize = 32920;
constexpr int kExport = 32797;
constexpr int kImport = 32798;
constexpr int kMerge = 32804;
constexpr int kExit = 57665;
// Edit
constexpr int kTemplateFirst = 9000;
constexpr int kTemplateLast = 9063;
constexpr int kEmptyEntry = 32775;
constexpr int kFolder = 32787;
constexpr int kEditEntry = 32772;
constexpr int kDelete = 32781;
constexpr int kDefineTemplate = 32826;
constexpr int kEmbedFile = 32902;
constexpr int kOpenEmbedded = 32906;
constexpr int kExtractFile = 32903;
constexpr int kDeleteEmbedded = 32904;
constexpr int kFind = 57636;
constexpr int kFindNext = 32790;
constexpr int kFindPrevious = 32791;
constexpr int kMoveUp = 32784;
constexpr int kMoveDown = 32783;
constexpr int kSort = 32785;
constexpr int kRename = 32911;
constexpr int kEditSearch = 32926;
// View
constexpr int kAlwaysOnTop = 32776;
constexpr int kLock = 32777;
constexpr int kCompactMode = 32799;
constexpr int kTipOfTheDay = 32931;
constexpr int kBack = 32923;
constexpr int kForward = 32924;
constexpr int kCollapseTree = 32827;
constexpr int kExpandTree = 32910;
constexpr int kMinimize = 32780;
// Quick access
constexpr int kQuickAccessFirst = 33000;
constexpr int kQuickAccessLast = 33064;
constexpr int kTrayQuickAccessFirst = 31000;
constexpr int kTrayQuickAccessLast = 31064;
constexpr int kOrganize = 32806;
// Extras
constexpr int kOptions = 32782;
constexpr int kPasswordGenerator = 32796;
constexpr int kLearnPasswords = 32936;
constexpr int kEnableAutoFill = 32801;
constexpr int kResetAutoFill = 32800;
constexpr int kEnableAutoNew = 32925;
// Help
constexpr int kContents = 57667;
constexpr int kHelp = 57670;
constexpr int kContextHelp = 57671;
constexpr int kWhatsNew = 32805;
constexpr int kSupportForum = 32929;
constexpr int kCheckUpdate = 32927;
constexpr int kAbout = 57664;
// Tray
constexpr int kOpenApplication = 57610;
constexpr int kUnlock = 32778;
// Sample entries
constexpr int kSamplePassword = 32773;
constexpr int kSamplePinCard = 32792;
constexpr int kSampleBanking = 32821;
constexpr int kSampleLicense = 32822;

// Toolbar placeholders for the first template buttons.
constexpr int kTemplateButtons = 8;

struct Command {
  int id;
  uint32_t textId;   // string: menu text, "\t" followed by the key text as shown
  const char* keys;  // keys, "; " between alternatives (Qt portable text)
  bool checkable;
};

// Every command of the menus, in no particular order.
std::span<const Command> AllCommands();
const Command* FindCommand(int id);
// The menu text in the language in use (empty for an unknown command).
QString CommandText(const Command& command);
QString CommandText(int id);

// Texts of the menu bar, the toolbar and the status bar.
namespace menu_text {
constexpr uint32_t kFile = 21935;
constexpr uint32_t kEdit = 21936;
constexpr uint32_t kView = 21937;
constexpr uint32_t kExtras = 21938;
constexpr uint32_t kHelp = 21939;
constexpr uint32_t kRecentFile = 21940;
constexpr uint32_t kToolbar = 21941;
constexpr uint32_t kReady = 21942;
}  // namespace menu_text

}  // namespace quillock::cmd
