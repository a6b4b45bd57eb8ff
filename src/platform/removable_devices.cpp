/*
 * Picks from mountinfo-format text the mounts that sit directly under /media/<user>/ or
 * /run/media/<user>/, and tracks how that set changes. MountWatcher opens the table once and takes
 * a first snapshot in its constructor. WaitForChange polls the descriptor for POLLPRI. Refresh
 * rereads the whole table with pread from offset 0, replaces the snapshot, and can report which
 * earlier mounts are gone.
 */
#include "platform/removable_devices.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quillock::platform {
namespace {

// "\040" and the like stand for the octal byte.
std::string Unescape(std::string_view field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        text += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        i += 3;
        continue;
      }
    }
    text += field[i];
  }
  return text;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t pos = 0;
  while (pos < line.size()) {
    // Only single spaces separate fields, and empty pieces between repeated spaces are dropped.
    // Mountinfo escapes blanks inside fields.
    size_t end = line.find(' ', pos);
    if (end == std::string_view::npos) end = line.size();
    if (end > pos) fields.push_back(line.substr(pos, end - pos));
    pos = end + 1;
  }
  return fields;
}

// Accepts only direct children of root. For example, with root "/media/u/", "/media/u/STICK"
// passes, while "/media/u/" itself and "/media/u/STICK/sub" fail.
bool Below(const std::string& path, const std::string& root) {
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
         path.find('/', root.size()) == std::string::npos;
}

}  // namespace

std::vector<RemovableMount> ParseRemovableMounts(std::string_view mountinfo,
                                                 std::string_view user) {
  std::vector<RemovableMount> mounts;
  // Without a user name the roots would be "/media//" and the like, so nothing is listed.
  if (user.empty()) return mounts;
  const std::string roots[] = {"/media/" + std::string(user) + "/",
                               "/run/media/" + std::string(user) + "/"};
  size_t pos = 0;
  while (pos < mountinfo.size()) {
    size_t end = mountinfo.find('\n', pos);
    if (end == std::string_view::npos) end = mountinfo.size();
    const std::vector<std::string_view> fields = Fields(mountinfo.substr(pos, end - pos));
    pos = end + 1;
    // id parent major:minor root mount-point options [optional...] - type source super-options
    if (fields.size() < 7) continue;
    // The optional fields vary in number, so the "-" separator is searched from field 6 on. The
    // source device is the second field after it and must exist.
    size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (dash + 2 >= fields.size()) continue;
    RemovableMount mount;
    mount.mountPoint = Unescape(fields[4]);
    if (!Below(mount.mountPoint, roots[0]) && !Below(mount.mountPoint, roots[1])) continue;
    mount.device = Unescape(fields[dash + 2]);
    // The label is the last component of the mount point, such as "STICK" for "/media/u/STICK".
    mount.label = mount.mountPoint.substr(mount.mountPoint.rfind('/') + 1);
    mounts.push_back(std::move(mount));
  }
  return mounts;
}

std::string CurrentUserName() {
  // Uses the name of the effective user, then $USER. If both are missing the result is empty, and
  // no mounts are then found.
  if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name) {
    return entry->pw_name;
  }
  const char* user = std::getenv("USER");
  return user ? user : "";
}

std::vector<RemovableMount> ListRemovableMounts() {
  // A short-lived watcher whose constructor already took the snapshot.
  MountWatcher watcher;
  return watcher.Mounts();
}

std::vector<RemovableMount> RemovedMounts(const std::vector<RemovableMount>& before,
                                          const std::vector<RemovableMount>& after) {
  std::vector<RemovableMount> removed;
  for (const RemovableMount& mount : before) {
    bool still = false;
    // Compares whole entries, so a mount point that now shows a different device counts as
    // removed.
    for (const RemovableMount& now : after) still = still || now == mount;
    if (!still) removed.push_back(mount);
  }
  return removed;
}

MountWatcher::MountWatcher() : MountWatcher(CurrentUserName()) {}

MountWatcher::MountWatcher(std::string user, std::string table) : m_user(std::move(user)) {
  m_fd = ::open(table.c_str(), O_RDONLY | O_CLOEXEC);
  Refresh();
}

MountWatcher::~MountWatcher() {
  if (m_fd >= 0) ::close(m_fd);
}

bool MountWatcher::WaitForChange(int timeoutMs) {
  if (m_fd < 0) return false;
  // The kernel signals a change of the mount table as POLLPRI. POLLERR is accepted as a change as
  // well.
  pollfd watched{m_fd, POLLPRI, 0};
  int ready;
  do {
    ready = ::poll(&watched, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (watched.revents & (POLLPRI | POLLERR)) != 0;
}

std::string MountWatcher::ReadTable() {
  std::string text;
  if (m_fd < 0) return text;
  char buffer[8192];
  off_t offset = 0;
  for (;;) {
    // pread with an explicit offset always starts at 0 and leaves the file position alone, so each
    // read gets the full current table.
    ssize_t n = ::pread(m_fd, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
  return text;
}

const std::vector<RemovableMount>& MountWatcher::Refresh(std::vector<RemovableMount>* removed) {
  std::vector<RemovableMount> now = ParseRemovableMounts(ReadTable(), m_user);
  // The removed list is worked out against the old snapshot before m_mounts is replaced.
  if (removed) *removed = RemovedMounts(m_mounts, now);
  m_mounts = std::move(now);
  return m_mounts;
}

}  // namespace quillock::platform
