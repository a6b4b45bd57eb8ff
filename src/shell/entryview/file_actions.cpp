/*
 * Opens and extracts stored file records for the desktop interface. OpenStoredFile passes a
 * record, a desktop opener and the single program-wide copy list to OpenTemporarily, and starts a
 * cleanup timer after a successful open. ExtractStoredFile asks for a target path, starting in a
 * remembered folder, and writes the record there. Both report their failures in message boxes
 * chosen by string id.
 */
#include "shell/entryview/file_actions.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include "framework/settings.h"
#include "model/records/file_record.h"
#include "shell/app/settings.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/common/write_target.h"

namespace quillock {

namespace {

// String ids handed to MessageBox for the two failure messages.
constexpr uint32_t kIdCannotStart = 20087;   // "Cannot start application!"
constexpr uint32_t kIdCannotCreate = 20186;  // "Cannot create file."
constexpr char16_t kDirectorySection[] = u"Directory";
constexpr char16_t kEmbeddedFileKey[] = u"EmbeddedFile";
// A copy opened through the desktop cannot be followed to its application;
// the regular cleanup leaves it alone for this long.
constexpr FileTime kKeepOpenedCopy = 10ULL * 60 * kFileTimeTicksPerSecond;

// Confirm asks a Yes/No question with Yes as the default. Open leaves the process out-parameter
// unset and returns whether the desktop accepted the URL.
class DesktopOpener : public IFileOpener {
 public:
  explicit DesktopOpener(QWidget* parent) : m_parent(parent) {}
  bool Confirm(std::u16string_view question) override {
    return MessageBox(m_parent, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                      QMessageBox::Yes) == QMessageBox::Yes;
  }
  bool Open(const std::filesystem::path& file, std::unique_ptr<IExternalProcess>*) override {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
  }

 private:
  QWidget* m_parent;
};

// Runs the regular cleanup once a second while copies exist.
void EnsureCleanupTimer() {
  // A function-local static, created once and owned by the application object. Later calls only
  // restart it if it has stopped. Without an application instance no timer is made.
  static QTimer* timer = nullptr;
  if (timer || !QCoreApplication::instance()) {
    if (timer && !timer->isActive()) timer->start();
    return;
  }
  timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(1000);
  QObject::connect(timer, &QTimer::timeout, [] {
    // Stops once CleanTemporaryFiles(false) returns true; the next successful open restarts it
    // through EnsureCleanupTimer.
    if (OpenedFileCopies().CleanTemporaryFiles(false)) timer->stop();
  });
  // At quit, CleanTemporaryFiles is called with true instead of false.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                   [] { OpenedFileCopies().CleanTemporaryFiles(true); });
  timer->start();
}

}  // namespace

CTemporaryFileList& OpenedFileCopies() {
  // A function-local static, created on the first call and shared by every caller.
  static CTemporaryFileList list;
  return list;
}

bool OpenStoredFile(QWidget* parent, const CFileRecord& file) {
  DesktopOpener opener(parent);
  // Copies are added to the shared list and kept for kKeepOpenedCopy, because the opener cannot
  // follow the application it started.
  const OpenResult result =
      OpenTemporarily(file, OpenedFileCopies(), opener, OpenMode::kAddToList, kKeepOpenedCopy);
  switch (result) {
    case OpenResult::kOpened:
      EnsureCleanupTimer();
      return true;
    case OpenResult::kCancelled:
      return false;
    case OpenResult::kWriteFailed:
      MessageBox(parent, kIdCannotCreate, QMessageBox::Ok, QMessageBox::Warning);
      return false;
    case OpenResult::kOpenFailed:
      MessageBox(parent, kIdCannotStart, QMessageBox::Ok, QMessageBox::Warning);
      return false;
  }
  // Reached only for a result value that none of the cases names.
  return false;
}

bool ExtractStoredFile(QWidget* parent, const CFileRecord& file) {
  const QString folder =
      ToQString(settings::Store().GetString(kDirectorySection, kEmbeddedFileKey));
  const SecureString name = file.GetFileName();
  // Suggests the record's file name inside the folder last used for extraction.
  const QString suggested = QFileInfo(folder, ToQString(name.view())).filePath();
  const QString target = QFileDialog::getSaveFileName(parent, QString(), suggested);
  // An empty target means the dialog was cancelled; AcceptWriteTarget can still refuse the path.
  if (target.isEmpty() || !AcceptWriteTarget(parent, target)) return false;
  // The folder is saved before the write, so it is remembered even when extraction fails.
  settings::Store().WriteString(kDirectorySection, kEmbeddedFileKey,
                                FromQString(QFileInfo(target).absolutePath()));
  if (!file.Extract(std::filesystem::path(target.toStdString()), false)) {
    MessageBox(parent, kIdCannotCreate, QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  return true;
}

}  // namespace quillock
