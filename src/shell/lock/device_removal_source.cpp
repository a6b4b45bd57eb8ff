/*
 * Watches the mount table and asks for a lock when the mount holding the program or the open file
 * disappears. SetWatchedFiles notes both mounts from one read of the table; each change signal (or
 * a test's direct call) runs Recheck, which reads the table again and compares.
 */
#include "shell/lock/device_removal_source.h"

#include <QFile>
#include <QSocketNotifier>
#include <algorithm>

namespace quillock {

CDeviceRemovalSource::CDeviceRemovalSource(QObject* parent) : CLockSource(parent) {
  m_watch = std::make_unique<platform::MountTableWatch>();
  // A negative descriptor means the table cannot be watched: the source stays unavailable and no
  // notifier is created.
  if (m_watch->Descriptor() < 0) return;
  m_available = true;
  // The kernel marks the table's descriptor with an exceptional condition
  // whenever something is mounted or unmounted.
  m_notifier = new QSocketNotifier(m_watch->Descriptor(), QSocketNotifier::Exception, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &CDeviceRemovalSource::Recheck);
}

CDeviceRemovalSource::CDeviceRemovalSource(TableReader reader, QObject* parent)
    : CLockSource(parent), m_reader(std::move(reader)), m_available(true) {}

CDeviceRemovalSource::~CDeviceRemovalSource() = default;

std::vector<platform::MountPoint> CDeviceRemovalSource::ReadTable() {
  // An injected reader takes precedence; without reader or watch the table is empty.
  if (m_reader) return m_reader();
  return m_watch ? m_watch->Read() : std::vector<platform::MountPoint>();
}

std::optional<platform::MountPoint> CDeviceRemovalSource::WatchedMountOf(
    const QString& path, const std::vector<platform::MountPoint>& table) {
  if (path.isEmpty()) return std::nullopt;
  const platform::MountPoint* mount =
      platform::MountOf(std::filesystem::path(QFile::encodeName(path).toStdString()), table);
  // The root file system cannot be unplugged.
  if (!mount || mount->path == "/") return std::nullopt;
  return *mount;
}

void CDeviceRemovalSource::SetWatchedFiles(const QString& program, const QString& file) {
  // Unavailable: nothing is noted, so Recheck can never find a watched mount gone.
  if (!m_available) return;
  const std::vector<platform::MountPoint> table = ReadTable();
  m_programMount = WatchedMountOf(program, table);
  m_fileMount = WatchedMountOf(file, table);
}

void CDeviceRemovalSource::Recheck() {
  const std::vector<platform::MountPoint> table = ReadTable();
  // A watched mount counts as gone when no entry of the new table equals it; an unwatched (empty)
  // one never does.
  auto gone = [&table](const std::optional<platform::MountPoint>& mount) {
    return mount && std::find(table.begin(), table.end(), *mount) == table.end();
  };
  const bool fileGone = gone(m_fileMount);
  const bool programGone = gone(m_programMount);
  if (!fileGone && !programGone) return;
  // Asked once: the mounts are forgotten.
  m_fileMount.reset();
  m_programMount.reset();
  // When both mounts are gone, the file's reason is reported.
  emit lockRequested(fileGone ? LockReason::FileDeviceRemoved : LockReason::ProgramDeviceRemoved);
}

}  // namespace quillock
