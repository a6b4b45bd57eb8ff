/*
 * Dispatches the two Extras tools, both enabled only while a document is open. The generator gets
 * only the window as its parent; Learn Passwords also works on the view's document.
 */
#include "shell/mainwindow/view_tools.h"

#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_view.h"
#include "shell/tools/generator_dlg.h"
#include "shell/tools/learn_dialogs.h"

namespace quillock {

bool CViewTools::Handles(int id) const {
  return id == cmd::kPasswordGenerator || id == cmd::kLearnPasswords;
}

bool CViewTools::CanExecute(int) const {
  return HasDocument();
}

void CViewTools::Execute(int id) {
  if (id == cmd::kPasswordGenerator) {
    RunGeneratorFromMenu(m_view.window());
  } else if (id == cmd::kLearnPasswords && m_view.Document()) {
    RunLearnMode(*m_view.Document(), m_view.window());
  }
}

}  // namespace quillock
