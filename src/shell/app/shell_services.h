#pragma once
// Services the whole program shares and the application installs once at
// start: the renderer of FormAlert's dialogs and the keeper of dialog
// positions.
namespace quillock {

void InstallShellServices();

}  // namespace quillock
