#pragma once
// The mount table of this process (/proc/self/mountinfo): which file system a
// path lives on, whether a mount is still there, and a watch that tells when
// something is mounted or unmounted. The locking notices with it that the
// device holding the program or the open password file was removed; the
// mobile copy lists the removable devices from it (removable_devices.h).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillock::platform {

inline constexpr char kMountTable[] = "/proc/self/mountinfo";

struct MountPoint {
  std::string device;  // what is mounted ("/dev/sdb1", "tmpfs", ...)
  std::string path;    // where it is mounted
  std::string type;    // file system type
  // The kernel's id of the mount: a device mounted again at the same place
  // gets a new one. 0 when unknown.
  int id = 0;
  friend bool operator==(const MountPoint&, const MountPoint&) = default;
};

// Parses a table in the format of /proc/<pid>/mountinfo, one mount a line:
// "id parent major:minor root mount-point options [optional fields] - type
// source super-options", with blanks, tabs, newlines and backslashes written
// as octal escapes ("\040"). Malformed lines are skipped.
std::vector<MountPoint> ParseMountTable(std::string_view mountinfo);

// Reads and parses the table; empty when it cannot be read.
std::vector<MountPoint> ReadMountTable(const std::filesystem::path& table = kMountTable);

// The mount that holds `path`: the last mounted entry whose path is the
// longest directory prefix of the path (symbolic links resolved as far as the
// path exists). Nothing when no mount holds it.
const MountPoint* MountOf(const std::filesystem::path& path, const std::vector<MountPoint>& mounts);

// Watches the table. The kernel marks its descriptor with an exceptional
// condition (POLLPRI) whenever something is mounted or unmounted, and a poll
// reports each change once; so a GUI may hand Descriptor() to its event loop
// (QSocketNotifier::Exception) and Read() the new table when told.
class MountTableWatch {
 public:
  explicit MountTableWatch(const std::filesystem::path& table = kMountTable);
  ~MountTableWatch();
  MountTableWatch(const MountTableWatch&) = delete;
  MountTableWatch& operator=(const MountTableWatch&) = delete;

  // -1 when the table could not be opened (then no change is ever seen).
  int Descriptor() const { return m_fd; }
  // Waits up to timeoutMs (0: only looks) for a change; true when the
  // table changed since the last poll of the descriptor.
  bool WaitForChange(int timeoutMs);
  // The table now; empty when it cannot be read.
  std::vector<MountPoint> Read();

 private:
  int m_fd = -1;
};

}  // namespace quillock::platform
