// Embedded files and file objects: embedding into the document, loading into
// a file object, names that must stay inside their folder, and the icon taken
// from a program's resources.
#include "model/embedded_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "framework/string_table.h"
#include "framework/unicode.h"
#include "model/file_icon.h"
#include "model/file_object.h"
#include "model/model_fixture.h"
#include "model/string_ids.h"

namespace quillock {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// --- a small PE file with icon resources ------------------------------------------------

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

struct Resource {
  uint32_t type;
  uint32_t id;
  std::vector<uint8_t> data;
};

// The resource section (type -> id -> one language -> data) at virtual address rva.
std::vector<uint8_t> ResourceSection(std::vector<Resource> resources, uint32_t rva) {
  std::sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
    return std::tie(a.type, a.id) < std::tie(b.type, b.id);
  });
  std::map<uint32_t, std::vector<size_t>> byType;
  for (size_t i = 0; i < resources.size(); ++i) byType[resources[i].type].push_back(i);

  const auto dirSize = [](size_t entries) { return 16 + 8 * entries; };
  size_t offset = dirSize(byType.size());
  std::map<uint32_t, size_t> typeDir;
  for (auto& [type, list] : byType) {
    typeDir[type] = offset;
    offset += dirSize(list.size());
  }
  std::vector<size_t> languageDir(resources.size()), dataEntry(resources.size()),
      data(resources.size());
  for (size_t i = 0; i < resources.size(); ++i) languageDir[i] = offset, offset += dirSize(1);
  for (size_t i = 0; i < resources.size(); ++i) dataEntry[i] = offset, offset += 16;
  for (size_t i = 0; i < resources.size(); ++i) {
    data[i] = offset;
    offset += (resources[i].data.size() + 3) & ~size_t{3};
  }

  std::vector<uint8_t> b(offset, 0);
  const auto directory = [&](size_t at, size_t count) {
    Put16(b, at + 14, static_cast<uint32_t>(count));
  };
  directory(0, byType.size());
  size_t t = 0;
  for (auto& [type, list] : byType) {
    Put32(b, 16 + 8 * t, type);
    Put32(b, 20 + 8 * t, 0x80000000u | static_cast<uint32_t>(typeDir[type]));
    directory(typeDir[type], list.size());
    for (size_t n = 0; n < list.size(); ++n) {
      const size_t i = list[n];
      Put32(b, typeDir[type] + 16 + 8 * n, resources[i].id);
      Put32(b, typeDir[type] + 20 + 8 * n, 0x80000000u | static_cast<uint32_t>(languageDir[i]));
      directory(languageDir[i], 1);
      Put32(b, languageDir[i] + 16, 0x409);
      Put32(b, languageDir[i] + 20, static_cast<uint32_t>(dataEntry[i]));
      Put32(b, dataEntry[i], rva + static_cast<uint32_t>(data[i]));
      Put32(b, dataEntry[i] + 4, static_cast<uint32_t>(resources[i].data.size()));
      std::copy(resources[i].data.begin(), resources[i].data.end(),
                b.begin() + static_cast<long>(data[i]));
    }
    ++t;
  }
  return b;
}

// A PE32 file with one section ".rsrc" holding the resources.
std::vector<uint8_t> PeFile(const std::vector<Resource>& resources) {
  constexpr uint32_t kRva = 0x1000, kRaw = 0x200;
  const std::vector<uint8_t> section = ResourceSection(resources, kRva);
  std::vector<uint8_t> b(kRaw, 0);
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, 0x40);
  Put32(b, 0x40, 0x00004550);  // "PE\0\0"
  Put16(b, 0x44, 0x14C);
  Put16(b, 0x46, 1);     // sections
  Put16(b, 0x54, 0xE0);  // optional header size
  const size_t optional = 0x58;
  Put16(b, optional, 0x10B);
  Put32(b, optional + 92, 16);  // data directories
  Put32(b, optional + 96 + 16, kRva);
  Put32(b, optional + 96 + 20, static_cast<uint32_t>(section.size()));
  const size_t table = optional + 0xE0;
  std::copy_n(".rsrc", 5, b.begin() + static_cast<long>(table));
  Put32(b, table + 8, static_cast<uint32_t>(section.size()));
  Put32(b, table + 12, kRva);
  Put32(b, table + 16, static_cast<uint32_t>(section.size()));
  Put32(b, table + 20, kRaw);
  b.insert(b.end(), section.begin(), section.end());
  return b;
}

