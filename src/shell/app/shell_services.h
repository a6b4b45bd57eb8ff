#pragma once
// Services the whole program shares and the application installs once at
// start: the renderer of FormAlert's dialogs.
namespace quillock {

void InstallShellServices();

}  // namespace quillock
