// The mount table: parsing the kernel's lines, the mount that holds a path,
// and reading the table again through the watch, which notices mounts that
// come and go.
#include "platform/mount_table.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace quillock::platform {
namespace {

TEST(MountTable, ParsesLinesAndUndoesTheEscapes) {
  const auto mounts = ParseMountTable(
      "30 1 8:1 / / rw,relatime shared:1 - ext4 /dev/root rw\n"
      "81 30 8:17 / /media/anna/USB\\040Stick rw,nosuid shared:40 master:2 - vfat /dev/sdb1 rw\n"
      "82 30 0:60 / /mnt/back\\134slash rw - nfs4 server:/share rw\n"
      "broken\n"
      "83 30 0:61 / /no/dash rw shared:3 ext4 /dev/sdc1 rw\n"
      "x 30 0:62 / /bad/id rw - ext4 /dev/sdd1 rw\n"
      "\n"
      "84 30 0:50 / /run/user/1000 rw - tmpfs tmpfs rw");
  ASSERT_EQ(mounts.size(), 4u);
  EXPECT_EQ(mounts[0], (MountPoint{"/dev/root", "/", "ext4", 30}));
  EXPECT_EQ(mounts[1], (MountPoint{"/dev/sdb1", "/media/anna/USB Stick", "vfat", 81}));
  EXPECT_EQ(mounts[2].path, "/mnt/back\\slash");
  EXPECT_EQ(mounts[2].device, "server:/share");
  EXPECT_EQ(mounts[3].type, "tmpfs");
}

TEST(MountTable, TheLongestMountPointThatHoldsThePathWins) {
  const std::vector<MountPoint> mounts = {
      {"/dev/root", "/", "ext4"},
      {"/dev/sdb1", "/media/anna/USB", "vfat"},
      {"/dev/sdc1", "/media/anna/USB/inner", "ext4"},
      {"/dev/sdd1", "/media/anna/USB", "exfat"},  // mounted over the first
  };
  struct Case {
    const char* path;
    const char* device;
  };
  const Case cases[] = {
      {"/media/anna/USB/pw.kvault", "/dev/sdd1"},
      {"/media/anna/USB/inner/x/pw.kvault", "/dev/sdc1"},
      {"/media/anna/USBstick/pw.kvault", "/dev/root"},  // not a directory prefix
      {"/home/anna/pw.kvault", "/dev/root"},
  };
  for (const Case& c : cases) {
    const MountPoint* mount = MountOf(c.path, mounts);
    ASSERT_NE(mount, nullptr) << c.path;
    EXPECT_EQ(mount->device, c.device) << c.path;
  }
  EXPECT_EQ(MountOf("relative/file", {{"/dev/sdb1", "/media/x", "vfat"}}), nullptr);
}

TEST(MountTable, TheWatchReadsTheTableAgain) {
  char name[] = "/tmp/quillock-mounts-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(name) << "30 1 8:1 / / rw - ext4 /dev/root rw\n"
                         "81 30 8:17 / /media/a rw - vfat /dev/sdb1 rw\n";
  MountTableWatch watch(name);
  ASSERT_GE(watch.Descriptor(), 0);
  EXPECT_EQ(watch.Read().size(), 2u);
  std::ofstream(name) << "30 1 8:1 / / rw - ext4 /dev/root rw\n";
  EXPECT_EQ(watch.Read().size(), 1u);
  std::remove(name);
  // This process's own table always has the root.
  const auto own = ReadMountTable();
  ASSERT_FALSE(own.empty());
  EXPECT_NE(MountOf("/", own), nullptr);
  EXPECT_TRUE(MountTableWatch("/nonexistent/mounts").Read().empty());
  EXPECT_FALSE(MountTableWatch("/nonexistent/mounts").WaitForChange(0));
}

TEST(MountTable, TheWatchNoticesAMountAndItsRemoval) {
  MountTableWatch watch;
  ASSERT_GE(watch.Descriptor(), 0);
  EXPECT_FALSE(watch.WaitForChange(0));

  // A mount of our own shows as a change (needs the right to mount).
  const std::filesystem::path point =
      std::filesystem::temp_directory_path() / ("quillock-mount-" + std::to_string(::getpid()));
  std::filesystem::create_directory(point);
  if (::mount("none", point.c_str(), "tmpfs", 0, "size=64k") != 0) {
    std::filesystem::remove(point);
    GTEST_SKIP() << "no right to mount here";
  }
  EXPECT_TRUE(watch.WaitForChange(1000));
  const std::vector<MountPoint> mounted = watch.Read();
  const MountPoint* ours = MountOf(point / "pw.kvault", mounted);
  ASSERT_NE(ours, nullptr);
  EXPECT_EQ(ours->type, "tmpfs");
  EXPECT_GT(ours->id, 0);
  EXPECT_FALSE(watch.WaitForChange(0));
  ::umount(point.c_str());
  EXPECT_TRUE(watch.WaitForChange(1000));
  EXPECT_NE(MountOf(point / "pw.kvault", watch.Read())->path, point.string());
  std::filesystem::remove(point);
}

}  // namespace
}  // namespace quillock::platform
