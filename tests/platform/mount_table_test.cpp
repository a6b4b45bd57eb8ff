// The mount table: parsing the kernel's lines, the mount that holds a path,
// and reading the table again through the watch.
#include "platform/mount_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace quillock::platform {
namespace {

// Six lines go in and four come out: the line with a single field and the empty line are dropped,
// and the last line is read though no newline ends it. The kernel's octal escapes in a path are
// undone, \040 to a space and \134 to a backslash.
TEST(MountTable, ParsesLinesAndUndoesTheEscapes) {
  const auto mounts = ParseMountTable(
      "/dev/root / ext4 rw,relatime 0 0\n"
      "/dev/sdb1 /media/anna/USB\\040Stick vfat rw,nosuid 0 0\n"
      "server:/share /mnt/back\\134slash nfs4 rw 0 0\n"
      "broken\n"
      "\n"
      "tmpfs /run/user/1000 tmpfs rw 0 0");
  // ASSERT ends the test here if the count differs, before mounts[3] is read.
  ASSERT_EQ(mounts.size(), 4u);
  EXPECT_EQ(mounts[0], (MountPoint{"/dev/root", "/", "ext4"}));
  EXPECT_EQ(mounts[1], (MountPoint{"/dev/sdb1", "/media/anna/USB Stick", "vfat"}));
  // The C++ literal holds a single backslash, the one that \134 stood for.
  EXPECT_EQ(mounts[2].path, "/mnt/back\\slash");
  EXPECT_EQ(mounts[3].type, "tmpfs");
}

// Two entries share the same mount path; the later one in the table is expected, as it is the one
// mounted over the other.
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
  // The third path starts with the characters of the USB mount path but goes on with 's' rather
  // than '/', so only the root mount holds it.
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
  // A relative path is held by no mount here.
  EXPECT_EQ(MountOf("relative/file", {{"/dev/sdb1", "/media/x", "vfat"}}), nullptr);
}

TEST(MountTable, TheWatchReadsTheTableAgain) {
  char name[] = "/tmp/quillock-mounts-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // watch reads it.
  std::ofstream(name) << "/dev/root / ext4 rw 0 0\n/dev/sdb1 /media/a vfat rw 0 0\n";
  MountTableWatch watch(name);
  ASSERT_GE(watch.Descriptor(), 0);
  EXPECT_EQ(watch.Read().size(), 2u);
  // Truncates the file to one line; the second Read must see the change, so Read does not hand
  // back the first result again.
  std::ofstream(name) << "/dev/root / ext4 rw 0 0\n";
  EXPECT_EQ(watch.Read().size(), 1u);
  std::remove(name);
  // This process's own table always has the root.
  const auto own = ReadMountTable();
  ASSERT_FALSE(own.empty());
  EXPECT_NE(MountOf("/", own), nullptr);
  // A table file that cannot be opened reads as an empty list.
  EXPECT_TRUE(MountTableWatch("/nonexistent/mounts").Read().empty());
}

}  // namespace
}  // namespace quillock::platform
