#pragma once
// CCopyMobileDlg: "Mobile Copy" (dialog 231): writes a copy of the open file
// to a removable device (the mounts below /media/<user> and
// /run/media/<user>, kept up to date while the dialog is open) or to any
// folder, optionally with the program beside it and connected to this file
// for synchronisation.
#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>

#include "interchange/mobile_copy.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSocketNotifier;

namespace quillock {

class CMainDoc;
class PSettingsStore;

namespace platform {
class MountWatcher;
}

class CCopyMobileDlg : public QDialog {
  Q_OBJECT
 public:
  struct Setup {
    std::u16string computerName;
    // The program taken along with "Copy application" and the settings
    // written beside it.
    std::filesystem::path program;
    const PSettingsStore* settings = nullptr;
  };
  CCopyMobileDlg(CMainDoc& doc, Setup setup, QWidget* parent = nullptr);
  ~CCopyMobileDlg() override;

  // "Browse..." (tests replace it): the chosen folder or empty.
  using FolderPrompt = std::function<QString(QWidget* parent, const QString& start)>;
  void SetFolderPrompt(FolderPrompt prompt) { m_folderPrompt = std::move(prompt); }

  // The target folder of the current choice.
  QString TargetFolder() const;
  // Fills the device list again from the mount table.
  void RefreshDevices();

  void accept() override;

  QRadioButton* DeviceChoice() const { return m_deviceChoice; }
  QRadioButton* HandheldChoice() const { return m_handheldChoice; }
  QRadioButton* FolderChoice() const { return m_folderChoice; }
  QComboBox* DeviceList() const { return m_devices; }
  QLineEdit* FolderField() const { return m_folder; }
  QCheckBox* CopyProgramBox() const { return m_copyProgram; }
  QCheckBox* AllowSyncBox() const { return m_allowSync; }

 private:
  void ChoiceChanged();
  bool WriteCopy(const std::filesystem::path& target);

  CMainDoc& m_doc;
  Setup m_setup;
  FolderPrompt m_folderPrompt;
  std::unique_ptr<platform::MountWatcher> m_watcher;
  QSocketNotifier* m_mountNotifier = nullptr;
  QRadioButton* m_deviceChoice;
  QRadioButton* m_handheldChoice;
  QRadioButton* m_folderChoice;
  QComboBox* m_devices;
  QComboBox* m_handheld;
  QLineEdit* m_folder;
  QPushButton* m_browse;
  QCheckBox* m_copyProgram;
  QCheckBox* m_allowSync;
};

}  // namespace quillock
