/*
 * Runs the secret-file target check, turning a thrown refusal into a warning box and false.
 */
#include "shell/common/write_target.h"

#include "framework/paths.h"
#include "framework/secret_file.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"

namespace quillock {

bool AcceptWriteTarget(QWidget* parent, const QString& path) {
  return RunShowingErrors(parent, [&] { CheckSecretFileTarget(ToFsPath(FromQString(path))); });
}

}  // namespace quillock
