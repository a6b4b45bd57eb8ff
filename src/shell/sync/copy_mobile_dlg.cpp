/*
 * Writes a copy of the open document into a folder, then can copy the program files and settings
 * beside it. The folder comes either from a removable mount or from a typed or browsed path. The
 * constructor builds three exclusive choices; the handheld one is always disabled. A change of
 * choice or device runs ChoiceChanged, and a notifier on the mount watch's descriptor calls
 * RefreshDevices. accept goes from TargetFolder through a folder check and an overwrite question
 * to WriteCopy, then the optional program copy. Every failure shows a message and leaves the
 * dialog open. Browse calls the replaceable m_folderPrompt, which starts as AskForFolder.
 */
#include "shell/sync/copy_mobile_dlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QStyle>
#include <QVBoxLayout>

#include "framework/paths.h"
#include "framework/settings.h"
#include "model/main_doc.h"
#include "platform/removable_devices.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/common/theme_icons.h"
#include "shell/sync/sync_texts.h"

namespace quillock {
namespace {

// Returns an empty string when the user cancels.
QString AskForFolder(QWidget* parent, const QString& start) {
  return QFileDialog::getExistingDirectory(parent, LoadQString(sync_texts::kSelectTargetFolder),
                                           start);
}

QLabel* Explanation(uint32_t id) {
  auto* label = new QLabel(LoadQString(id));
  label->setWordWrap(true);
  // The indent places each explanation under the check box it belongs to.
  label->setIndent(20);
  return label;
}

}  // namespace

CCopyMobileDlg::CCopyMobileDlg(CMainDoc& doc, Setup setup, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_setup(std::move(setup)), m_folderPrompt(AskForFolder) {
  setObjectName(QStringLiteral("Dlg231"));
  setWindowTitle(LoadQString(sync_texts::kMobileCopyTitle));

  m_deviceChoice = new QRadioButton(LoadQString(sync_texts::kRemovableDevice));
  m_handheldChoice = new QRadioButton(LoadQString(sync_texts::kHandheldFolder));
  m_folderChoice = new QRadioButton(LoadQString(sync_texts::kAnotherLocation));
  auto* group = new QButtonGroup(this);
  for (QRadioButton* choice : {m_deviceChoice, m_handheldChoice, m_folderChoice})
    group->addButton(choice);
  m_devices = new QComboBox;
  m_handheld = new QComboBox;
  // Handheld partnerships do not exist on this desktop.
  m_handheld->addItem(LoadQString(sync_texts::kNoHandheldFolders));
  m_handheld->setEnabled(false);
  m_handheldChoice->setEnabled(false);
  m_folder = new QLineEdit;
  m_browse = new QPushButton(LoadQString(sync_texts::kBrowse));

  auto* target = new QGroupBox(LoadQString(sync_texts::kWriteCopyTo));
  auto* grid = new QGridLayout(target);
  grid->addWidget(m_deviceChoice, 0, 0, 1, 2);
  grid->addWidget(m_devices, 1, 0, 1, 2);
  grid->addWidget(m_handheldChoice, 2, 0, 1, 2);
  grid->addWidget(m_handheld, 3, 0, 1, 2);
  grid->addWidget(m_folderChoice, 4, 0, 1, 2);
  grid->addWidget(m_folder, 5, 0);
  grid->addWidget(m_browse, 5, 1);

  m_copyProgram = new QCheckBox(LoadQString(sync_texts::kCopyProgram));
  m_allowSync = new QCheckBox(LoadQString(sync_texts::kAllowSync));
  m_allowSync->setChecked(true);
  auto* options = new QGroupBox(LoadQString(sync_texts::kOptions));
  auto* optionLayout = new QVBoxLayout(options);
  optionLayout->addWidget(m_copyProgram);
  optionLayout->addWidget(Explanation(sync_texts::kCopyProgramText));
  optionLayout->addWidget(m_allowSync);
  optionLayout->addWidget(Explanation(sync_texts::kAllowSyncText));

  auto* buttons = new QDialogButtonBox;
  buttons->addButton(new QPushButton(LoadQString(sync_texts::kOK)), QDialogButtonBox::AcceptRole);
  buttons->addButton(new QPushButton(LoadQString(sync_texts::kCancel)),
                     QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(target);
  layout->addWidget(options);
  layout->addWidget(buttons);
  setMinimumWidth(460);

  connect(buttons, &QDialogButtonBox::accepted, this, &CCopyMobileDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // buttonToggled fires for the button turned off and for the one turned on; only the "on" call
  // runs ChoiceChanged, so a switch runs it once.
  connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
    if (on) ChoiceChanged();
  });
  connect(m_devices, &QComboBox::currentIndexChanged, this, [this] { ChoiceChanged(); });
  connect(m_browse, &QPushButton::clicked, this, [this] {
    const QString folder = m_folderPrompt(this, m_folder->text());
    // cleanPath normalises the chosen folder, for example by dropping a trailing '/'.
    if (!folder.isEmpty()) m_folder->setText(QDir::cleanPath(folder));
  });

  // Devices plugged in or pulled out while the dialog is open show at once.
  m_mounts = std::make_unique<platform::MountTableWatch>();
  // Without a usable descriptor no notifier is made, and the list is filled only by the call
  // below.
  if (m_mounts->Descriptor() >= 0) {
    m_mountNotifier = new QSocketNotifier(m_mounts->Descriptor(), QSocketNotifier::Exception, this);
    connect(m_mountNotifier, &QSocketNotifier::activated, this, &CCopyMobileDlg::RefreshDevices);
  }
  RefreshDevices();
}

CCopyMobileDlg::~CCopyMobileDlg() = default;

void CCopyMobileDlg::RefreshDevices() {
  // The selected mount point is remembered so it can be chosen again after the list is rebuilt.
  const QString previous = m_devices->currentData().toString();
  // The blocker stops currentIndexChanged from running ChoiceChanged on each clear and add;
  // ChoiceChanged runs once at the end.
  QSignalBlocker block(m_devices);
  m_devices->clear();
  const QIcon icon = ThemeIcon("drive-removable-media");
  // Being static, the user name is read once per process.
  static const std::string user = platform::CurrentUserName();
  for (const platform::RemovableMount& mount : platform::RemovableMounts(m_mounts->Read(), user)) {
    const QString point = QString::fromStdString(mount.mountPoint);
    m_devices->addItem(icon,
                       QStringLiteral("%1 (%2)").arg(QString::fromStdString(mount.label),
                                                     QString::fromStdString(mount.device)),
                       point);
  }
  const bool none = m_devices->count() == 0;
  // The placeholder has no data, so while it is current the device choice would give an empty
  // folder; that choice is disabled below.
  if (none) m_devices->addItem(LoadQString(sync_texts::kNoRemovableDevices));
  const int keep = m_devices->findData(previous);
  if (keep >= 0) m_devices->setCurrentIndex(keep);
  m_deviceChoice->setEnabled(!none);
  // With no devices, a checked device choice or an empty selection moves to the folder choice.
  // With devices and nothing selected, the device choice is taken. A folder choice the user made
  // stays when devices appear.
  if (none && (m_deviceChoice->isChecked() || !m_folderChoice->isChecked())) {
    m_folderChoice->setChecked(true);
  } else if (!none && !m_deviceChoice->isChecked() && !m_folderChoice->isChecked()) {
    m_deviceChoice->setChecked(true);
  }
  ChoiceChanged();
}

QString CCopyMobileDlg::TargetFolder() const {
  QString folder = m_deviceChoice->isChecked() ? m_devices->currentData().toString()
                                               : m_folder->text().trimmed();
  // Trailing separators are stripped but a one-character root is kept, so "/media/u/STICK/" gives
  // "/media/u/STICK".
  while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith('\\')))
    folder.chop(1);
  return folder;
}

