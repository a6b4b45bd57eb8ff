// Embedded files and file objects: embedding into the document, loading into
// a file object, names that must stay inside their folder, and the icon taken
// from a program's resources.
#include "model/embedded_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "framework/string_table.h"
#include "framework/unicode.h"
#include "model/file_icon.h"
#include "model/file_object.h"
#include "model/model_fixture.h"
#include "model/pe_image_builder.h"
#include "model/string_ids.h"

namespace quillock {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// --- a small PE file with icon resources ------------------------------------------------

struct Resource {
  // The resource type number; this file uses kIcon for images and kGroup for the groups that list
  // them.
  uint32_t type;
  // For kIcon resources, the id that a group's entries point at.
  uint16_t id;
  std::vector<uint8_t> data;
};

// A PE32 file holding the resources (sorted by type and id, as a resource
// compiler writes them).
std::vector<uint8_t> PeFile(std::vector<Resource> resources) {
  // Sorting by type and then id makes the directory order independent of how a case lists its
  // resources.
  std::sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
    return std::tie(a.type, a.id) < std::tie(b.type, b.id);
  });
  std::vector<test::PeResource> pe;
  // The empty name leaves each resource known by its number alone; data is moved out of the
  // by-value copy.
  for (Resource& r : resources) pe.push_back({r.type, u"", r.id, std::move(r.data)});
  return test::BuildPe(false, pe).bytes;
}

// Each image is listed as {size, icon id}; the 40 passed here equals the length of every IconImage
// below.
std::vector<uint8_t> IconGroup(const std::vector<test::GroupImage>& images) {
  return test::SizedIconGroup(images, 40);
}

// The 40 bytes all equal the marker, so an extracted image shows which icon was chosen, for
// example marker 2 for icon id 2.
std::vector<uint8_t> IconImage(uint8_t marker) {
  return std::vector<uint8_t>(40, marker);
}

// 3 and 14 are the PE resource type numbers for icons and icon groups.
constexpr uint32_t kIcon = 3, kGroup = 14;

