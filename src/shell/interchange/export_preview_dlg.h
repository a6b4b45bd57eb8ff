#pragma once
// CExportPreviewDlg: "Export Preview" (dialog 274): the export as it would be
// written, from memory (no temporary file holds the decrypted data): text in
// a read-only text box, HTML rendered, tab-separated output as a list (cells
// longer than 40 characters cut, "..." appended).
#include <QDialog>

#include "interchange/export_request.h"

class QTableWidget;
class QTextBrowser;

namespace quillock {

class CExportPreviewDlg : public QDialog {
  Q_OBJECT
 public:
  CExportPreviewDlg(int format, ExportEncoding encoding, const SecureBytes& contents,
                    QWidget* parent = nullptr);
  ~CExportPreviewDlg() override;

  QTextBrowser* TextView() const { return m_text; }
  QTableWidget* Table() const { return m_table; }

 private:
  QTextBrowser* m_text = nullptr;
  QTableWidget* m_table = nullptr;
};

// The text of export contents in their encoding.
QString DecodeExport(int format, ExportEncoding encoding, const SecureBytes& contents);

}  // namespace quillock
