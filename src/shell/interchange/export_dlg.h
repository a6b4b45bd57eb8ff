#pragma once
// CNewExportDlg: "Export Data" (dialog 269): what to export (all data, the
// entries of the chosen folder or the chosen entry, the folder with its
// subfolders), the format with its panel (the encoding and column layout for
// tab-separated output, a warning for every unencrypted format), the target
// file and a preview. OK writes the file. The request is kept in the section
// "Export" of the settings.
#include <QDialog>

#include "interchange/export_request.h"

class QComboBox;
class QCompleter;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace quillock {

// The request as the settings hold it (section "Export").
CExportRequest LoadExportRequest();
void StoreExportRequest(const CExportRequest& request);

class CNewExportDlg : public QDialog {
  Q_OBJECT
 public:
  // chosen: the folder or entry selected in the tree (null: none).
  CNewExportDlg(const CMainDoc& doc, const CEntry* chosen, QWidget* parent = nullptr);

  // The request as the controls say.
  CExportRequest Request() const;
  // The preview of the current request (formats other than the password file).
  void ShowPreview();
  void Browse();

  QRadioButton* ScopeButton(int scope) const { return m_scope[scope]; }
  QComboBox* FormatCombo() const { return m_format; }
  QComboBox* EncodingCombo() const { return m_encoding; }
  QComboBox* ColumnsCombo() const { return m_columns; }
  QLineEdit* TargetEdit() const { return m_target; }
  QPushButton* PreviewButton() const { return m_preview; }
  QStackedWidget* Panels() const { return m_panels; }

  // OK: checks the input and closes only when it is complete.
  void accept() override;

 private:
  void OnFormatChanged(int index);
  QString FormatFilter() const;

  const CMainDoc& m_doc;
  const CEntry* m_chosen;
  QRadioButton* m_scope[3];
  QComboBox* m_format;
  QStackedWidget* m_panels;
  QComboBox* m_encoding;
  QComboBox* m_columns;
  QLineEdit* m_target;
  QPushButton* m_preview;
  QFileSystemModel* m_files;
};

}  // namespace quillock
