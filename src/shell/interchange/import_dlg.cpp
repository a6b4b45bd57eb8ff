/*
 * Builds the import dialog from a path field with a file-system completer, a format list with its
 * description, and a choice between the root and the chosen folder. The format combo is filled in
 * ImportFormats order, so its index serves directly as the format number: SetFile selects a
 * detected format by that value and Format returns the index. Run shows the open-file dialog
 * before the dialog itself. accept hands the file to the importer set by the caller, and the
 * importer's result decides whether the dialog closes.
 */
#include "shell/interchange/import_dlg.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/paths.h"
#include "interchange/import_formats.h"
#include "interchange/interchange_ids.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/interchange/file_prompts.h"

namespace quillock {
namespace {

constexpr uint32_t kIdTitle = 21234;        // "Import Data"
constexpr uint32_t kIdFileLabel = 21235;    // "File to import:"
constexpr uint32_t kIdFormatLabel = 21236;  // "Format of the file:"
constexpr uint32_t kIdTargetLabel = 21237;  // "Target folder in current password file:"
constexpr uint32_t kIdRoot = 21238;         // "Root"

// Example: a primary extension csv with an empty secondary one gives the single pattern "*.csv";
// two empty extensions give an empty list.
QStringList Patterns(const CImportFormatInfo& info) {
  QStringList patterns;
  for (std::u16string_view ext : {info.primaryExtension, info.secondaryExtension}) {
    if (!ext.empty()) patterns << QStringLiteral("*.") + ToQString(ext);
  }
  return patterns;
}

}  // namespace

CNewImportDlg::CNewImportDlg(const QString& folderName, const QString& lastFile, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("Dlg292"));
  setWindowTitle(LoadQString(kIdTitle));
  m_file = new QLineEdit(lastFile);
  m_files = new QFileSystemModel(this);
  m_files->setRootPath(QString());
  // Files not matching the current format's patterns are hidden from completion rather than shown
  // disabled.
  m_files->setNameFilterDisables(false);
  m_completer = new QCompleter(m_files, this);
  m_file->setCompleter(m_completer);
  auto* browse = new QPushButton(QStringLiteral("..."));
  browse->setObjectName(QStringLiteral("browse"));
  browse->setAutoDefault(false);
  browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
  m_format = new QComboBox;
  for (const CImportFormatInfo& info : ImportFormats()) m_format->addItem(LoadQString(info.nameId));
  m_description = new QLabel;
  m_description->setWordWrap(true);
  m_description->setTextFormat(Qt::PlainText);
  m_description->setMinimumHeight(60);
  m_description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  m_description->setFrameShape(QFrame::StyledPanel);
  m_description->setMargin(6);
  m_root = new QRadioButton(LoadQString(kIdRoot));
  // With no folder name, the folder button is labelled with the root's name and then disabled, so
  // the root stays the only choice.
  m_folder =
      new QRadioButton(LoadQString(xids::kFolderN)
                           .arg(folderName.isEmpty() ? LoadQString(xids::kRootName) : folderName));
  if (folderName.isEmpty()) {
    m_root->setChecked(true);
    m_folder->setEnabled(false);
  } else {
    m_folder->setChecked(true);
  }

  auto* fileLabel = new QLabel(LoadQString(kIdFileLabel));
  fileLabel->setBuddy(m_file);
  auto* formatLabel = new QLabel(LoadQString(kIdFormatLabel));
  formatLabel->setBuddy(m_format);
  auto* target = new QGroupBox(LoadQString(kIdTargetLabel));
  auto* targetLayout = new QVBoxLayout(target);
  targetLayout->addWidget(m_root);
  targetLayout->addWidget(m_folder);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(m_file, 1);
  fileRow->addWidget(browse);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fileLabel);
  layout->addLayout(fileRow);
  layout->addWidget(formatLabel);
  layout->addWidget(m_format);
  layout->addWidget(m_description);
  layout->addWidget(target);
  layout->addStretch(1);
  layout->addWidget(buttons);
  resize(440, sizeHint().height());

  connect(browse, &QPushButton::clicked, this, &CNewImportDlg::Browse);
  connect(m_format, &QComboBox::currentIndexChanged, this, &CNewImportDlg::OnFormatChanged);
  connect(buttons, &QDialogButtonBox::accepted, this, &CNewImportDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CNewImportDlg::reject);
  // The first addItem already moved the combo to index 0 before the signal was connected, so
  // setCurrentIndex(0) emits nothing; the explicit call fills the description and the filters for
  // the first format.
  m_format->setCurrentIndex(0);
  OnFormatChanged(0);
}

int CNewImportDlg::Format() const {
  return m_format->currentIndex();
}

QString CNewImportDlg::File() const {
  return m_file->text().trimmed();
}

bool CNewImportDlg::IntoFolder() const {
  return m_folder->isChecked();
}

void CNewImportDlg::OnFormatChanged(int index) {
  // An index with no format info leaves the description and the filters unchanged.
  const CImportFormatInfo* info = FindImportFormat(index);
  if (!info) return;
  m_description->setText(LoadQString(info->descriptionId));
  m_files->setNameFilters(Patterns(*info));
}

void CNewImportDlg::SetFile(const QString& path) {
  m_file->setText(path);
  QFileInfo file(path);
  // Detection runs only for an existing regular file, and a result of kImportNone keeps the format
  // the user picked.
  if (!file.exists() || !file.isFile()) return;
  ImportFormat format = DetectImportFormat(ToFsPath(FromQString(file.absoluteFilePath())));
  if (format != kImportNone) m_format->setCurrentIndex(format);
}

void CNewImportDlg::Browse() {
  // "Import Files" over every format's extensions, then "All Files".
  const QString filter = LoadQString(xids::kImportFiles) + QLatin1Char('|') +
                         ToQString(ImportFilePattern()) + QLatin1Char('|') +
                         LoadQString(xids::kAllFiles) + QStringLiteral("|*.*||");
  const QString path = ChooseFileToOpen(this, filter, File());
  if (!path.isEmpty()) SetFile(path);
}

// Browse leaves the field as it was on cancel, so with a remembered last file the dialog still
// opens; only a field that is empty after browsing rejects without showing it.
int CNewImportDlg::Run() {
  Browse();
  if (File().isEmpty()) return QDialog::Rejected;
  return exec();
}

void CNewImportDlg::accept() {
  QFileInfo file(File());
  // An empty path, a directory or a nonexistent file keeps the dialog open with a warning.
  if (File().isEmpty() || !file.exists() || !file.isFile()) {
    MessageBox(this, xids::kEnterImportFile, QMessageBox::Ok, QMessageBox::Warning);
    m_file->setFocus();
    return;
  }
  // A failing or cancelled import keeps the dialog open so the input can be changed; without an
  // importer the dialog closes after the file check.
  if (m_importer && !m_importer(Format(), file.absoluteFilePath(), IntoFolder())) return;
  QDialog::accept();
}

}  // namespace quillock
