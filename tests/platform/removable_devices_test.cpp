// Removable devices from the mount table, and noticing changes of the table.
#include "platform/removable_devices.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>

namespace quillock::platform {
namespace {

// Lines in the mountinfo layout: ids, device numbers, root and mount point, options, then a
// varying number of optional fields up to a lone '-', after which come the filesystem type and the
// source. Here the optional fields number zero to two, so type and source sit at no fixed position
// from the start of a line; the last line has no separator at all.
constexpr char kTable[] =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "30 27 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "81 30 8:17 / /media/anna/STICK rw,nosuid,nodev shared:40 - vfat /dev/sdb1 rw,uid=1000\n"
    "82 30 8:33 / /media/anna/My\\040Card rw,nosuid - exfat /dev/mmcblk0p1 rw\n"
    "83 30 8:49 / /run/media/anna/BACKUP rw master:3 unbindable - ext4 /dev/sdc1 rw\n"
    "84 30 8:65 / /media/bert/THEIRS rw - vfat /dev/sdd1 rw\n"
    "85 81 0:50 / /media/anna/STICK/inner rw - tmpfs none rw\n"
    "86 30 0:51 / /media/anna rw - tmpfs none rw\n"
    "broken line\n";

// Of the eight mounts, only the three device mounts under the user's directories in /media and
// /run/media come back, each labelled with the last part of its path; the tmpfs at the user's
// media directory itself and the one inside STICK are left out.
TEST(RemovableDevicesTest, TheUsersMediaMountsAreTheDevices) {
  const std::vector<RemovableMount> expected = {
      {"/media/anna/STICK", "/dev/sdb1", "STICK"},
      {"/media/anna/My Card", "/dev/mmcblk0p1", "My Card"},
      {"/run/media/anna/BACKUP", "/dev/sdc1", "BACKUP"},
  };
  EXPECT_EQ(ParseRemovableMounts(kTable, "anna"), expected);
  EXPECT_EQ(ParseRemovableMounts(kTable, "bert").size(), 1u);
  // An empty user name or an empty table yields no devices.
  EXPECT_TRUE(ParseRemovableMounts(kTable, "").empty());
  EXPECT_TRUE(ParseRemovableMounts("", "anna").empty());
}

TEST(RemovableDevicesTest, RemovedMountsAreThoseThatWentAway) {
  const RemovableMount a{"/media/u/A", "/dev/sdb1", "A"};
  const RemovableMount b{"/media/u/B", "/dev/sdc1", "B"};
  const RemovableMount c{"/media/u/C", "/dev/sdd1", "C"};
  // The result is what the first list has and the second lacks: c, newly added, is not reported.
  EXPECT_EQ(RemovedMounts({a, b}, {b, c}), std::vector<RemovableMount>{a});
  EXPECT_TRUE(RemovedMounts({a}, {a, c}).empty());
}

TEST(RemovableDevicesTest, TheWatcherReadsTheTableAndNoticesAChange) {
  MountWatcher watcher;
  ASSERT_GE(watcher.Fd(), 0);
  EXPECT_EQ(watcher.Mounts(), ListRemovableMounts());
  // With no change since the watcher read the table, a wait of zero returns false at once.
  EXPECT_FALSE(watcher.WaitForChange(0));

  // A mount of our own shows as a change (needs the right to mount).
  const std::filesystem::path point =
      std::filesystem::temp_directory_path() / ("quillock-mount-" + std::to_string(::getpid()));
  std::filesystem::create_directory(point);
  // Mounting needs the right to do so; without it the directory made above is removed before the
  // test is skipped.
  if (::mount("none", point.c_str(), "tmpfs", 0, "size=64k") != 0) {
    std::filesystem::remove(point);
    GTEST_SKIP() << "no right to mount here";
  }
  // A tmpfs in the temporary directory is no removable device, yet it counts as a change: the
  // watcher reports changes of the table as a whole.
  EXPECT_TRUE(watcher.WaitForChange(1000));
  // Refresh takes in the new table, so the same change is not reported again.
  watcher.Refresh();
  EXPECT_FALSE(watcher.WaitForChange(0));
  ::umount(point.c_str());
  EXPECT_TRUE(watcher.WaitForChange(1000));
  std::filesystem::remove(point);
}

}  // namespace
}  // namespace quillock::platform
