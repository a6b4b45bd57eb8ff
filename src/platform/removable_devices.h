#pragma once
// Removable devices on Linux: the mounts directly below /media/<user>/ and
// /run/media/<user>/, where the desktop mounts sticks and cards. They come
// from the mount table (mount_table.h), whose watch also tells when one is
// plugged in or pulled out.
#include <string>
#include <string_view>
#include <vector>

#include "platform/mount_table.h"

namespace quillock::platform {

struct RemovableMount {
  std::string mountPoint;  // "/media/anna/STICK"
  std::string device;      // "/dev/sdb1"
  std::string label;       // the mount point's last part: "STICK"
  friend bool operator==(const RemovableMount&, const RemovableMount&) = default;
};

// The removable mounts of `user` among the mounts, in table order.
std::vector<RemovableMount> RemovableMounts(const std::vector<MountPoint>& mounts,
                                            std::string_view user);
// The name of the user this process runs as.
std::string CurrentUserName();
// The removable mounts of this user now.
std::vector<RemovableMount> ListRemovableMounts();
// The mounts of before that are not in after.
std::vector<RemovableMount> RemovedMounts(const std::vector<RemovableMount>& before,
                                          const std::vector<RemovableMount>& after);

}  // namespace quillock::platform
