#pragma once
// What the AutoFill controller asks of the main view: the main window, the
// entry to show, the refresh after a fill, the option "AutoFill".
#include "shell/autofill/autofill_controller.h"

namespace quillock {

class CAppOptions;
class CMainView;

CAutoFillViewHooks MakeAutoFillViewHooks(CMainView& view, const CAppOptions& options);

}  // namespace quillock
