#include "platform/removable_devices.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace quillock::platform {
namespace {

bool DirectlyBelow(const std::string& path, const std::string& root) {
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
         path.find('/', root.size()) == std::string::npos;
}

}  // namespace

std::vector<RemovableMount> RemovableMounts(const std::vector<MountPoint>& mounts,
                                            std::string_view user) {
  std::vector<RemovableMount> removable;
  if (user.empty()) return removable;
  const std::string roots[] = {"/media/" + std::string(user) + "/",
                               "/run/media/" + std::string(user) + "/"};
  for (const MountPoint& mount : mounts) {
    if (!DirectlyBelow(mount.path, roots[0]) && !DirectlyBelow(mount.path, roots[1])) continue;
    removable.push_back({mount.path, mount.device, mount.path.substr(mount.path.rfind('/') + 1)});
  }
  return removable;
}

std::string CurrentUserName() {
  if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name) {
    return entry->pw_name;
  }
  const char* user = std::getenv("USER");
  return user ? user : "";
}

std::vector<RemovableMount> ListRemovableMounts() {
  return RemovableMounts(ReadMountTable(), CurrentUserName());
}

std::vector<RemovableMount> RemovedMounts(const std::vector<RemovableMount>& before,
                                          const std::vector<RemovableMount>& after) {
  std::vector<RemovableMount> removed;
  for (const RemovableMount& mount : before) {
    if (std::find(after.begin(), after.end(), mount) == after.end()) removed.push_back(mount);
  }
  return removed;
}

}  // namespace quillock::platform
