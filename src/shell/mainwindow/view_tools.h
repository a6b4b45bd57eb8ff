#pragma once
// CViewTools: the password tools of the Extras menu: the password generator
// (its password goes to the clipboard) and Learn Passwords (F5).
#include "shell/mainwindow/view_part.h"

namespace quillock {

class CViewTools : public CViewPart {
 public:
  explicit CViewTools(CMainView& view) : CViewPart(view) {}

  bool Handles(int id) const override;
  bool CanExecute(int id) const override;
  void Execute(int id) override;
};

}  // namespace quillock
