#pragma once
// Connects the password tools' dialogs to the places that open them: the
// protected fields' keyboard button, the generator of single-line texts, the
// TAN list actions and the entry editor's learn button. The application
// calls this once at start-up.
namespace quillock {

void InstallToolDialogs();

}  // namespace quillock
