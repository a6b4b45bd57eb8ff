/*
 * Wraps the file dialogs and the master-password prompt so that each can be answered by a hook
 * instead of a window. Each hook lives in a function-local static, is set through its setter and
 * is checked first on every call; an empty function means the real dialog or desktop service runs.
 * Choose backs both file pickers and differs between them only in accept mode, file mode and
 * preselection.
 */
#include "shell/interchange/file_prompts.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/common/qt_text.h"

namespace quillock {
namespace {

constexpr uint32_t kIdPasswordOf = 21272;  // "Master password of %1:"

FileChooserHook& ChooserHook() {
  static FileChooserHook hook;
  return hook;
}

FilePasswordHook& PasswordHook() {
  static FilePasswordHook hook;
  return hook;
}

QString Choose(QWidget* parent, const QString& pipeFilter, const QString& current, bool save) {
  // A set hook gets only the save flag and the filter; the parent and the current path are not
  // passed on.
  if (ChooserHook()) return ChooserHook()(save, pipeFilter);
  // The dialog opens in the folder of the current path, or in the default folder when that path is
  // empty.
  QFileDialog dialog(parent, QString(),
                     current.isEmpty() ? QString() : QFileInfo(current).absolutePath(),
                     QtFileFilter(pipeFilter));
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The caller asks before an existing file is replaced.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  // Only saving preselects the current file name; opening just starts in its folder.
  if (save && !current.isEmpty()) dialog.selectFile(QFileInfo(current).fileName());
  // Cancelling, or accepting with nothing selected, yields an empty path, which callers read as
  // cancelled.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

std::function<bool(const QString&)>& OpenHook() {
  static std::function<bool(const QString&)> hook;
  return hook;
}

}  // namespace

bool OpenWithAssociatedProgram(const QString& path) {
  if (OpenHook()) return OpenHook()(path);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SetOpenFileHook(std::function<bool(const QString& path)> hook) {
  OpenHook() = std::move(hook);
}

QString ChooseFileToOpen(QWidget* parent, const QString& pipeFilter, const QString& current) {
  return Choose(parent, pipeFilter, current, false);
}

QString ChooseFileToSave(QWidget* parent, const QString& pipeFilter, const QString& current) {
  return Choose(parent, pipeFilter, current, true);
}

bool AskFilePassword(QWidget* parent, const QString& fileName, SecureString& password) {
  if (PasswordHook()) return PasswordHook()(fileName, password);
  QDialog dialog(parent);
  dialog.setWindowTitle(AppTitle());
  auto* label = new QLabel(LoadQString(kIdPasswordOf).arg(fileName));
  // Plain text keeps a file name from being read as rich-text markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  auto* edit = new QLineEdit;
  edit->setEchoMode(QLineEdit::Password);
  label->setBuddy(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(label);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  dialog.resize(360, dialog.sizeHint().height());
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (accepted) {
    const QString text = edit->text();
    // The password is copied as UTF-16 code units straight from the QString; on cancel the passed
    // string keeps its old content.
    password.assign(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                        static_cast<size_t>(text.size())));
  }
  // The field is cleared whether or not the dialog was accepted.
  edit->clear();
  return accepted;
}

void SetFileChooserHook(FileChooserHook hook) {
  ChooserHook() = std::move(hook);
}

void SetFilePasswordHook(FilePasswordHook hook) {
  PasswordHook() = std::move(hook);
}

}  // namespace quillock
