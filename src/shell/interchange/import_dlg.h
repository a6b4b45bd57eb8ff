#pragma once
// CNewImportDlg: "Import Data" (dialog 292): the file to import, its format
// with a description, and the target folder (the root, or the folder chosen
// in the tree). The file dialog comes first; OK runs the importer of the
// chosen format, which decides whether the dialog closes.
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QCompleter;
class QFileSystemModel;

namespace quillock {

class CNewImportDlg : public QDialog {
  Q_OBJECT
 public:
  // folderName: the name of the chosen folder; empty when it is the root.
  CNewImportDlg(const QString& folderName, const QString& lastFile, QWidget* parent = nullptr);

  // Runs the import; true when it succeeded (the dialog then closes).
  using Importer = std::function<bool(int format, const QString& path, bool intoFolder)>;
  void SetImporter(Importer importer) { m_importer = std::move(importer); }

  // The file dialog first; cancelled when the file field stays empty, else the
  // dialog runs. The dialog's result.
  int Run();

  int Format() const;
  QString File() const;
  bool IntoFolder() const;

  // Browse ("..."): the open-file dialog; the format of an existing file is recognised.
  void Browse();
  // Sets the file field (and recognises the format of an existing file).
  void SetFile(const QString& path);

  QLineEdit* FileEdit() const { return m_file; }
  QComboBox* FormatCombo() const { return m_format; }
  QLabel* Description() const { return m_description; }
  QRadioButton* RootButton() const { return m_root; }
  QRadioButton* FolderButton() const { return m_folder; }

  // OK: checks the input and closes only when it is complete.
  void accept() override;

 private:
  void OnFormatChanged(int index);

  QLineEdit* m_file;
  QComboBox* m_format;
  QLabel* m_description;
  QRadioButton* m_root;
  QRadioButton* m_folder;
  QCompleter* m_completer;
  QFileSystemModel* m_files;
  Importer m_importer;
};

}  // namespace quillock
