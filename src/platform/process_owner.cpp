/*
 * Judges processes by reading /proc/<pid>/status and the exe link. A process counts as the user's
 * only when every id on its Uid: line equals getuid(). A missing process, a missing line or a
 * malformed line gives kUnknown.
 */
#include "platform/process_owner.h"

#include <limits.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace quillock::platform {
namespace {

std::string ProcPath(std::int64_t processId, const char* name) {
  return "/proc/" + std::to_string(processId) + "/" + name;
}

}  // namespace

OwnerTrust TrustOfUser(uid_t userId) {
  return userId == getuid() ? OwnerTrust::kSameUser : OwnerTrust::kOtherUser;
}

OwnerTrust TrustOfProcess(std::int64_t processId) {
  if (processId <= 0) return OwnerTrust::kUnknown;
  std::ifstream status(ProcPath(processId, "status"));
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with("Uid:")) continue;
    std::istringstream ids(line.substr(4));
    long long id = 0;
    int count = 0;
    bool same = true;
    while (ids >> id) {
      ++count;
      if (id != static_cast<long long>(getuid())) same = false;
    }
    // The Uid: line lists real, effective, saved and file system ids. Any other count is treated
    // as unreadable.
    if (count != 4) return OwnerTrust::kUnknown;
    return same ? OwnerTrust::kSameUser : OwnerTrust::kOtherUser;
  }
  return OwnerTrust::kUnknown;
}

WindowOwnership OwnershipOfProcess(std::int64_t processId) {
  const OwnerTrust trust = TrustOfProcess(processId);
  // A process that is gone names no one.
  if (trust == OwnerTrust::kUnknown) return {};
  return {processId, trust};
}

std::string ProcessExecutable(std::int64_t processId) {
  if (processId <= 0) return {};
  // readlink writes no terminating null, so the buffer is cut to the returned length.
  std::string path(PATH_MAX, '\0');
  const ssize_t length = readlink(ProcPath(processId, "exe").c_str(), path.data(), path.size());
  if (length <= 0) return {};
  path.resize(static_cast<std::size_t>(length));
  constexpr std::string_view kDeleted = " (deleted)";
  // The kernel appends " (deleted)" to the link when the executable was removed or replaced on
  // disk. Stripping it keeps the original path.
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  return path;
}

}  // namespace quillock::platform
