#pragma once
// CViewAutoFill: AutoFill as a part of the main view. It owns the monitor at
// work (CAutoFillController, with its dialogs) and puts the AutoFill page and
// wizard into the entry editor, and it has the AutoFill commands of the
// Tools menu: "&Enable AutoFill", "&Reset AutoFill" and "Enable Auto &New".
#include <memory>

#include "shell/mainwindow/view_part.h"

namespace quillock {

namespace platform {
class Desktop;
class Keyboard;
}  // namespace platform

class CAppOptions;
class CAutoFillController;
class CAutoFillEditorHooks;
class CMainDoc;
class CTemporaryFileList;

class CViewAutoFill : public CViewPart {
 public:
  CViewAutoFill(CMainView& view, CAppOptions& options, platform::Desktop& desktop,
                platform::Keyboard& keyboard, CTemporaryFileList* temporaryFiles);
  ~CViewAutoFill() override;

  bool Handles(int id) const override;
  bool CanExecute(int id) const override;
  bool IsChecked(int id) const override;
  void Execute(int id) override;

  void SetDocument(CMainDoc* doc);
  CAutoFillController& Controller() const { return *m_controller; }

 private:
  CAppOptions& m_options;
  std::unique_ptr<CAutoFillController> m_controller;
  std::unique_ptr<CAutoFillEditorHooks> m_editorHooks;
};

}  // namespace quillock
