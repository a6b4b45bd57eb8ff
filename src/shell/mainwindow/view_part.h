#pragma once
// CViewPart: a collaborator of the main view that owns one concern with its
// state and its commands: tree editing, navigation, compact mode, find, the
// embedded files, printing, the tools, the tips, quick access, the lock and
// the AutoFill monitor. The view keeps the tree, the right pane and the
// document's announcements; its parts are command handlers
// (command_handler.h) that the frame asks along with the application's. A
// part reaches the view through its public operations (document,
// selection, right pane) and listens to the document itself where it has
// to follow changes (see model/main_doc_listener.h).
//
// To add a part: derive from CViewPart, list its commands in Handles (and
// let CanExecute ask HasDocument where they need an open file), give the
// view a member of it and add it to the view's list of parts.
#include "shell/mainwindow/command_handler.h"

namespace quillock {

class CMainView;

class CViewPart : public ICommandHandler {
 public:
  explicit CViewPart(CMainView& view) : m_view(view) {}
  ~CViewPart() override = default;
  CViewPart(const CViewPart&) = delete;
  CViewPart& operator=(const CViewPart&) = delete;

 protected:
  // Whether the view shows a document (most commands need one).
  bool HasDocument() const;

  CMainView& m_view;
};

}  // namespace quillock
