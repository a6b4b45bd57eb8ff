/*
 * Maps main-window command numbers to theme icon names through one fixed table and turns a match
 * into an icon with ThemeIcon. CommandIcon scans the table for the row with the command number.
 * The empty-entry command is the one special case: it shows the first built-in entry symbol
 * instead of a theme icon. ApplyCommandIcon wraps that lookup so that actions without a picture
 * are left as they are.
 */
#include "shell/common/command_icons.h"

#include <QAction>
#include <string_view>

#include "shell/common/images.h"
#include "shell/common/theme_icons.h"
#include "shell/mainwindow/commands.h"

namespace quillock {
namespace {

// One table row: a command number and the theme icon name that shows it. Several commands may
// share a name, as document-open, edit-delete and help-hint do.
struct CommandPicture {
  int id;
  std::string_view icon;
};

// clang-format off
constexpr CommandPicture kPictures[] = {
    // File
    {cmd::kNew, "document-new"},
    {cmd::kOpen, "document-open"},
    {cmd::kSave, "document-save"},
    {cmd::kSaveAs, "document-save-as"},
    {cmd::kMobileCopy, "drive-removable-media"},
    {cmd::kPageSetup, "document-print-preview"},
    {cmd::kPrintSetup, "printer"},
    {cmd::kPrint, "document-print"},
    {cmd::kProperties, "document-properties"},
    {cmd::kMasterPassword, "document-encrypt"},
    {cmd::kSynchronize, "folder-sync"},
    {cmd::kExport, "document-export"},
    {cmd::kImport, "document-import"},
    {cmd::kMerge, "edit-paste"},
    {cmd::kExit, "application-exit"},
    // Edit
    {cmd::kFolder, "folder-new"},
    {cmd::kEditEntry, "document-edit"},
    {cmd::kDelete, "edit-delete"},
    {cmd::kDefineTemplate, "document-new-from-template"},
    {cmd::kEmbedFile, "mail-attachment"},
    {cmd::kOpenEmbedded, "document-open"},
    {cmd::kExtractFile, "archive-extract"},
    {cmd::kDeleteEmbedded, "edit-delete"},
    {cmd::kFind, "edit-find"},
    {cmd::kFindNext, "go-down-search"},
    {cmd::kFindPrevious, "go-up-search"},
    {cmd::kMoveUp, "go-up"},
    {cmd::kMoveDown, "go-down"},
    {cmd::kSort, "view-sort-ascending"},
    {cmd::kRename, "edit-rename"},
    {cmd::kEditSearch, "system-search"},
    // View
    {cmd::kAlwaysOnTop, "go-top"},
    {cmd::kLock, "object-locked"},
    {cmd::kUnlock, "object-unlocked"},
    {cmd::kCompactMode, "view-restore"},
    {cmd::kTipOfTheDay, "help-hint"},
    {cmd::kBack, "go-previous"},
    {cmd::kForward, "go-next"},
    {cmd::kCollapseTree, "arrow-up-double"},
    {cmd::kExpandTree, "arrow-down-double"},
    // Quick access
    {cmd::kOrganize, "bookmarks-organize"},
    // Extras
    {cmd::kOptions, "configure"},
    {cmd::kPasswordGenerator, "roll"},
    {cmd::kLearnPasswords, "applications-education"},
    {cmd::kEnableAutoFill, "tools-wizard"},
    {cmd::kResetAutoFill, "edit-undo"},
    {cmd::kEnableAutoNew, "list-add"},
    // Help
    {cmd::kContents, "help-contents"},
    {cmd::kWhatsNew, "help-hint"},
    {cmd::kSupportForum, "help-feedback"},
    {cmd::kCheckUpdate, "system-software-update"},
    {cmd::kAbout, "help-about"},
    // Tray
    {cmd::kOpenApplication, "wallet-open"},
};
// clang-format on

}  // namespace

QIcon CommandIcon(int id) {
  // A new empty entry shows what an entry looks like: the first symbol.
  if (id == cmd::kEmptyEntry) return BuiltInImage(image::kFirstSymbol);
  // Linear search: the first row with the number wins, so a repeated number further down would
  // never be used.
  for (const CommandPicture& p : kPictures) {
    if (p.id == id) return ThemeIcon(p.icon);
  }
  // No row gives a null icon, which ApplyCommandIcon tests for.
  return {};
}

void ApplyCommandIcon(QAction* action, int id) {
  const QIcon icon = CommandIcon(id);
  // A null icon is skipped, so the action keeps any icon it already had.
  if (!icon.isNull()) action->setIcon(icon);
}

}  // namespace quillock
