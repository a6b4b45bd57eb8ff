#pragma once
// The mount table of this process (/proc/self/mounts): which file system a
// path lives on, and whether that mount is still there. Used to notice that
// the device holding the program or the open password file was removed.
#include <filesystem>
#include <string>
#include <vector>

namespace quillock::platform {

struct MountPoint {
  std::string device;  // what is mounted ("/dev/sdb1", "tmpfs", ...)
  std::string path;    // where it is mounted
  std::string type;    // file system type
  friend bool operator==(const MountPoint&, const MountPoint&) = default;
};

// Parses the text of a mount table: one mount per line, "device path type
// options ..." with blanks, tabs, newlines and backslashes written as octal
// escapes ("\040"). Lines without a path are skipped.
std::vector<MountPoint> ParseMountTable(std::string_view text);

// Reads and parses the table; empty when it cannot be read.
std::vector<MountPoint> ReadMountTable(const std::filesystem::path& table = "/proc/self/mounts");

// The mount that holds `path`: the last mounted entry whose path is the
// longest directory prefix of the path (symbolic links resolved as far as the
// path exists). Nothing when no mount holds it.
const MountPoint* MountOf(const std::filesystem::path& path, const std::vector<MountPoint>& mounts);

// Reports changes of the mount table: Descriptor() becomes ready for an
// exceptional condition (POLLPRI) when something was mounted or unmounted;
// Read() then returns the new table and arms the descriptor again.
class MountTableWatch {
 public:
  explicit MountTableWatch(const std::filesystem::path& table = "/proc/self/mounts");
  ~MountTableWatch();
  MountTableWatch(const MountTableWatch&) = delete;
  MountTableWatch& operator=(const MountTableWatch&) = delete;

  // -1 when the table could not be opened.
  int Descriptor() const { return m_fd; }
  std::vector<MountPoint> Read();

 private:
  int m_fd = -1;
};

}  // namespace quillock::platform
