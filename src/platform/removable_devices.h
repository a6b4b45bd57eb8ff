#pragma once
// Removable devices on Linux: the mounts below /media/<user>/ and
// /run/media/<user>/ (where the desktop mounts sticks and cards), read from
// the mount table, and a watcher that notices when a mount comes or goes.
//
// The kernel marks /proc/self/mountinfo with POLLPRI (an "exceptional
// condition") whenever the table changes; MountWatcher waits for that on
// its own descriptor, which a GUI may also hand to its event loop
// (QSocketNotifier::Exception). The mobile-copy dialog lists the devices
// with it, and the locking's device-removal source uses the same class.
#include <string>
#include <string_view>
#include <vector>

namespace quillock::platform {

struct RemovableMount {
  std::string mountPoint;  // "/media/anna/STICK"
  std::string device;      // "/dev/sdb1"
  std::string label;       // the mount point's last part: "STICK"
  friend bool operator==(const RemovableMount&, const RemovableMount&) = default;
};

// The removable mounts of a mount table in the format of
// /proc/self/mountinfo (octal escapes such as "\040" decoded), in table order.
std::vector<RemovableMount> ParseRemovableMounts(std::string_view mountinfo, std::string_view user);
// The name of the user this process runs as.
std::string CurrentUserName();
// The removable mounts now.
std::vector<RemovableMount> ListRemovableMounts();
// The mounts of before that are not in after.
std::vector<RemovableMount> RemovedMounts(const std::vector<RemovableMount>& before,
                                          const std::vector<RemovableMount>& after);

class MountWatcher {
 public:
  // Watches the table of this process for the current user.
  MountWatcher();
  explicit MountWatcher(std::string user, std::string table = "/proc/self/mountinfo");
  ~MountWatcher();
  MountWatcher(const MountWatcher&) = delete;
  MountWatcher& operator=(const MountWatcher&) = delete;

  // The descriptor that shows a change as POLLPRI; -1 when the table cannot
  // be opened (then nothing is ever noticed).
  int Fd() const { return m_fd; }
  // Waits up to timeoutMs (0: only looks) for a change; true when the
  // table changed since the last Refresh.
  bool WaitForChange(int timeoutMs);
  // Reads the table again (which also clears the change mark): the
  // removable mounts now; *removed receives those that went away since the
  // last reading.
  const std::vector<RemovableMount>& Refresh(std::vector<RemovableMount>* removed = nullptr);
  const std::vector<RemovableMount>& Mounts() const { return m_mounts; }

 private:
  std::string ReadTable();

  std::string m_user;
  int m_fd = -1;
  std::vector<RemovableMount> m_mounts;
};

}  // namespace quillock::platform