TEST(FileIcon, ChoosesTheFirstSmallImageOfTheFirstGroupThatHasOne) {
  struct Case {
    const char* what;
    std::vector<Resource> resources;
    int expectedMarker;  // -1: no icon
  };
  // In the fourth case group 100 comes first and has a 32x32 image, so image 1 wins even though
  // group 101 has a 16x16.
  const std::vector<Case> cases = {
      {"16x16 preferred over 32x32 in one group",
       {{kIcon, 1, IconImage(1)},
        {kIcon, 2, IconImage(2)},
        {kGroup, 100, IconGroup({{32, 1}, {16, 2}})}},
       2},
      {"32x32 when the group has no 16x16",
       {{kIcon, 1, IconImage(1)},
        {kIcon, 2, IconImage(2)},
        {kGroup, 100, IconGroup({{48, 1}, {32, 2}})}},
       2},
      {"a group without 16 or 32 is passed over",
       {{kIcon, 1, IconImage(1)},
        {kIcon, 2, IconImage(2)},
        {kGroup, 100, IconGroup({{48, 1}})},
        {kGroup, 101, IconGroup({{16, 2}})}},
       2},
      {"groups in directory order, not by image size",
       {{kIcon, 1, IconImage(1)},
        {kIcon, 2, IconImage(2)},
        {kGroup, 100, IconGroup({{32, 1}})},
        {kGroup, 101, IconGroup({{16, 2}})}},
       1},
      {"no icon group", {{kIcon, 1, IconImage(1)}}, -1},
      {"the chosen image is missing",
       {{kIcon, 1, IconImage(1)}, {kGroup, 100, IconGroup({{16, 7}})}},
       -1},
      {"only large images", {{kIcon, 1, IconImage(1)}, {kGroup, 100, IconGroup({{64, 1}})}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The PE bytes are built in memory and never written to disk.
    const std::vector<uint8_t> icon = ExtractIconResource(PeFile(c.resources));
    if (c.expectedMarker < 0) {
      EXPECT_TRUE(icon.empty());
    } else {
      EXPECT_EQ(icon, IconImage(static_cast<uint8_t>(c.expectedMarker)));
    }
  }
}

TEST(FileIcon, OtherAndDamagedFilesGiveNoIconAndAreReadSafely) {
  // Empty input and a file that starts with the DOS signature but holds nothing more must both
  // give an empty result.
  EXPECT_TRUE(ExtractIconResource({}).empty());
  const std::vector<uint8_t> text = {'M', 'Z', 'h', 'e', 'l', 'l', 'o'};
  EXPECT_TRUE(ExtractIconResource(text).empty());

  const std::vector<uint8_t> pe = PeFile({{kIcon, 1, IconImage(1)},
                                          {kIcon, 2, IconImage(2)},
                                          {kGroup, 100, IconGroup({{32, 1}, {16, 2}})}});
  ASSERT_FALSE(ExtractIconResource(pe).empty());
  // Every cut-off version and many damaged ones: no crash, no reading outside
  // the buffer (the sanitizer build checks), at most the right icon.
  for (size_t length = 0; length < pe.size(); ++length) {
    // Every prefix of the valid file, from 0 bytes up to one byte short of the whole.
    const std::vector<uint8_t> cut(pe.begin(), pe.begin() + static_cast<long>(length));
    const std::vector<uint8_t> icon = ExtractIconResource(cut);
    // A prefix can still hold every part the lookup reads, so the correct image 2 is allowed as
    // well as an empty result.
    EXPECT_TRUE(icon.empty() || icon == IconImage(2));
  }
  // The fixed seed 7 makes the same damage happen on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> damaged = pe;
    // Each round overwrites four random bytes; the result is ignored, because the file must simply
    // be read without crashing.
    for (int k = 0; k < 4; ++k) damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
    (void)ExtractIconResource(damaged);
  }
}

TEST(FileIcon, IconByExtension) {
  // The extension is matched regardless of case, and an empty or unknown extension gives
  // "unknown".
  EXPECT_EQ(IconNameForExtension(u"PDF"), u"application-pdf");
  EXPECT_EQ(IconNameForExtension(u"txt"), u"text-x-generic");
  EXPECT_EQ(IconNameForExtension(u"jpeg"), u"image-x-generic");
  EXPECT_EQ(IconNameForExtension(u""), u"unknown");
  EXPECT_EQ(IconNameForExtension(u"xyz123"), u"unknown");
}

// --- names that stay inside their folder ---------------------------------------------------

TEST(SafeFileName, KeepsOneNameInsideTheFolder) {
  // Any folder part is dropped and the last name is kept; "..", ".", an empty name and a trailing
  // slash become "file"; tab and line feed are removed; non-ASCII letters stay.
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"report.pdf", u"report.pdf"},
      {u"../../etc/passwd", u"passwd"},
      {u"..\\..\\secret.txt", u"secret.txt"},
      {u"C:\\Users\\me\\a.doc", u"a.doc"},
      {u"/absolute/path.bin", u"path.bin"},
      {u"..", u"file"},
      {u".", u"file"},
      {u"dir/..", u"file"},
      {u"", u"file"},
      {u"trailing/", u"file"},
      {u"tab\there\n.txt", u"tabhere.txt"},
      {u"\u00e4rger \u00b6.txt", u"\u00e4rger \u00b6.txt"},
  };
  for (const auto& [stored, safe] : cases) {
    EXPECT_EQ(SafeFileName(stored), safe) << Utf16ToUtf8(stored);
  }
  // Too long for one name: cut to 255 bytes of UTF-8, the extension kept.
  const std::u16string longName = std::u16string(300, u'\u00e9') + u".txt";
  // 300 copies of é take 600 bytes in UTF-8, plus 4 for ".txt", so the name must be cut.
  const std::u16string cut = SafeFileName(longName);
  EXPECT_TRUE(cut.ends_with(u".txt"));
  EXPECT_LE(Utf16ToUtf8(cut).size(), 255u);
  // More than 250 bytes must remain, which shows the name is cut near the limit rather than far
  // below it.
  EXPECT_GT(Utf16ToUtf8(cut).size(), 250u);
}

