#include "shell/mainwindow/commands.h"

namespace quillock::cmd {
namespace {

// Keys as accelerator table 128 has them.
const Command kCommands[] = {
    {kNew, "&New\tCtrl+N", "Ctrl+N", false},
    {kOpen, "&Open...\tCtrl+O", "Ctrl+O", false},
    {kSave, "&Save\tCtrl+S", "Ctrl+S", false},
    {kSaveAs, "Save &As...", "", false},
    {kMobileCopy, "Mobile Copy...", "", false},
    {kPageSetup, "Pa&ge Setup...", "", false},
    {kPrintSetup, "P&rint Setup...", "", false},
    {kPrint, "&Print\tCtrl+P", "Ctrl+P", false},
    {kProperties, "Proper&ties", "", false},
    {kMasterPassword, "&Master Password....", "", false},
    {kSynchronize, "S&ynchronize...", "", false},
    {kExport, "&Export...", "", false},
    {kImport, "&Import...", "", false},
    {kMerge, "Merge...", "", false},
    {kExit, "E&xit", "", false},
    {kEmptyEntry, "&Empty entry...", "", false},
    {kFolder, "&Folder", "", false},
    {kEditEntry, "&Edit Entry...", "", false},
    {kDelete, "De&lete", "", false},
    {kDefineTemplate, "Define &Template...", "", false},
    {kEmbedFile, "&Embed File...", "", false},
    {kOpenEmbedded, "&Open...", "", false},
    {kExtractFile, "E&xtract File", "", false},
    {kDeleteEmbedded, "&Delete", "", false},
    {kFind, "&Find...\tCtrl+F", "Ctrl+F; Alt+F3", false},
    {kFindNext, "Find Ne&xt\tF3", "F3", false},
    {kFindPrevious, "Find &Previous\tShift + F3", "Shift+F3", false},
    {kMoveUp, "Move &Up\tCtrl+Shift+Up", "Ctrl+Shift+Up", false},
    {kMoveDown, "Move &Down\tCtrl+Shift+Down", "Ctrl+Shift+Down", false},
    {kSort, "&Sort", "", false},
    {kAlwaysOnTop, "Always on &Top\tCtrl+T", "Ctrl+T", true},
    {kLock, "&Lock Application\tF12", "F12; Ctrl+F12", false},
    {kCompactMode, "C&ompact Mode\tF9", "F9", false},
    {kTipOfTheDay, "Tip of The Day", "", true},
    {kBack, "Back\tAlt+Left", "Alt+Left", false},
    {kForward, "Forward\tAlt+Right", "Alt+Right", false},
    {kCollapseTree, "&Collapse tree\tCtrl+K", "Ctrl+K; Alt+C", false},
    {kExpandTree, "&Expand Tree\tCtrl+L", "Ctrl+L", false},
    {kOrganize, "&Organize...", "", false},
    {kOptions, "&Options...", "", false},
    {kPasswordGenerator, "&Password Generator...", "", false},
    {kLearnPasswords, "Learn Passwords\tF5", "F5", false},
    {kEnableAutoFill, "&Enable AutoFill\tAlt+F8", "Alt+F8", true},
    {kResetAutoFill, "&Reset AutoFill\tF8", "F8", false},
    {kEnableAutoNew, "Enable Auto &New", "", true},
    {kContents, "&Contents", "", false},
    {kWhatsNew, "What's &New?", "", false},
    {kSupportForum, "Go to &Support Forum", "", false},
    {kCheckUpdate, "Check for &Update", "", false},
    {kAbout, "&About...", "", false},
    {kRename, "Rename\tF2", "", false},
    {kEditSearch, "Edit search options...", "", false},
};

}  // namespace

std::span<const Command> AllCommands() {
  return kCommands;
}

const Command* FindCommand(int id) {
  for (const Command& c : kCommands) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

}  // namespace quillock::cmd
