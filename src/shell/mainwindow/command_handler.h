#pragma once
// ICommandHandler: an owner of menu commands (commands.h). The main frame
// asks one list of handlers for every command it shows or runs: the
// application's own (files, master password, help), synchronisation, the
// small dialogs, import and export, and the parts of the main view
// (view_part.h). The frame enables a command's items by CanExecute, checks
// them by IsChecked and runs the command only when CanExecute says yes; the
// lock may hold a command back before any handler is asked. A command of
// the table that no handler claims stays enabled and tells the user it is
// not built yet.
//
// To add commands: give a class this interface, answer for them in Handles
// (no two handlers claim the same command) and put it on the list, in
// CMainFrame::CommandHandlers or, for a part of the main view, in the view's
// list of parts.
namespace quillock {

class ICommandHandler {
 public:
  virtual ~ICommandHandler() = default;

  // Whether the command is this handler's (and built in this version).
  virtual bool Handles(int id) const = 0;
  // Whether the command can run now; checks everything the command needs
  // (an open document, a selection, ...).
  virtual bool CanExecute(int id) const = 0;
  // For checkable commands: whether the menu item shows checked.
  virtual bool IsChecked(int /*id*/) const { return false; }
  // Runs the command; called only after CanExecute said yes.
  virtual void Execute(int id) = 0;
};

}  // namespace quillock
