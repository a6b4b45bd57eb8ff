#pragma once
// CUpdateDlg: "Check for Update" (dialog 266): downloads the version
// information in the background and shows the releases newer than this
// program with their notes in the user's language.
#include <QDialog>
#include <memory>

#include "interchange/update_check.h"

class QPlainTextEdit;
class QPushButton;

namespace quillock {

class CUpdateDlg : public QDialog {
  Q_OBJECT
 public:
  CUpdateDlg(CUpdateSettings settings, uint32_t uiLanguage, QWidget* parent = nullptr);
  ~CUpdateDlg() override;

  // The version this program compares against (tests set another).
  void SetOwnVersion(std::string version) { m_ownVersion = std::move(version); }
  // Starts the download (done when the dialog is shown).
  void Start();
  bool Finished() const { return m_finished; }

  QPlainTextEdit* TextField() const { return m_text; }
  QPushButton* UpdatePageButton() const { return m_updatePage; }
  QPushButton* CloseButton() const { return m_close; }

 signals:
  void finished();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Receive(const std::shared_ptr<CDownloadItem>& item);

  CUpdateSettings m_settings;
  uint32_t m_language;
  std::string m_ownVersion;
  std::unique_ptr<CDownloadHelper> m_downloader;
  bool m_started = false;
  bool m_finished = false;
  QPlainTextEdit* m_text;
  QPushButton* m_updatePage;
  QPushButton* m_close;
};

}  // namespace quillock