struct GroupImage {
  uint8_t size;
  uint16_t id;
};
std::vector<uint8_t> IconGroup(const std::vector<GroupImage>& images) {
  std::vector<uint8_t> b(6, 0);
  Put16(b, 2, 1);
  Put16(b, 4, static_cast<uint32_t>(images.size()));
  for (const GroupImage& image : images) {
    const size_t at = b.size();
    b.resize(at + 14, 0);
    b[at] = b[at + 1] = image.size;
    Put16(b, at + 4, 1);
    Put16(b, at + 6, 32);
    Put32(b, at + 8, 40);
    Put16(b, at + 12, image.id);
  }
  return b;
}

std::vector<uint8_t> IconImage(uint8_t marker) {
  return std::vector<uint8_t>(40, marker);
}

constexpr uint32_t kIcon = 3, kGroup = 14;

TEST(FileIcon, ChoosesTheFirstSmallImageOfTheFirstGroupThatHasOne) {
  struct Case {
    const char* what;
    std::vector<Resource> resources;
    int expectedMarker;  // -1: no icon
  };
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
    const std::vector<uint8_t> icon = ExtractIconResource(PeFile(c.resources));
    if (c.expectedMarker < 0) {
      EXPECT_TRUE(icon.empty());
    } else {
      EXPECT_EQ(icon, IconImage(static_cast<uint8_t>(c.expectedMarker)));
    }
  }
}

TEST(FileIcon, OtherAndDamagedFilesGiveNoIconAndAreReadSafely) {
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
    const std::vector<uint8_t> cut(pe.begin(), pe.begin() + static_cast<long>(length));
    const std::vector<uint8_t> icon = ExtractIconResource(cut);
    EXPECT_TRUE(icon.empty() || icon == IconImage(2));
  }
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> damaged = pe;
    for (int k = 0; k < 4; ++k) damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
    (void)ExtractIconResource(damaged);
  }
}

TEST(FileIcon, IconByExtension) {
  EXPECT_EQ(IconNameForExtension(u"PDF"), u"application-pdf");
  EXPECT_EQ(IconNameForExtension(u"txt"), u"text-x-generic");
  EXPECT_EQ(IconNameForExtension(u"jpeg"), u"image-x-generic");
  EXPECT_EQ(IconNameForExtension(u""), u"unknown");
  EXPECT_EQ(IconNameForExtension(u"xyz123"), u"unknown");
}

// --- names that stay inside their folder ---------------------------------------------------

TEST(SafeFileName, KeepsOneNameInsideTheFolder) {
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
  const std::u16string cut = SafeFileName(longName);
  EXPECT_TRUE(cut.ends_with(u".txt"));
  EXPECT_LE(Utf16ToUtf8(cut).size(), 255u);
  EXPECT_GT(Utf16ToUtf8(cut).size(), 250u);
}

class EmbeddedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { m_doc = test::NewDoc(); }
  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = m_dir / name;
    test::WriteFileBytes(path, bytes);
    return path;
  }

  std::unique_ptr<CMainDoc> m_doc;
  TempDir m_dir;
};

