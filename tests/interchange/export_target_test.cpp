// Where an export may write: the password file it is made from never (under
// any of its names), another password file only when the user agreed, and
// only in the password-file format; anything else as any secret file.
#include "interchange/export_target.h"

#include <gtest/gtest.h>

#include <functional>

#include "framework/format.h"
#include "framework/paths.h"
#include "framework/secret_file.h"
#include "interchange/export_run.h"
#include "interchange_fixture.h"

namespace quillock::test {
namespace {

namespace fs = std::filesystem;

// What an export into the target does: written, or refused with this text
// (%1 is the target).
enum Outcome { kWritten, kRefusedSource, kRefusedKeep, kRefusedPlain };

// Builds the text a refusal must carry, formatted with the target path. kWritten gives the empty
// string, which both the check and the export must leave when they do not refuse.
std::u16string Expected(Outcome outcome, const fs::path& target) {
  const std::u16string name = FromFsPath(target);
  switch (outcome) {
    case kRefusedSource:
      return FormText(21280, "%s", name);
    case kRefusedKeep:
      return FormText(21282, "%s", name);
    case kRefusedPlain:
      return FormText(21050, "%s", name);
    default:
      return {};
  }
}

// One target setup with its expected kind and its outcome for each of the three export runs.
struct TargetCase {
  const char* name;
  // Makes the target beside the source and the other password file.
  std::function<fs::path(const TempDir& dir)> make;
  ExportTargetKind kind;
  // Unconfirmed password-file export.
  Outcome kvault;           // password-file export, not confirmed
  Outcome kvaultConfirmed;  // password-file export, replacing confirmed
  Outcome text;             // an unencrypted export, even when "confirmed"
};

TEST(ExportTarget, TheSourceUnderAnyNameAndOtherPasswordFilesAreProtected) {
  // Every case is run three times, each in a fresh directory, so a written target never leaks into
  // the next run.
  const TargetCase cases[] = {
      {"a new file", [](const TempDir& d) { return d / "new.out"; }, ExportTargetKind::kNew,
       kWritten, kWritten, kWritten},
      {"an ordinary text file",
       [](const TempDir& d) {
         WriteFile(d / "notes.txt", "old notes");
         return d / "notes.txt";
       },
       ExportTargetKind::kOrdinaryFile, kWritten, kWritten, kWritten},
      {"the source file", [](const TempDir& d) { return d / "main.kvault"; },
       ExportTargetKind::kSourceFile, kRefusedSource, kRefusedSource, kRefusedSource},
      {"a symbolic link to the source",
       [](const TempDir& d) {
         // The relative link resolves inside the same directory to main.kvault.
         fs::create_symlink("main.kvault", d / "link.kvault");
         return d / "link.kvault";
       },
       ExportTargetKind::kSourceFile, kRefusedSource, kRefusedSource, kRefusedSource},
      {"a hard link to the source",
       [](const TempDir& d) {
         // A hard link is the same file under a ".txt" name, so it is still the source.
         fs::create_hard_link(d / "main.kvault", d / "hard.txt");
         return d / "hard.txt";
       },
       ExportTargetKind::kSourceFile, kRefusedSource, kRefusedSource, kRefusedSource},
      {"the source by another path",
       [](const TempDir& d) {
         fs::create_directory(d / "sub");
         // "sub/../." leads back to the directory, so this path names main.kvault.
         return d / "sub" / ".." / "." / "main.kvault";
       },
       ExportTargetKind::kSourceFile, kRefusedSource, kRefusedSource, kRefusedSource},
      {"another password file named like a text file",
       [](const TempDir& d) { return d / "other.txt"; }, ExportTargetKind::kPasswordFile,
       kRefusedKeep, kWritten, kRefusedPlain},
      {"a symbolic link to another password file",
       [](const TempDir& d) {
         fs::create_symlink("other.txt", d / "other-link.kvault");
         return d / "other-link.kvault";
       },
       ExportTargetKind::kPasswordFile, kRefusedKeep, kWritten, kRefusedPlain},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    const struct {
      const char* name;
      int format;
      bool confirmed;
      Outcome outcome;
    } runs[] = {{"kvault", kExportKVault, false, c.kvault},
                {"kvault, confirmed", kExportKVault, true, c.kvaultConfirmed},
                {"text, confirmed", kExportText, true, c.text}};
    for (const auto& [run, format, confirmed, outcome] : runs) {
      SCOPED_TRACE(run);
      TempDir dir;
      auto doc = NewDoc();
      AddObject(*AddNode(*doc, nullptr, u"Mail"), kKindPassword, u"Password", u"secret");
      AddNode(*doc, nullptr, u"Internet", true);
      // A saved source gives GetPath a value, which ClassifyExportTarget and ExportTargetRefusal
      // compare targets against.
      ASSERT_TRUE(doc->SaveAs(dir / "main.kvault"));
      {
        auto other = NewDoc();
        AddNode(*other, nullptr, u"Other");
        ASSERT_TRUE(other->SaveAs(dir / "other.txt"));
      }
      const fs::path target = c.make(dir);
      EXPECT_EQ(ClassifyExportTarget(target, doc->GetPath()), c.kind);
      const std::string source = ReadFile(dir / "main.kvault");
      const std::string other = ReadFile(dir / "other.txt");

      CExportRequest request;
      request.format = format;
      request.target = target;
      request.replacePasswordFile = confirmed;
      // The check alone must give exactly the refusal RunExport later reports, so a caller can
      // warn before writing.
      EXPECT_EQ(ExportTargetRefusal(doc->GetPath(), request), Expected(outcome, target));
      std::u16string error;
      const bool written = RunExport(*doc, nullptr, request, &error);
      EXPECT_EQ(written, outcome == kWritten);
      EXPECT_EQ(error, Expected(outcome, target));
      // The source bytes must be unchanged after every run, whether the export was written or
      // refused.
      EXPECT_EQ(ReadFile(dir / "main.kvault"), source);
      if (!written) {
        // A refused export leaves the other password file byte for byte as it was.
        EXPECT_EQ(ReadFile(dir / "other.txt"), other);
        continue;
      }
      // The written file is a password file exactly when the password-file format was chosen.
      EXPECT_EQ(IsPasswordFile(target), format == kExportKVault);
      if (format == kExportKVault) {
        CMainDoc exported;
        exported.OpenWithPassword(target, u"pw", true);
        // The empty Internet folder is not in the export; only Mail and its password are.
        EXPECT_EQ(Dump(*exported.GetRoot()), "[E] Mail\n  password Password=secret\n");
      }
    }
  }
}

// With an empty source path, an existing file is ordinary and a missing one is new. A missing
// target counts as new even when it equals the source path.
TEST(ExportTarget, ADocumentWithoutAFileHasNoSourceToProtect) {
  TempDir dir;
  WriteFile(dir / "a.txt", "x");
  EXPECT_EQ(ClassifyExportTarget(dir / "a.txt", {}), ExportTargetKind::kOrdinaryFile);
  EXPECT_EQ(ClassifyExportTarget(dir / "none", {}), ExportTargetKind::kNew);
  EXPECT_EQ(ClassifyExportTarget(dir / "none", dir / "none"), ExportTargetKind::kNew);
}

}  // namespace
}  // namespace quillock::test
