/*
 * Turns mount-table text into device, path and type entries, undoing the kernel's octal escapes.
 * It then finds the entry that holds a path by the longest directory prefix. ReadMountTable opens
 * the file for one read. MountTableWatch keeps one descriptor open and rereads it from the start
 * on each Read, so the same descriptor can be polled between reads.
 */
#include "platform/mount_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

namespace quillock::platform {
namespace {

// Undoes the octal escapes the kernel writes for blanks, tabs, newlines and
// backslashes.
std::string Unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    // The check i + 3 < size makes sure all three digits exist, so a trailing or short escape is
    // copied as it is. The first digit is limited to 0 to 3, keeping the value at 255 or below.
    // For example, "\040" gives 0*64 + 4*8 + 0 = 32, a blank.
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

std::string ReadAll(int fd) {
  std::string text;
  // Rewinding first lets a descriptor that stays open read the whole table again. If the seek
  // fails, the result is empty text.
  if (::lseek(fd, 0, SEEK_SET) < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // An interrupted read is retried. Any other error ends reading and keeps what was read so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

// Whether `dir` is `path` itself or one of its parent directories.
bool IsDirectoryPrefix(const std::string& dir, const std::string& path) {
  // The root needs its own case, since the general test would ask for a '/' after "/". For
  // example, "/mnt" holds "/mnt/x" but not "/mnt2", because '2' follows the prefix.
  if (dir == "/") return !path.empty() && path.front() == '/';
  if (path.compare(0, dir.size(), dir) != 0) return false;
  return path.size() == dir.size() || path[dir.size()] == '/';
}

}  // namespace

std::vector<MountPoint> ParseMountTable(std::string_view text) {
  std::vector<MountPoint> mounts;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::vector<std::string_view> fields = Fields(line);
    // Empty lines and lines without a type are skipped.
    if (fields.size() < 3) continue;
    mounts.push_back({Unescape(fields[0]), Unescape(fields[1]), Unescape(fields[2])});
  }
  return mounts;
}

std::vector<MountPoint> ReadMountTable(const std::filesystem::path& table) {
  const int fd = ::open(table.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::vector<MountPoint> mounts = ParseMountTable(ReadAll(fd));
  ::close(fd);
  return mounts;
}

const MountPoint* MountOf(const std::filesystem::path& path,
                          const std::vector<MountPoint>& mounts) {
  std::error_code error;
  // Symbolic links are resolved for the part of the path that exists. On error, the path is
  // normalised lexically instead.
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

std::vector<MountPoint> MountTableWatch::Read() {
  if (m_fd < 0) return {};
  return ParseMountTable(ReadAll(m_fd));
}

}  // namespace quillock::platform