TEST_F(EmbeddedFilesTest, EmbedFileAddsARecordWithAFreshIdAndMarksTheDocument) {
  CEntry* entry = test::Add(*m_doc, nullptr, u"Mail");
  m_doc->SetModifiedFlag(false);
  const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
  CEmbeddedFile* file = EmbedFile(*m_doc, Write("data.bin", bytes));
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(m_doc->IsModified());
  ASSERT_EQ(m_doc->GetEmbeddedFiles().size(), 1u);
  EXPECT_EQ(m_doc->GetEmbeddedFiles()[0].get(), file);
  EXPECT_EQ(file->GetKeyObject(), &m_doc->GetKeyObject());
  EXPECT_EQ(file->GetFile().GetKeyObject(), &m_doc->GetKeyObject());
  EXPECT_GT(file->GetId(), 0);
  EXPECT_NE(file->GetId(), entry->GetId());
  EXPECT_TRUE(m_doc->IdInUse(file->GetId()));
  EXPECT_NE(file->GetCreated(), 0u);
  EXPECT_EQ(file->GetFile().GetFileName(), u"data.bin");
  EXPECT_EQ(file->GetFile().GetSize(), 5u);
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
  EXPECT_EQ(EmbedFile(*m_doc, m_dir.path()), nullptr);  // a folder
  EXPECT_EQ(m_doc->GetEmbeddedFiles().size(), 2u);

  // The files travel with the document.
  const auto loaded = test::LoadBytes(m_doc->WriteToBytes(), u"pw");
  ASSERT_EQ(loaded->GetEmbeddedFiles().size(), 2u);
  EXPECT_TRUE(loaded->GetEmbeddedFiles()[0]->Equals(*file));
  EXPECT_EQ(loaded->GetEmbeddedFiles()[0]->GetId(), file->GetId());

  const int32_t id = file->GetId();
  EXPECT_TRUE(DeleteEmbeddedFile(*m_doc, id));
  EXPECT_FALSE(DeleteEmbeddedFile(*m_doc, id));
  EXPECT_EQ(m_doc->GetEmbeddedFiles().size(), 1u);
}

TEST_F(EmbeddedFilesTest, ProgramFilesBringTheirIcon) {
  const std::vector<uint8_t> pe = PeFile({{kIcon, 1, IconImage(1)},
                                          {kIcon, 2, IconImage(2)},
                                          {kGroup, 100, IconGroup({{32, 1}, {16, 2}})}});
  CEmbeddedFile* file = EmbedFile(*m_doc, Write("tool.exe", pe));
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->GetFile().HasIcon());
  const CFileIcon icon = GetIcon(file->GetFile());
  EXPECT_TRUE(icon.HasImage());
  EXPECT_EQ(std::vector<uint8_t>(icon.resource.begin(), icon.resource.end()), IconImage(2));
  EXPECT_EQ(icon.extension, u"exe");

  // A file without icon resources shows the icon of its extension.
  CEmbeddedFile* text = EmbedFile(*m_doc, Write("notes.TXT", {'a'}));
  ASSERT_NE(text, nullptr);
  const CFileIcon textIcon = GetIcon(text->GetFile());
  EXPECT_FALSE(textIcon.HasImage());
  EXPECT_EQ(textIcon.extension, u"TXT");
  EXPECT_EQ(textIcon.themeIconName, u"text-x-generic");
}

TEST_F(EmbeddedFilesTest, LoadFileFillsAFileObjectAndNamesIt) {
  auto object = std::make_unique<CFileObject>();
  object->SetKeyObject(&m_doc->GetKeyObject());
  object->SetLabel(u"old");
  ASSERT_TRUE(LoadFile(*object, Write("scan.png", {7, 7, 7})));
  EXPECT_EQ(object->GetLabel(), LoadString(ids::kLabelFile));
  EXPECT_EQ(object->GetLabel(), u"File");
  EXPECT_EQ(object->GetFile().GetFileName(), u"scan.png");
  EXPECT_EQ(object->GetFile().GetSize(), 3u);

  EXPECT_FALSE(LoadFile(*object, m_dir / "missing"));
  EXPECT_EQ(object->GetFile().GetFileName(), u"scan.png");  // unchanged

  // Two file objects with the same name and content but different recorded
  // sizes are not equal.
  auto other = std::unique_ptr<CDataObject>(object->Clone());
  EXPECT_TRUE(other->Equals(*object));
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
    ASSERT_TRUE(file->GetFile().Extract(target, true));
    EXPECT_EQ(test::ReadFileBytes(target / expected), (std::vector<uint8_t>{1, 2, 3}));
  }
  EXPECT_FALSE(fs::exists(m_dir / "escaped.bin"));
  EXPECT_FALSE(fs::exists(m_dir / "win.bin"));
  EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 4);
  file->GetFile().SetFileName(u"C:\\Docs\\report.pdf");
  EXPECT_EQ(ProposedExtractName(file->GetFile()), u"report.pdf");
  EXPECT_EQ(ExtractFileFilter(), u"All File Types(*.*)|*.*||");
  // Extracted files hold secrets: readable by the owner only.
  EXPECT_EQ(
      fs::status(target / "file").permissions() & (fs::perms::group_all | fs::perms::others_all),
      fs::perms::none);
}

}  // namespace
}  // namespace quillock
