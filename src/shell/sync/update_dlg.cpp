/*
 * Shows a wait text, then on first show starts a background download of the version information.
 * The worker hands the result back through a queued call, and Receive replaces the text with the
 * answer and shows the update-page button. The destructor stops the worker first, so no result
 * reaches a dialog that is being destroyed.
 */
#include "shell/sync/update_dlg.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "interchange/mobile_copy.h"
#include "shell/common/qt_text.h"
#include "shell/sync/sync_texts.h"

namespace quillock {

CUpdateDlg::CUpdateDlg(CUpdateSettings settings, uint32_t uiLanguage, QWidget* parent)
    : QDialog(parent),
      m_settings(std::move(settings)),
      m_language(uiLanguage),
      m_ownVersion(OwnProgramVersion()) {
  setObjectName(QStringLiteral("Dlg266"));
  setWindowTitle(LoadQString(sync_texts::kUpdateTitle));
  m_text = new QPlainTextEdit(LoadQString(update_ids::kPleaseWait));
  m_text->setReadOnly(true);
  m_text->setObjectName(QStringLiteral("Control1005"));
  m_updatePage = new QPushButton(LoadQString(sync_texts::kGoToUpdatePage));
  m_updatePage->setObjectName(QStringLiteral("Control1250"));
  m_close = new QPushButton(LoadQString(sync_texts::kClose));
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(m_updatePage, QDialogButtonBox::ActionRole);
  buttons->addButton(m_close, QDialogButtonBox::RejectRole);
  // Shown once the answer is there.
  m_updatePage->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_text, 1);
  layout->addWidget(buttons);
  resize(440, 300);
  // Close holds the focus while the answer is awaited.
  m_close->setFocus();

  connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_updatePage, &QPushButton::clicked, this,
          [this] { QDesktopServices::openUrl(QUrl(QString::fromStdString(m_settings.page))); });
}

CUpdateDlg::~CUpdateDlg() {
  // Stops the worker before the dialog goes: nothing is posted to it afterwards.
  m_downloader.reset();
}

void CUpdateDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Start();
}

void CUpdateDlg::Start() {
  // showEvent fires every time the dialog is shown; this guard keeps later shows from starting a
  // second download.
  if (m_started) return;
  m_started = true;
  m_downloader = std::make_unique<CDownloadHelper>(
      CDownloadOptions{m_settings.timeoutSeconds, kMaxVersionInfoBytes});
  // The worker posts the finished request to this dialog's thread.
  m_downloader->SetReceiver([this](std::unique_ptr<CDownloadItem> item) {
    // The item is moved into a shared_ptr so that the lambda capturing it can be copied.
    std::shared_ptr<CDownloadItem> shared(std::move(item));
    // The queued call runs Receive on the dialog's thread. Because this is the context object, Qt
    // drops the call if the dialog has been destroyed.
    QMetaObject::invokeMethod(
        this, [this, shared] { Receive(shared); }, Qt::QueuedConnection);
  });
  m_downloader->AddDownload(u"version information", m_settings.address);
}

void CUpdateDlg::Receive(const std::shared_ptr<CDownloadItem>& item) {
  bool newer = false;
  // ReceiveVersionInfo builds the text and sets newer. The focus then goes to the update-page
  // button when a newer release exists, otherwise to Close.
  const std::u16string text = ReceiveVersionInfo(*item, m_ownVersion, m_language, &newer);
  m_text->setPlainText(ToQString(text));
  m_updatePage->show();
  if (newer) {
    m_updatePage->setFocus();
  } else {
    m_close->setFocus();
  }
  // Finished() and the finished signal let waiting code know that the answer has arrived.
  m_finished = true;
  emit finished();
}

}  // namespace quillock
