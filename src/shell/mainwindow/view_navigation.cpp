/*
 * Runs the main view's Back, Forward, Collapse Tree and Expand Tree commands. Back and Forward
 * take a record from the view's navigation history, select its entry or special node with the
 * history's navigating flag set around the selection, and then announce the view's new state.
 * Collapse and Expand each work in two steps, and the second step also writes the folders' stored
 * open state into the entries. Collapsing can hide the selection, so it is then moved to the
 * outermost closed folder above it.
 */
#include "shell/mainwindow/view_navigation.h"

#include "model/entry.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/entry_tree.h"
#include "shell/mainwindow/main_view.h"

namespace quillock {

bool CViewNavigation::Handles(int id) const {
  return id == cmd::kBack || id == cmd::kForward || id == cmd::kCollapseTree ||
         id == cmd::kExpandTree;
}

bool CViewNavigation::CanExecute(int id) const {
  // Without a document every command is off; Back and Forward are also off when the history has no
  // record in that direction.
  if (!HasDocument()) return false;
  if (id == cmd::kBack) return m_view.History().CanGoBack();
  if (id == cmd::kForward) return m_view.History().CanGoForward();
  return true;
}

void CViewNavigation::Execute(int id) {
  switch (id) {
    case cmd::kBack:
      GoBack();
      break;
    case cmd::kForward:
      GoForward();
      break;
    case cmd::kCollapseTree:
      CollapseTree();
      break;
    case cmd::kExpandTree:
      ExpandTree();
      break;
    default:
      break;
  }
}

void CViewNavigation::ShowRecord(const CNavigationHistory::Record& record) {
  CNavigationHistory& history = m_view.History();
  // The flag is set only for the selection call and is cleared right after it.
  history.SetNavigating(true);
  if (record.kind == CNavigationHistory::kEntry)
    m_view.SelectEntryById(record.value);
  else
    m_view.SelectSpecial(record.value);
  history.SetNavigating(false);
}

bool CViewNavigation::GoBack() {
  auto record = m_view.History().Back();
  if (!record) return false;
  ShowRecord(*record);
  // The state is announced only when a record was actually shown.
  emit m_view.stateChanged();
  return true;
}

bool CViewNavigation::GoForward() {
  auto record = m_view.History().Forward();
  if (!record) return false;
  ShowRecord(*record);
  emit m_view.stateChanged();
  return true;
}

void CViewNavigation::CollapseTree() {
  CEntryTree* tree = m_view.Tree();
  CEntryTreeModel* model = m_view.TreeModel();
  CEntry* root = model->Root();
  if (!root) return;
  CEntry* before = m_view.SelectedEntry();
  bool anyChildOpen = false;
  // First pass: is any direct child of the root that has children of its own expanded?
  for (CEntry* c = root->GetFirstChild(); c; c = c->GetNextSibling()) {
    if (c->GetFirstChild() && tree->isExpanded(model->IndexOf(c))) anyChildOpen = true;
  }
  if (anyChildOpen) {
    for (CEntry* c = root->GetFirstChild(); c; c = c->GetNextSibling()) {
      if (c->GetFirstChild()) tree->collapse(model->IndexOf(c));
    }
  } else {
    // Second press, when nothing under the root was open: each folder in the whole tree has its
    // stored flag cleared before the widget collapses everything.
    for (CEntry* e = root; e; e = e->GetNextInTree()) {
      if (e->IsFolder()) e->SetExpanded(false);
    }
    tree->collapseAll();
  }
  // A selection inside a closed folder moves to the nearest visible folder.
  if (before) {
    CEntry* visible = before;
    // Every closed ancestor replaces the candidate, so the outermost closed one wins. Example:
    // root (open) > A (closed) > B (open) > x gives visible = A.
    for (CEntry* p = before->GetParent(); p; p = p->GetParent()) {
      if (!tree->isExpanded(model->IndexOf(p))) visible = p;
    }
    if (visible != before) m_view.SelectEntryById(visible->GetId());
  }
}

void CViewNavigation::ExpandTree() {
  CEntryTree* tree = m_view.Tree();
  CEntryTreeModel* model = m_view.TreeModel();
  CEntry* root = model->Root();
  if (!root) return;
  const QModelIndex rootIndex = model->IndexOf(root);
  // First press only opens the root and leaves the stored flags as they are.
  if (!tree->isExpanded(rootIndex)) {
    tree->expand(rootIndex);
    return;
  }
  // Only folders that have children get the stored open flag.
  for (CEntry* e = root; e; e = e->GetNextInTree()) {
    if (e->IsFolder() && e->GetFirstChild()) e->SetExpanded(true);
  }
  tree->expandAll();
}

}  // namespace quillock