void CCopyMobileDlg::ChoiceChanged() {
  const bool device = m_deviceChoice->isChecked();
  m_devices->setEnabled(device && m_deviceChoice->isEnabled());
  m_folder->setEnabled(m_folderChoice->isChecked());
  m_browse->setEnabled(m_folderChoice->isChecked());
  // While a device is chosen, the folder field mirrors its mount point, so switching to the folder
  // choice starts from it.
  if (device) m_folder->setText(TargetFolder());
  m_copyProgram->setEnabled(!m_handheldChoice->isChecked());
}

bool CCopyMobileDlg::WriteCopy(const std::filesystem::path& target) {
  try {
    if (m_allowSync->isChecked()) {
      // A copy written to the same place again keeps its connection.
      CSyncData* existing = nullptr;
      for (const auto& record : m_doc.GetSyncRecords()) {
        // Paths are compared as std::filesystem paths; when several records match, the last one is
        // used.
        if (ToFsPath(record->GetPath().view()) == target) existing = record.get();
      }
      WriteMobileCopy(m_doc, target, existing, m_setup.computerName);
    } else {
      WritePlainCopy(m_doc, target);
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void CCopyMobileDlg::accept() {
  const QString folder = TargetFolder();
  // An empty folder, such as the device placeholder gives, fails here just like a path that is not
  // a directory.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    MessageBox(this, LoadQString(copy_ids::kCannotCreateFile), QMessageBox::Ok,
               QMessageBox::Warning);
    return;
  }
  // The copy keeps the document's file name inside the chosen folder.
  const std::filesystem::path target = ToFsPath(FromQString(folder)) / m_doc.GetPath().filename();
  if (QFileInfo::exists(ToQString(FromFsPath(target))) &&
      MessageBox(this, copy_ids::kTargetExists, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::Question, QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  // WriteCopy catches std::exception, so the cursor is restored after a failed write too.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool written = WriteCopy(target);
  QApplication::restoreOverrideCursor();
  if (!written) {
    MessageBox(this, copy_ids::kCannotCreateFile, QMessageBox::Ok, QMessageBox::Warning);
    return;
  }
  // A box left checked while the handheld choice is on is ignored, because that choice disables
  // it.
  if (m_copyProgram->isChecked() && m_copyProgram->isEnabled()) {
    const std::filesystem::path into = target.parent_path();
    std::string reason;
    // An empty program path counts as a failure. Settings are written only after the program files
    // were copied, and only when a store was given. Only CopyProgramFiles fills reason.
    const bool copied = !m_setup.program.empty() &&
                        CopyProgramFiles(ProgramFilesOf(m_setup.program), into, &reason) &&
                        (!m_setup.settings || WriteMobileSettings(*m_setup.settings, into));
    if (!copied) {
      // The system's reason (a full device, no rights) follows the message.
      QString text = LoadQString(copy_ids::kCannotCopyProgram);
      if (!reason.empty()) text += QStringLiteral("\n\n") + QString::fromStdString(reason);
      MessageBox(this, text, QMessageBox::Ok, QMessageBox::Warning);
      // The document copy has already been written at this point; only the success message and
      // closing are skipped.
      return;
    }
  }
  MessageBox(this, copy_ids::kCopied, QMessageBox::Ok, QMessageBox::Information);
  QDialog::accept();
}

}  // namespace quillock
