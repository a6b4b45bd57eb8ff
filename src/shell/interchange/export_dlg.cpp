/*
 * Loads the last export choices from the Export settings section, offers scope, format, target and
 * CSV options, and on OK checks the target, runs the export and stores the choices for next time.
 * The format combo's index drives the panel shown, the completer's file filter, the target's
 * extension and whether Preview is enabled. The scope options depend on what was chosen in the
 * main window: nothing, a folder or the root, or a single entry. Preview and the ANSI check both
 * call ExportContents on the dialog's current choices.
 */
#include "shell/interchange/export_dlg.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "framework/format.h"
#include "framework/paths.h"
#include "interchange/export_run.h"
#include "interchange/export_target.h"
#include "interchange/interchange_ids.h"
#include "shell/app/settings.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/interchange/export_preview_dlg.h"
#include "shell/interchange/file_prompts.h"

namespace quillock {
namespace {

constexpr uint32_t kIdTitle = 21257;            // "Export Data"
constexpr uint32_t kIdWhat = 21258;             // "What data do you want to export?"
constexpr uint32_t kIdScopeAll = 21259;         // "Write &all data"
constexpr uint32_t kIdScopeFolder = 21260;      // "Write &entries from folder '%1'"
constexpr uint32_t kIdScopeSubfolders = 21261;  // "Write folder '%1' and its &subfolders"
constexpr uint32_t kIdWhichFormat = 21262;      // "Which &format do you want to use?"
constexpr uint32_t kIdTarget = 21263;           // "&Target file:"
constexpr uint32_t kIdPreview = 21264;          // "Preview..."
constexpr uint32_t kIdAnsiLoss = 21273;         // "%1 characters cannot be written ..."

const QString kSection = QStringLiteral("Export");

QLabel* PanelText(uint32_t id) {
  auto* label = new QLabel(LoadQString(id));
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  return label;
}

}  // namespace

// Each stored value is forced into its range (scope 0 to 2, column mode 0 to 1, encoding 0 to 3),
// and a format FindExportFormat does not know becomes kExportKVault; a stored scope of 7 thus
// reads as 2.
CExportRequest LoadExportRequest() {
  CExportRequest request;
  request.scope = std::clamp(settings::GetInt(kSection, QStringLiteral("LastRange"), 0), 0, 2);
  request.format = settings::GetInt(kSection, QStringLiteral("LastType"), 0);
  if (!FindExportFormat(request.format)) request.format = kExportKVault;
  request.target = ToFsPath(FromQString(settings::GetString(kSection, QStringLiteral("LastFile"))));
  request.columnMode =
      std::clamp(settings::GetInt(kSection, QStringLiteral("LastCSVType"), 0), 0, 1);
  request.encoding = static_cast<ExportEncoding>(
      std::clamp(settings::GetInt(kSection, QStringLiteral("Encoding"), 0), 0, 3));
  return request;
}

// Writes the keys LoadExportRequest reads; accept calls it only after RunExport succeeds, so a
// failed export keeps the earlier choices.
void StoreExportRequest(const CExportRequest& request) {
  settings::SetInt(kSection, QStringLiteral("LastRange"), request.scope);
  settings::SetInt(kSection, QStringLiteral("LastType"), request.format);
  settings::SetString(kSection, QStringLiteral("LastFile"), ToQString(FromFsPath(request.target)));
  settings::SetInt(kSection, QStringLiteral("LastCSVType"), request.columnMode);
  settings::SetInt(kSection, QStringLiteral("Encoding"), static_cast<int>(request.encoding));
}

CNewExportDlg::CNewExportDlg(const CMainDoc& doc, const CEntry* chosen, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_chosen(chosen) {
  setObjectName(QStringLiteral("Dlg269"));
  setWindowTitle(LoadQString(kIdTitle));
  const CExportRequest stored = LoadExportRequest();

  auto* scopeBox = new QGroupBox(LoadQString(kIdWhat));
  auto* scopeLayout = new QVBoxLayout(scopeBox);
  // The buttons are indexed by scope value, so the stored scope picks a button directly and
  // Request reads it back by position.
  m_scope[kScopeAll] = new QRadioButton(LoadQString(kIdScopeAll));
  m_scope[kScopeFolder] = new QRadioButton;
  m_scope[kScopeSubfolders] = new QRadioButton;
  for (QRadioButton* button : m_scope) scopeLayout->addWidget(button);
  int scope = stored.scope;
  if (!chosen) {
    m_scope[kScopeFolder]->hide();
    m_scope[kScopeSubfolders]->hide();
    scope = kScopeAll;
  } else if (chosen->IsFolder() || chosen->IsRoot()) {
    const QString name = ToQString(chosen->GetName(true).view());
    m_scope[kScopeFolder]->setText(LoadQString(kIdScopeFolder).arg(name));
    m_scope[kScopeSubfolders]->setText(LoadQString(kIdScopeSubfolders).arg(name));
    // A folder without subfolders hides that option, and a stored subfolder scope falls back to
    // the folder scope.
    if (!chosen->HasFolderChildren()) {
      m_scope[kScopeSubfolders]->hide();
      if (scope == kScopeSubfolders) scope = kScopeFolder;
    }
  } else {
    // For a single entry the folder button carries the entry's text; Request still reports that
    // choice as kScopeFolder.
    m_scope[kScopeFolder]->setText(
        LoadQString(xids::kWriteEntry).arg(ToQString(chosen->GetName().view())));
    m_scope[kScopeSubfolders]->hide();
    if (scope == kScopeSubfolders) scope = kScopeFolder;
  }
  // scope lies within 0 to 2 here, by the clamp in LoadExportRequest, so the index fits the array.
  m_scope[scope]->setChecked(true);

  m_format = new QComboBox;
  // Items follow ExportFormats in order, so a combo index serves as the format number throughout
  // this dialog.
  for (const CExportFormatInfo& info : ExportFormats()) m_format->addItem(LoadQString(info.nameId));
  auto* formatLabel = new QLabel(LoadQString(kIdWhichFormat));
  formatLabel->setBuddy(m_format);

  // One panel per format.
  m_panels = new QStackedWidget;
  // Panel positions must match format indexes, since OnFormatChanged shows the panel at the
  // format's index; the fourth panel holds the CSV options.
  m_panels->addWidget(PanelText(xids::kExportPanelKVault));
  m_panels->addWidget(PanelText(xids::kExportWarning));
  m_panels->addWidget(PanelText(xids::kExportWarning));
  auto* csvPanel = new QWidget;
  m_encoding = new QComboBox;
  // Four names come from consecutive ids beginning at kEncodingAnsi; Request casts the item index
  // straight to ExportEncoding, so the item order must follow its values.
  for (uint32_t id = xids::kEncodingAnsi; id < xids::kEncodingAnsi + 4; ++id)
    m_encoding->addItem(LoadQString(id));
  m_encoding->setCurrentIndex(static_cast<int>(stored.encoding));
  m_columns = new QComboBox;
  m_columns->addItems({LoadQString(xids::kColumnModePrompt), LoadQString(xids::kColumnModeUnique)});
  m_columns->setCurrentIndex(stored.columnMode);
  auto* csvForm = new QFormLayout;
  csvForm->setContentsMargins(0, 0, 0, 0);
  auto* encodingLabel = new QLabel(LoadQString(xids::kEncodingLabel));
  encodingLabel->setBuddy(m_encoding);
  auto* columnsLabel = new QLabel(LoadQString(xids::kColumnsLabel));
  columnsLabel->setBuddy(m_columns);
  csvForm->addRow(encodingLabel, m_encoding);
  csvForm->addRow(columnsLabel, m_columns);
  auto* csvLayout = new QVBoxLayout(csvPanel);
  csvLayout->setContentsMargins(0, 0, 0, 0);
  csvLayout->addLayout(csvForm);
  csvLayout->addWidget(PanelText(xids::kExportWarning), 1);
  m_panels->addWidget(csvPanel);
  auto* panelFrame = new QGroupBox;
  auto* panelLayout = new QVBoxLayout(panelFrame);
  panelLayout->addWidget(m_panels);

  m_target = new QLineEdit(ToQString(FromFsPath(stored.target)));
  m_files = new QFileSystemModel(this);
  // An empty root path lets the completer offer paths across the file system; with name filter
  // disables off, files that do not match the format's patterns are hidden rather than greyed out.
  m_files->setRootPath(QString());
  m_files->setNameFilterDisables(false);
  m_target->setCompleter(new QCompleter(m_files, this));
  auto* targetLabel = new QLabel(LoadQString(kIdTarget));
  targetLabel->setBuddy(m_target);
  auto* browse = new QPushButton(QStringLiteral("..."));
  browse->setObjectName(QStringLiteral("browse"));
  browse->setAutoDefault(false);
  browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
  auto* targetRow = new QHBoxLayout;
  targetRow->addWidget(m_target, 1);
  targetRow->addWidget(browse);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // Placed in the action role, so clicking it does not close the dialog.
  m_preview = buttons->addButton(LoadQString(kIdPreview), QDialogButtonBox::ActionRole);
  m_preview->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scopeBox);
  layout->addWidget(formatLabel);
  layout->addWidget(m_format);
  layout->addWidget(panelFrame, 1);
  layout->addWidget(targetLabel);
  layout->addLayout(targetRow);
  layout->addWidget(buttons);
  resize(460, sizeHint().height());

  connect(m_format, &QComboBox::currentIndexChanged, this, &CNewExportDlg::OnFormatChanged);
  connect(browse, &QPushButton::clicked, this, &CNewExportDlg::Browse);
  connect(m_preview, &QPushButton::clicked, this, &CNewExportDlg::ShowPreview);
  connect(buttons, &QDialogButtonBox::accepted, this, &CNewExportDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CNewExportDlg::reject);
  // OnFormatChanged is also called directly, since setCurrentIndex emits no change when the stored
  // format is index 0, which the combo already shows after filling.
  m_format->setCurrentIndex(stored.format);
  OnFormatChanged(stored.format);
}

CExportRequest CNewExportDlg::Request() const {
  CExportRequest request;
  // The buttons are exclusive, so at most one matches; with none checked, the scope keeps
  // CExportRequest's default.
  for (int scope = 0; scope < 3; ++scope) {
    if (m_scope[scope]->isChecked()) request.scope = scope;
  }
  request.format = m_format->currentIndex();
  request.target = ToFsPath(FromQString(m_target->text().trimmed()));
  request.columnMode = m_columns->currentIndex();
  request.encoding = static_cast<ExportEncoding>(m_encoding->currentIndex());
  return request;
}

void CNewExportDlg::OnFormatChanged(int index) {
  const CExportFormatInfo* info = FindExportFormat(index);
  if (!info) return;
  m_panels->setCurrentIndex(index);
  QStringList patterns;
  for (std::u16string_view ext : {info->primaryExtension, info->secondaryExtension}) {
    if (!ext.empty()) patterns << QStringLiteral("*.") + ToQString(ext);
  }
  m_files->setNameFilters(patterns);
  const QString target = m_target->text().trimmed();
  // Only a non-empty target is rewritten, so an empty field stays empty for the check in accept.
  if (!target.isEmpty())
    m_target->setText(ToQString(FromFsPath(AdjustExtension(ToFsPath(FromQString(target)), index))));
  m_preview->setEnabled(info->previewable);
}

QString CNewExportDlg::FormatFilter() const {
  const CExportFormatInfo* info = FindExportFormat(m_format->currentIndex());
  if (!info) return {};
  QStringList patterns;
  for (std::u16string_view ext : {info->primaryExtension, info->secondaryExtension}) {
    if (!ext.empty()) patterns << QStringLiteral("*.") + ToQString(ext);
  }
  // The filter has the form name|patterns||: a format with extensions csv and txt gives its name,
  // then |*.csv;*.txt||.
  return LoadQString(info->nameId) + QLatin1Char('|') + patterns.join(QLatin1Char(';')) +
         QStringLiteral("||");
}

void CNewExportDlg::Browse() {
  const QString path = ChooseFileToSave(this, FormatFilter(), m_target->text());
  if (!path.isEmpty()) m_target->setText(path);
}

void CNewExportDlg::ShowPreview() {
  CExportRequest request = Request();
  const CExportFormatInfo* info = FindExportFormat(request.format);
  // Returns for formats without a preview, besides the button being disabled for them.
  if (!info || !info->previewable) return;
  SecureBytes contents = ExportContents(m_doc, m_chosen, request);
  CExportPreviewDlg preview(request.format, request.encoding, contents, this);
  preview.exec();
}

void CNewExportDlg::accept() {
  CExportRequest request = Request();
  // An empty or whitespace-only target is refused, since Request trims it, and focus returns to
  // the field.
  if (request.target.empty()) {
    MessageBox(this, xids::kEnterExportTarget, QMessageBox::Ok, QMessageBox::Warning);
    m_target->setFocus();
    return;
  }
  const QString path = ToQString(FromFsPath(request.target));
  // What can never be written is refused before anything is asked; another
  // password file is replaced only when the user says so below.
  request.replacePasswordFile = true;
  // A non-empty refusal is the message to show; the dialog stays open with focus on the target.
  if (const std::u16string refusal = ExportTargetRefusal(m_doc.GetPath(), request);
      !refusal.empty()) {
    MessageBox(this, refusal, QMessageBox::Ok, QMessageBox::Warning);
    m_target->setFocus();
    return;
  }
  // Both questions default to No, so Enter alone neither replaces a password file nor overwrites a
  // file; other target kinds go on without asking.
  switch (ClassifyExportTarget(request.target, m_doc.GetPath())) {
    case ExportTargetKind::kPasswordFile:
      if (MessageBox(this, FormText(xids::kReplacePasswordFile, "%s", FromFsPath(request.target)),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
                     QMessageBox::No) != QMessageBox::Yes) {
        return;
      }
      break;
    case ExportTargetKind::kOrdinaryFile:
      if (MessageBox(this, xids::kOverwriteTarget, QMessageBox::Yes | QMessageBox::No,
                     QMessageBox::Question, QMessageBox::No) != QMessageBox::Yes) {
        return;
      }
      break;
    default:
      break;
  }
  // Only CSV in the ANSI encoding is checked for characters that cannot be written, by building
  // the contents once before writing; a count of zero asks nothing.
  if (request.format == kExportCsv && request.encoding == ExportEncoding::kAnsi) {
    size_t unmappable = 0;
    ExportContents(m_doc, m_chosen, request, &unmappable);
    if (unmappable > 0 && MessageBox(this, LoadQString(kIdAnsiLoss).arg(unmappable),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
                                     QMessageBox::No) != QMessageBox::Yes) {
      return;
    }
  }
  std::u16string error;
  // On failure the dialog stays open with RunExport's message, and the choices are not stored.
  if (!RunExport(m_doc, m_chosen, request, &error)) {
    MessageBox(this, error, QMessageBox::Ok, QMessageBox::Warning);
    return;
  }
  StoreExportRequest(request);
  const QString written =
      ToQString(FormText(xids::kWrittenOpenFile, "%s", FromFsPath(request.target)));
  // The open question defaults to No; a program that cannot be started is reported, and the dialog
  // closes either way once the export has succeeded.
  if (MessageBox(this, written, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                 QMessageBox::No) == QMessageBox::Yes &&
      !OpenWithAssociatedProgram(path)) {
    MessageBox(this, xids::kCannotStartApp, QMessageBox::Ok, QMessageBox::Warning);
  }
  QDialog::accept();
}

}  // namespace quillock
