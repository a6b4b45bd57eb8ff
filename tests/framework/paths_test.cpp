/*
 * Tests ExpandPath and ProgramPath. The fixture fixes the program path and sets one environment
 * variable, so the expected texts do not depend on where the tests run. The cases show
 * placeholders replaced without regard to case, unknown ones kept as written, backslashes turned
 * into slashes, "." and ".." steps collapsed, and texts that start with "." resolved against the
 * program folder.
 */
#include "framework/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quillock {
namespace {

class ExpandPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramPath("/opt/quillock/bin/quillock");
    ::setenv("QUILLOCK_TEST_DIR", "/data/x", 1);
  }
  void TearDown() override {
    SetProgramPath({});
    // An empty value clears the path variable, so %KVAULTINI% is not replaced in later tests.
    SetPathVariable(u"KVAULTINI", u"");
    ::unsetenv("QUILLOCK_TEST_DIR");
  }
};

// In "a/../../b" the first ".." cancels "a"; the second cannot climb above a relative start, so it
// stays. At the root, "/../x" simply drops the "..". "..x" is a name, not a step up, and a
// trailing slash is kept.
TEST_F(ExpandPathTest, PlaceholdersRelativeTextsAndNormalisation) {
  SetPathVariable(u"KVAULTINI", u"/media/stick/kvault.ini");
  struct Case {
    std::u16string_view text;
    std::u16string_view expected;
  } cases[] = {
      {u"%EXEDIR%", u"/opt/quillock/bin"},
      {u"%ExeDir%\\kvault07.lng", u"/opt/quillock/bin/kvault07.lng"},
      {u"%ExePath%", u"/opt/quillock/bin/quillock"},
      {u"%KVAULTINI%", u"/media/stick/kvault.ini"},
      {u"%kvaultini%\\..", u"/media/stick"},
      {u"%QUILLOCK_TEST_DIR%/f.kvault", u"/data/x/f.kvault"},
      {u"%quillock_test_dir%/f.kvault", u"/data/x/f.kvault"},  // names ignore case
      {u"%NO_SUCH_VARIABLE_HERE%/f", u"%NO_SUCH_VARIABLE_HERE%/f"},
      {u"100%", u"100%"},
      // Texts beginning with "." are relative to the program folder.
      {u"..\\Backup", u"/opt/quillock/Backup"},
      {u"./data", u"/opt/quillock/bin/data"},
      {u".hidden", u"/opt/quillock/bin/.hidden"},
      // Normalisation.
      {u"/a/./b//c", u"/a/b/c"},
      {u"C:\\x\\.\\y\\\\z", u"C:/x/y/z"},
      {u"\\\\server\\share\\f", u"//server/share/f"},
      {u"/a/b/../c", u"/a/c"},
      {u"/a/b/..", u"/a"},
      {u"/a/b/..x/c", u"/a/b/..x/c"},
      {u"/../x", u"/x"},
      {u"a/../../b", u"../b"},
      {u"/a/b/", u"/a/b/"},
      {u"/", u"/"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandPath(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
  }
  // Long texts beginning with "." are left alone.
  std::u16string longText = u"." + std::u16string(260, u'a');
  EXPECT_EQ(ExpandPath(longText), longText);
}

// With no override, ProgramPath reports the running test binary. An empty path removes the
// override again.
TEST(ProgramPath, IsTheRunningFileUnlessOverridden) {
  EXPECT_EQ(ProgramPath().filename(), "framework_tests");
  SetProgramPath("/somewhere/else/prog");
  EXPECT_EQ(ProgramDir(), "/somewhere/else");
  SetProgramPath({});
  EXPECT_EQ(ProgramPath().filename(), "framework_tests");
}

}  // namespace
}  // namespace quillock
