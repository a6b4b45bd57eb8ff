// Every failure of the core can be caught as PError and tells its kind and
// the file it concerns.
#include <gtest/gtest.h>

#include <functional>

#include "framework/error.h"
#include "framework/text_file.h"
#include "model/model_fixture.h"
#include "storage/archive.h"
#include "storage/crypt_object.h"

namespace quillock {
namespace {

// Each case must throw something derived from PError; an exception of any other type is not caught
// by the loop below and leaves the test.
TEST(ErrorRoot, FailuresOfEveryLayerCarryTheirKindAndFile) {
  test::TempDir dir;
  const std::filesystem::path missing = dir / "missing.kvault";
  const std::filesystem::path text = dir / "bad.txt";
  // The middle byte does not form valid UTF-8 with the newline after it, so reading this file as
  // UTF-8 has to fail.
  test::WriteFileBytes(text, {'a', 0xE9, '\n'});
  const std::filesystem::path damaged = dir / "damaged.kvault";
  test::WriteFileBytes(damaged, {0xFF, 0xFF, 0x02, 0x00, 0x0C, 0x00, 'C'});
  const std::filesystem::path good = dir / "good.kvault";
  // The file is saved with password "pw", so opening it with "no" below reaches the password check
  // and not a not-found or damaged failure.
  ASSERT_TRUE(test::NewDoc(kCipherAES, u"pw")->SaveAs(good));

  // Each case pairs an action that must throw with the kind and path the caught PError has to
  // report; an empty path stands for a failure that concerns no file.
  const struct {
    const char* what;
    std::function<void()> fail;
    ErrorKind kind;
    std::filesystem::path path;
  } cases[] = {
      {"text file not found",
       [&] {
         PTextFile file;
         // The return value of Open is not looked at; only a throw passes this case.
         file.Open(missing, PTextFile::modeRead);
       },
       ErrorKind::File, missing},
      {"text file not in its encoding",
       [&] {
         PTextFile file;
         // The expected error may come from Open or from ReadString; the case passes with either.
         file.SetEncoding(PTextFile::kUtf8);
         file.Open(text, PTextFile::modeRead);
         std::u16string line;
         file.ReadString(line);
       },
       ErrorKind::Encoding, text},
      {"whole file not found", [&] { ReadWholeFile(missing); }, ErrorKind::File, missing},
      {"archive read past its end",
       [] {
         const uint8_t one = 1;
         // A one-byte buffer cannot hold the four bytes of a DWORD, so the read runs past the end
         // and there is no file to name.
         CArchive ar(std::span(&one, 1));
         ar.ReadDword();
       },
       ErrorKind::Damaged,
       {}},
      {"re-keying", [] { throw CCMPException(); }, ErrorKind::Mismatch, {}},
      {"document damaged", [&] { CMainDoc().OpenWithPassword(damaged, u"pw", false); },
       ErrorKind::Damaged, damaged},
      {"document wrong password", [&] { CMainDoc().OpenWithPassword(good, u"no", false); },
       ErrorKind::WrongPassword, good},
      {"document not found", [&] { CMainDoc().OpenWithPassword(missing, u"pw", false); },
       ErrorKind::File, missing},
  };
  for (const auto& c : cases) {
    try {
      // ADD_FAILURE after the call is reached only when the action returns without throwing.
      c.fail();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const PError& e) {
      EXPECT_EQ(e.GetErrorKind(), c.kind) << c.what;
      EXPECT_EQ(e.GetPath(), c.path) << c.what;
      // Kind and path alone are not enough: every error also has to carry a message that is not
      // empty.
      EXPECT_NE(std::string(e.what()), "") << c.what;
    }
  }
}

TEST(ErrorRoot, OneFileExceptionWithTheFrameworksTextsOrAnAction) {
  // The framework's text for the kind, or an action with the system's reason;
  // both name the file, and the system error picks the same kind either way.
  const PFileException framework = PFileException::FromErrno(ENOENT, "/a/x.txt");
  EXPECT_EQ(framework.GetErrorMessage(), u"The file /a/x.txt was not found.");
  // ForAction puts the verb and the quoted path before the system's text for the errno, and keeps
  // the errno as it was given.
  const PFileException action = PFileException::ForAction("save", "/a/x.kvault", ENOSPC);
  EXPECT_STREQ(action.what(), "Cannot save \"/a/x.kvault\": No space left on device");
  EXPECT_EQ(action.GetKind(), PFileException::Kind::DiskFull);
  EXPECT_EQ(action.GetErrno(), ENOSPC);
  const struct {
    int error;
    PFileException::Kind kind;
  } kinds[] = {
      {ENOENT, PFileException::Kind::NotFound},      {EACCES, PFileException::Kind::AccessDenied},
      {EAGAIN, PFileException::Kind::InUse},         {EDQUOT, PFileException::Kind::DiskFull},
      {ENAMETOOLONG, PFileException::Kind::BadPath}, {EIO, PFileException::Kind::HardIO}};
  // For each errno the table is checked through both constructors, so a kind mapping that differs
  // between them fails here.
  for (const auto& k : kinds) {
    EXPECT_EQ(PFileException::FromErrno(k.error, "f").GetKind(), k.kind) << k.error;
    EXPECT_EQ(PFileException::ForAction("open", "f", k.error).GetKind(), k.kind) << k.error;
  }
}

}  // namespace
}  // namespace quillock
