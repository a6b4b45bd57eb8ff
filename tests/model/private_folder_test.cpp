// Private temporary folders: a killed run's folder is removed at the next
// start, a running process's folder stays, and the removal follows no link
// and touches nothing but this user's stale folders.
#include "model/private_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "model/model_fixture.h"

namespace quillock {
namespace {

namespace fs = std::filesystem;

// A child process that makes a private folder below root, writes a script
// file into it (and a link to victim, when given) and then waits to be
// killed. The folder's path comes back through a pipe.
class FolderOwner {
 public:
  FolderOwner(const fs::path& root, const fs::path& victim = {}) {
    int channel[2];
    if (::pipe(channel) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(channel[0]);
      CPrivateFolder folder;
      if (!folder.Create(root)) ::_exit(1);
      std::ofstream(folder.Path() / "tmpscrip.sh") << "echo secret\n";
      if (!victim.empty()) fs::create_symlink(victim, folder.Path() / "link");
      const std::string path = folder.Path().string() + "\n";
      if (::write(channel[1], path.data(), path.size()) < 0) ::_exit(1);
      for (;;) ::pause();
    }
    ::close(channel[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0) {
      m_path.append(buffer, static_cast<size_t>(n));
      if (m_path.back() == '\n') break;
    }
    ::close(channel[0]);
    if (!m_path.empty() && m_path.back() == '\n') m_path.pop_back();
  }
  ~FolderOwner() { Kill(); }

  const fs::path Path() const { return m_path; }
  // kill -9, as a crash or an impatient user would, and reaps it.
  void Kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
  std::string m_path;
};

std::string OwnName(pid_t pid, uint64_t start, const std::string& random = "abcdef") {
  return "quillock-" + std::to_string(::getuid()) + "-" + std::to_string(pid) + "-" +
         std::to_string(start) + "-" + random;
}

TEST(PrivateFolderTest, TheFolderOfAKilledRunIsRemovedAndALiveOnesStays) {
  test::TempDir root;
  test::TempDir outside;
  const fs::path victim = outside / "keep.txt";
  std::ofstream(victim) << "not ours to delete";

  // This process's own folder, made before the children are: theirs carry
  // their own process ids.
  CPrivateFolder own;
  ASSERT_TRUE(own.Create(root.path()));
  FolderOwner killed(root.path(), victim);
  FolderOwner alive(root.path());
  ASSERT_FALSE(killed.Path().empty());
  ASSERT_FALSE(alive.Path().empty());
  EXPECT_EQ(fs::status(killed.Path()).permissions(), fs::perms::owner_all);
  EXPECT_TRUE(killed.Path().filename().string().starts_with("quillock-" +
                                                            std::to_string(::getuid()) + "-"));

  // While both run, nothing goes.
  EXPECT_EQ(RemoveStalePrivateFolders(root.path()), 0);
  EXPECT_TRUE(fs::exists(killed.Path() / "tmpscrip.sh"));

  killed.Kill();
  EXPECT_EQ(RemoveStalePrivateFolders(root.path()), 1);
  EXPECT_FALSE(fs::exists(killed.Path()));
  EXPECT_TRUE(fs::exists(alive.Path() / "tmpscrip.sh"));
  // The link inside was removed, not what it pointed to.
  EXPECT_TRUE(fs::exists(victim));

  // This process's own folder stays too.
  EXPECT_TRUE(fs::is_directory(own.Path()));
  own.RemoveAll();

  alive.Kill();
  EXPECT_EQ(RemoveStalePrivateFolders(root.path()), 1);
  EXPECT_TRUE(fs::is_empty(root.path()));
}

TEST(PrivateFolderTest, AReusedProcessIdDoesNotKeepAFolder) {
  test::TempDir root;
  const std::optional<uint64_t> start = ProcessStartTime(::getpid());
  ASSERT_TRUE(start.has_value());
  // Named after this process but with another start time: the process that
  // made it has ended and its id went to this one.
  const fs::path reused = root / OwnName(::getpid(), *start + 1);
  // Named after this process as it is, not yet locked: a folder its owner
  // is making at this moment.
  const fs::path making = root / OwnName(::getpid(), *start, "ghijkl");
  for (const fs::path& folder : {reused, making}) {
    fs::create_directory(folder);
    std::ofstream(folder / "tmpscrip.sh") << "echo secret\n";
  }
  EXPECT_EQ(RemoveStalePrivateFolders(root.path()), 1);
  EXPECT_FALSE(fs::exists(reused));
  EXPECT_TRUE(fs::exists(making / "tmpscrip.sh"));
}

TEST(PrivateFolderTest, OnlyThisUsersRealStaleFoldersAreTouched) {
  test::TempDir root;
  test::TempDir outside;
  std::ofstream(outside / "keep.txt") << "not ours to delete";
  // A process id that no longer runs.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);

  struct Case {
    std::string name;
    bool removed;
  };
  const Case cases[] = {
      {OwnName(dead, 1, "aaaaaa"), true},
      // A link planted with a stale folder's name.
      {OwnName(dead, 1, "link00"), false},
      // Another user's name, the older form without a process id, and
      // names that only look alike.
      {"quillock-" + std::to_string(::getuid() + 1) + "-" + std::to_string(dead) + "-1-bbbbbb",
       false},
      {"quillock-" + std::to_string(::getuid()) + "-cccccc", false},
      {OwnName(dead, 1, "toolong"), false},
      {"quillock-x-" + std::to_string(dead) + "-1-dddddd", false},
  };
  for (const Case& c : cases) {
    if (c.name.ends_with("link00")) {
      fs::create_directory_symlink(outside.path(), root / c.name);
    } else {
      fs::create_directory(root / c.name);
      std::ofstream(root / c.name / "tmpscrip.sh") << "echo secret\n";
    }
  }
  // A stale-looking folder that belongs to somebody else (only root can
  // give a folder away).
  const fs::path foreign = root / OwnName(dead, 1, "eeeeee");
  const bool canChown = ::getuid() == 0;
  if (canChown) {
    fs::create_directory(foreign);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  }

  EXPECT_EQ(RemoveStalePrivateFolders(root.path()), 1);
  for (const Case& c : cases) {
    EXPECT_EQ(!fs::exists(fs::symlink_status(root / c.name)), c.removed) << c.name;
  }
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  if (canChown) {
    EXPECT_TRUE(fs::exists(foreign));
  }
}

}  // namespace
}  // namespace quillock
