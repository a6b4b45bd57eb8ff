#pragma once
// Services the whole program shares and the application installs once at
// start: the renderer of FormAlert's dialogs, the keeper of dialog positions,
// the help pages behind every Help button and the F1 key.
namespace quillock {

void InstallShellServices();

}  // namespace quillock