class EmbeddedFilesTest : public ::testing::Test {
 protected:
  // Each test gets a fresh document and its own temporary folder.
  void SetUp() override { m_doc = test::NewDoc(); }
  // Writes the bytes under the given name in the temporary folder and returns the full path.
  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = m_dir / name;
    test::WriteFileBytes(path, bytes);
    return path;
  }

  std::unique_ptr<CMainDoc> m_doc;
  TempDir m_dir;
};

TEST_F(EmbeddedFilesTest, EmbedFileAddsARecordWithAFreshIdAndMarksTheDocument) {
  CEntry* entry = test::AddNode(*m_doc, nullptr, u"Mail");
  // The flag is cleared after the entry is added, so IsModified below reflects EmbedFile alone.
  m_doc->SetModifiedFlag(false);
  const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
  CEmbeddedFile* file = EmbedFile(*m_doc, Write("data.bin", bytes));
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(m_doc->IsModified());
  ASSERT_EQ(m_doc->GetEmbeddedFiles().size(), 1u);
  EXPECT_EQ(m_doc->GetEmbeddedFiles()[0].get(), file);
  // The embedded file and the file object inside it both use the document's own key object.
  EXPECT_EQ(file->GetKeyObject(), &m_doc->GetKeyObject());
  EXPECT_EQ(file->GetFile().GetKeyObject(), &m_doc->GetKeyObject());
  EXPECT_GT(file->GetId(), 0);
  // File ids come from the same id space as entries, so this id must differ from the entry's and
  // count as in use.
  EXPECT_NE(file->GetId(), entry->GetId());
  EXPECT_TRUE(m_doc->IdInUse(file->GetId()));
  EXPECT_NE(file->GetCreated(), 0u);
  EXPECT_EQ(file->GetFile().GetFileName(), u"data.bin");
  EXPECT_EQ(file->GetFile().GetSize(), 5u);
  // Plain bytes that are not a PE file carry no icon.
  EXPECT_FALSE(file->GetFile().HasIcon());
  const SecureBytes content = file->GetFile().GetContent();
  EXPECT_EQ(std::vector<uint8_t>(content.begin(), content.end()), bytes);
  EXPECT_EQ(FindEmbeddedFile(*m_doc, u"data.bin"), file);
  EXPECT_EQ(FindEmbeddedFile(*m_doc, u"other"), nullptr);

  // A second file gets another ID; an unreadable source adds nothing.
  CEmbeddedFile* second = EmbedFile(*m_doc, Write("b.bin", {9}));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->GetId(), file->GetId());
  EXPECT_EQ(EmbedFile(*m_doc, m_dir / "missing.bin"), nullptr);
  // A path that names a folder is refused just like a missing file, and neither adds a record.
  EXPECT_EQ(EmbedFile(*m_doc, m_dir.path()), nullptr);  // a folder
  EXPECT_EQ(m_doc->GetEmbeddedFiles().size(), 2u);

  // The files travel with the document.
  const auto loaded = test::LoadBytes(m_doc->WriteToBytes(), u"pw");
  ASSERT_EQ(loaded->GetEmbeddedFiles().size(), 2u);
  // The loaded document keeps the embedding order, so its first file equals the first one
  // embedded.
  EXPECT_TRUE(loaded->GetEmbeddedFiles()[0]->Equals(*file));
  EXPECT_EQ(loaded->GetEmbeddedFiles()[0]->GetId(), file->GetId());

  const int32_t id = file->GetId();
  EXPECT_TRUE(DeleteEmbeddedFile(*m_doc, id));
  // The second delete fails because the id is already gone.
  EXPECT_FALSE(DeleteEmbeddedFile(*m_doc, id));
  EXPECT_EQ(m_doc->GetEmbeddedFiles().size(), 1u);
}

