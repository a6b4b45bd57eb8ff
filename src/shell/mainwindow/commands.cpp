#include "shell/mainwindow/commands.h"

#include "shell/common/qt_text.h"

namespace quillock::cmd {
namespace {

// Keys as accelerator table 128 has them; the menu texts are strings of the
// table (English after the comment).
const Command kCommands[] = {
    {kNew, 21883, "Ctrl+N", false},                  // &New\tCtrl+N
    {kOpen, 21884, "Ctrl+O", false},                 // &Open...\tCtrl+O
    {kSave, 21885, "Ctrl+S", false},                 // &Save\tCtrl+S
    {kSaveAs, 21886, "", false},                     // Save &As...
    {kMobileCopy, 21887, "", false},                 // Mobile Copy...
    {kPageSetup, 21888, "", false},                  // Pa&ge Setup...
    {kPrintSetup, 21889, "", false},                 // P&rint Setup...
    {kPrint, 21890, "Ctrl+P", false},                // &Print\tCtrl+P
    {kProperties, 21891, "", false},                 // Proper&ties
    {kMasterPassword, 21892, "", false},             // &Master Password....
    {kSynchronize, 21893, "", false},                // S&ynchronize...
    {kExport, 21894, "", false},                     // &Export...
    {kImport, 21895, "", false},                     // &Import...
    {kMerge, 21896, "", false},                      // Merge...
    {kExit, 21897, "", false},                       // E&xit
    {kEmptyEntry, 21898, "", false},                 // &Empty entry...
    {kFolder, 21899, "", false},                     // &Folder
    {kEditEntry, 21900, "", false},                  // &Edit Entry...
    {kDelete, 21901, "", false},                     // De&lete
    {kDefineTemplate, 21902, "", false},             // Define &Template...
    {kEmbedFile, 21903, "", false},                  // &Embed File...
    {kOpenEmbedded, 21904, "", false},               // &Open...
    {kExtractFile, 21905, "", false},                // E&xtract File
    {kDeleteEmbedded, 21906, "", false},             // &Delete
    {kFind, 21907, "Ctrl+F; Alt+F3", false},         // &Find...\tCtrl+F
    {kFindNext, 21908, "F3", false},                 // Find Ne&xt\tF3
    {kFindPrevious, 21909, "Shift+F3", false},       // Find &Previous\tShift + F3
    {kMoveUp, 21910, "Ctrl+Shift+Up", false},        // Move &Up\tCtrl+Shift+Up
    {kMoveDown, 21911, "Ctrl+Shift+Down", false},    // Move &Down\tCtrl+Shift+Down
    {kSort, 21912, "", false},                       // &Sort
    {kAlwaysOnTop, 21913, "Ctrl+T", true},           // Always on &Top\tCtrl+T
    {kLock, 21914, "F12; Ctrl+F12", false},          // &Lock Application\tF12
    {kCompactMode, 21915, "F9", false},              // C&ompact Mode\tF9
    {kTipOfTheDay, 21916, "", true},                 // Tip of The Day
    {kBack, 21917, "Alt+Left", false},               // Back\tAlt+Left
    {kForward, 21918, "Alt+Right", false},           // Forward\tAlt+Right
    {kCollapseTree, 21919, "Ctrl+K; Alt+C", false},  // &Collapse tree\tCtrl+K
    {kExpandTree, 21920, "Ctrl+L", false},           // &Expand Tree\tCtrl+L
    {kOrganize, 21921, "", false},                   // &Organize...
    {kOptions, 21922, "", false},                    // &Options...
    {kPasswordGenerator, 21923, "", false},          // &Password Generator...
    {kLearnPasswords, 21924, "F5", false},           // Learn Passwords\tF5
    {kEnableAutoFill, 21925, "Alt+F8", true},        // &Enable AutoFill\tAlt+F8
    {kResetAutoFill, 21926, "F8", false},            // &Reset AutoFill\tF8
    {kEnableAutoNew, 21927, "", true},               // Enable Auto &New
    {kContents, 21928, "", false},                   // &Contents
    {kWhatsNew, 21929, "", false},                   // What's &New?
    {kSupportForum, 21930, "", false},               // Go to &Support Forum
    {kCheckUpdate, 21931, "", false},                // Check for &Update
    {kAbout, 21932, "", false},                      // &About...
    {kRename, 21933, "", false},                     // Rename\tF2
    {kEditSearch, 21934, "", false},                 // Edit search options...
};

}  // namespace

std::span<const Command> AllCommands() {
  return kCommands;
}

QString CommandText(const Command& command) {
  return LoadQString(command.textId);
}

QString CommandText(int id) {
  const Command* c = FindCommand(id);
  return c ? CommandText(*c) : QString();
}

const Command* FindCommand(int id) {
  for (const Command& c : kCommands) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

}  // namespace quillock::cmd
