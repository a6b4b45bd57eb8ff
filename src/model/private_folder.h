#pragma once
// The program's private temporary folders, where decrypted copies of embedded
// files, SubScript files and downloads are written while it runs.
//
// A folder is "quillock-<uid>-<pid>-<start>-XXXXXX" below the temporary root
// ($XDG_RUNTIME_DIR, else the system's temporary folder), mode 0700: the user
// id, the process id and the start time of its owner (clock ticks since boot,
// field 22 of /proc/<pid>/stat) and a random part. The owner holds an
// exclusive flock on the folder itself for as long as it uses it.
//
// A run that ends without cleaning up (kill -9, a crash) leaves its folder
// behind with whatever was in it. At start both programs call
// RemoveStalePrivateFolders, which removes a folder of the root only when
//   - its name has this form and carries the caller's user id,
//   - it is a folder, not a symbolic link, and the caller owns it,
//   - its owner no longer runs: there is no process of that id, or one that
//     started at another time (the id was given to a new process), and
//   - its lock can be taken (nobody uses it).
// Removing never follows a symbolic link (a link is removed, not what it
// points to) and does not go into other file systems mounted below the
// folder. Other users' folders, folders of the older form without a process
// id and anything else in the root are left alone.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quillock {

// $XDG_RUNTIME_DIR when it is set to a folder, else the system's temporary folder.
std::filesystem::path DefaultTemporaryRoot();

// The start time of a process (clock ticks since boot); nothing when there is
// no such process.
std::optional<uint64_t> ProcessStartTime(pid_t pid);

class CPrivateFolder {
 public:
  CPrivateFolder() = default;
  // Lets go of the folder as Release does.
  ~CPrivateFolder();
  CPrivateFolder(const CPrivateFolder&) = delete;
  CPrivateFolder& operator=(const CPrivateFolder&) = delete;

  // Makes a new folder below root and locks it; false when that failed (the
  // object holds no folder then). A folder held before is let go first.
  bool Create(const std::filesystem::path& root);
  bool IsOpen() const { return m_lock >= 0; }
  // The folder; empty when none is held.
  const std::filesystem::path& Path() const { return m_path; }
  // Removes the folder when it is empty and lets it go; false (and still
  // held) when something is in it.
  bool RemoveIfEmpty();
  // Removes the folder with everything in it (without following links) and
  // lets it go.
  void RemoveAll();
  // Unlocks the folder and forgets it; the folder stays where it is.
  void Release();

 private:
  std::filesystem::path m_path;
  int m_lock = -1;  // the folder, opened and flock'ed
};

// Removes the stale private folders of this user below root (see above);
// returns how many were removed.
int RemoveStalePrivateFolders(const std::filesystem::path& root = DefaultTemporaryRoot());

// A private folder for the whole process (made on first use below the default
// root, removed with its contents at exit); empty when it cannot be made.
std::filesystem::path ProcessPrivateFolder();

}  // namespace quillock