TEST_F(EmbeddedFilesTest, ProgramFilesBringTheirIcon) {
  const std::vector<uint8_t> pe = PeFile({{kIcon, 1, IconImage(1)},
                                          {kIcon, 2, IconImage(2)},
                                          {kGroup, 100, IconGroup({{32, 1}, {16, 2}})}});
  // Under the first-group rule this program's icon is image 2, the 16x16 image.
  CEmbeddedFile* file = EmbedFile(*m_doc, Write("tool.exe", pe));
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->GetFile().HasIcon());
  const CFileIcon icon = GetIcon(file->GetFile());
  EXPECT_TRUE(icon.HasImage());
  EXPECT_EQ(std::vector<uint8_t>(icon.resource.begin(), icon.resource.end()), IconImage(2));
  // The extension is stored without its dot.
  EXPECT_EQ(icon.extension, u"exe");

  // A file without icon resources shows the icon of its extension.
  CEmbeddedFile* text = EmbedFile(*m_doc, Write("notes.TXT", {'a'}));
  ASSERT_NE(text, nullptr);
  const CFileIcon textIcon = GetIcon(text->GetFile());
  EXPECT_FALSE(textIcon.HasImage());
  // The extension keeps its case ("TXT"), while the theme icon is still looked up without regard
  // to case.
  EXPECT_EQ(textIcon.extension, u"TXT");
  EXPECT_EQ(textIcon.themeIconName, u"text-x-generic");
}

TEST_F(EmbeddedFilesTest, LoadFileFillsAFileObjectAndNamesIt) {
  auto object = std::make_unique<CFileObject>();
  object->SetKeyObject(&m_doc->GetKeyObject());
  object->SetLabel(u"old");
  ASSERT_TRUE(LoadFile(*object, Write("scan.png", {7, 7, 7})));
  // The "old" label is replaced by the string-table label for files.
  EXPECT_EQ(object->GetLabel(), LoadString(ids::kLabelFile));
  EXPECT_EQ(object->GetLabel(), u"File");
  EXPECT_EQ(object->GetFile().GetFileName(), u"scan.png");
  EXPECT_EQ(object->GetFile().GetSize(), 3u);

  // A failed load leaves the previously loaded file untouched.
  EXPECT_FALSE(LoadFile(*object, m_dir / "missing"));
  EXPECT_EQ(object->GetFile().GetFileName(), u"scan.png");  // unchanged

  // Two file objects with the same name and content but different recorded
  // sizes are not equal.
  auto other = std::unique_ptr<CDataObject>(object->Clone());
  EXPECT_TRUE(other->Equals(*object));
  // Only the recorded size changes; the name and the content stay the same.
  static_cast<CFileObject&>(*other).GetFile().SetSize(4);
  EXPECT_FALSE(other->Equals(*object));
}

TEST_F(EmbeddedFilesTest, ExtractingUnderAStoredNameStaysInTheTarget) {
  CEmbeddedFile* file = EmbedFile(*m_doc, Write("x.bin", {1, 2, 3}));
  ASSERT_NE(file, nullptr);
  const fs::path target = m_dir / "target";
  fs::create_directory(target);
  const std::vector<std::pair<std::u16string, std::string>> names = {
      {u"../escaped.bin", "escaped.bin"},
      {u"..\\..\\win.bin", "win.bin"},
      {u"/etc/absolute.bin", "absolute.bin"},
      {u"..", "file"},
  };
  for (const auto& [stored, expected] : names) {
    file->GetFile().SetFileName(stored);
    // Each stored name is turned into one plain file name inside the target folder.
    ASSERT_TRUE(file->GetFile().Extract(target, true));
    EXPECT_EQ(test::ReadFileBytes(target / expected), (std::vector<uint8_t>{1, 2, 3}));
  }
  EXPECT_FALSE(fs::exists(m_dir / "escaped.bin"));
  EXPECT_FALSE(fs::exists(m_dir / "win.bin"));
  // Exactly four files: escaped.bin, win.bin, absolute.bin and file.
  EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 4);
  file->GetFile().SetFileName(u"C:\\Docs\\report.pdf");
  // The proposed name comes from the same name rule, keeping only the last part of the path.
  EXPECT_EQ(ProposedExtractName(file->GetFile()), u"report.pdf");
  EXPECT_EQ(ExtractFileFilter(), u"All File Types(*.*)|*.*||");
  // Extracted files hold secrets: readable by the owner only.
  EXPECT_EQ(
      fs::status(target / "file").permissions() & (fs::perms::group_all | fs::perms::others_all),
      fs::perms::none);
}

}  // namespace
}  // namespace quillock
