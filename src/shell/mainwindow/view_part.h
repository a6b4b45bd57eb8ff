#pragma once
// CViewPart: a collaborator of the main view that owns one concern with its
// state and its commands: find, the embedded files; the lock and the AutoFill
// monitor join the same way. The view keeps the tree, the right pane and the
// routing of commands: it asks each part whether a command is its own and
// hands it over. A part reaches the view through its public operations
// (document, selection, right pane) and listens to the document itself
// where it has to follow changes (see model/main_doc_listener.h).
//
// To add a part: derive from CViewPart, list its commands in Handles, give
// the view a member of it and add it to the view's list of parts.
namespace quillock {

class CMainView;

class CViewPart {
 public:
  explicit CViewPart(CMainView& view) : m_view(view) {}
  virtual ~CViewPart() = default;
  CViewPart(const CViewPart&) = delete;
  CViewPart& operator=(const CViewPart&) = delete;

  // Whether the command is this part's (and exists in this version).
  virtual bool Handles(int id) const = 0;
  // Whether the command can run now; the view has checked that a document
  // is open.
  virtual bool CanExecute(int id) const = 0;
  virtual bool IsChecked(int /*id*/) const { return false; }
  // Runs a command of this part.
  virtual void Execute(int id) = 0;

 protected:
  CMainView& m_view;
};

}  // namespace quillock
