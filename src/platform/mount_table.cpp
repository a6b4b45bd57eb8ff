#include "platform/mount_table.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>

namespace quillock::platform {
namespace {

// Undoes the octal escapes the kernel writes for blanks, tabs, newlines and
// backslashes.
std::string Unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// The whole table from its start, whatever was read before.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[8192];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
  return text;
}

// Whether `dir` is `path` itself or one of its parent directories.
bool IsDirectoryPrefix(const std::string& dir, const std::string& path) {
  if (dir == "/") return !path.empty() && path.front() == '/';
  if (path.compare(0, dir.size(), dir) != 0) return false;
  return path.size() == dir.size() || path[dir.size()] == '/';
}

}  // namespace

std::vector<MountPoint> ParseMountTable(std::string_view mountinfo) {
  std::vector<MountPoint> mounts;
  while (!mountinfo.empty()) {
    const size_t end = mountinfo.find('\n');
    const std::string_view line = mountinfo.substr(0, end);
    mountinfo = end == std::string_view::npos ? std::string_view() : mountinfo.substr(end + 1);
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.size() < 7) continue;
    size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (dash + 2 >= fields.size()) continue;
    MountPoint mount;
    const std::string_view id = fields[0];
    if (std::from_chars(id.data(), id.data() + id.size(), mount.id).ec != std::errc()) continue;
    mount.path = Unescape(fields[4]);
    mount.type = Unescape(fields[dash + 1]);
    mount.device = Unescape(fields[dash + 2]);
    mounts.push_back(std::move(mount));
  }
  return mounts;
}

std::vector<MountPoint> ReadMountTable(const std::filesystem::path& table) {
  return MountTableWatch(table).Read();
}

const MountPoint* MountOf(const std::filesystem::path& path,
                          const std::vector<MountPoint>& mounts) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) resolved = path.lexically_normal();
  const std::string text = resolved.string();
  const MountPoint* best = nullptr;
  for (const MountPoint& mount : mounts) {
    if (!IsDirectoryPrefix(mount.path, text)) continue;
    // Later entries are mounted over earlier ones at the same place.
    if (!best || mount.path.size() >= best->path.size()) best = &mount;
  }
  return best;
}

MountTableWatch::MountTableWatch(const std::filesystem::path& table) {
  m_fd = ::open(table.c_str(), O_RDONLY | O_CLOEXEC);
}

MountTableWatch::~MountTableWatch() {
  if (m_fd >= 0) ::close(m_fd);
}

bool MountTableWatch::WaitForChange(int timeoutMs) {
  if (m_fd < 0) return false;
  pollfd watched{m_fd, POLLPRI, 0};
  int ready;
  do {
    ready = ::poll(&watched, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (watched.revents & (POLLPRI | POLLERR)) != 0;
}

std::vector<MountPoint> MountTableWatch::Read() {
  if (m_fd < 0) return {};
  return ParseMountTable(ReadAll(m_fd));
}

}  // namespace quillock::platform
