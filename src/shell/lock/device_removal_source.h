#pragma once
// The removal of the device that holds the program or the open password
// file: the mount that holds either disappears from the mount table (an
// unplugged USB stick, an unmounted network share). The root file system is
// never watched. Without a readable mount table the source is unavailable.
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/mount_table.h"
#include "shell/lock/lock_source.h"

class QSocketNotifier;

namespace quillock {

class CDeviceRemovalSource : public CLockSource {
  Q_OBJECT
 public:
  using TableReader = std::function<std::vector<platform::MountPoint>()>;

  // Watches /proc/self/mounts.
  explicit CDeviceRemovalSource(QObject* parent = nullptr);
  // Reads the table with `reader` whenever Recheck is called (tests).
  explicit CDeviceRemovalSource(TableReader reader, QObject* parent = nullptr);
  ~CDeviceRemovalSource() override;

  QString Name() const override { return QStringLiteral("device removal"); }
  bool IsAvailable() const override { return m_available; }

  // The program and the open file (empty: none); their mounts are noted now.
  void SetWatchedFiles(const QString& program, const QString& file);
  // The mount of the program or the file, when one is watched.
  const std::optional<platform::MountPoint>& ProgramMount() const { return m_programMount; }
  const std::optional<platform::MountPoint>& FileMount() const { return m_fileMount; }

  // Reads the table again: a watched mount that has gone asks for the lock
  // (LockReason::FileDeviceRemoved when the file's device is among the
  // removed, else ProgramDeviceRemoved), once.
  void Recheck();

 private:
  std::vector<platform::MountPoint> ReadTable();
  std::optional<platform::MountPoint> WatchedMountOf(
      const QString& path, const std::vector<platform::MountPoint>& table);

  TableReader m_reader;
  std::unique_ptr<platform::MountTableWatch> m_watch;
  QSocketNotifier* m_notifier = nullptr;
  bool m_available = false;
  std::optional<platform::MountPoint> m_programMount;
  std::optional<platform::MountPoint> m_fileMount;
};

}  // namespace quillock
