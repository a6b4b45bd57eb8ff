// Password files crafted to hurt: counts that cannot fit, long runs of zeros,
// things that are not files at all.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>

#include <cstring>

#include "model/entry_io.h"
#include "model/model_fixture.h"
#include "model/protected_value.h"
#include "storage/archive.h"

namespace quillock {
namespace {

// An empty file's header: key object, header text and the header DWORDs.
constexpr size_t kHeaderSize = 326;

std::vector<uint8_t> Header() {
  std::vector<uint8_t> bytes = test::NewDoc()->WriteToBytes();
  bytes.resize(kHeaderSize);
  return bytes;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(HostileFile, CountsThatCannotFitAreDamagedAtOnce) {
  const struct {
    const char* what;
    std::vector<uint8_t> after;
    size_t reportedBefore;  // the damage is found before this byte, not at the end
  } cases[] = {
      // A row with no name and a data-object array of 0x7FFFFFFF elements.
      {"object array", {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, kHeaderSize + 9},
      // A row whose name claims more bytes than follow.
      {"name bytes", {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10}, kHeaderSize + 7},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = Header() + c.after + std::vector<uint8_t>(1 << 20, 0);
    CMainDoc doc;
    try {
      doc.LoadFromBytes(bytes, CMasterKey::Make(kCipherBlowfish, u"pw"), std::nullopt, "x.kvault");
      ADD_FAILURE() << c.what << " was read";
    } catch (const CDocumentException& e) {
      EXPECT_EQ(e.GetKind(), CDocumentException::Kind::Damaged) << c.what;
      const std::string what = e.what();
      const size_t near = what.find("near byte ");
      ASSERT_NE(near, std::string::npos) << what;
      EXPECT_LT(std::stoul(what.substr(near + 10)), c.reportedBefore) << what;
    }
  }
}

TEST(HostileFile, RunsOfEmptyRowsTakeNoMemory) {
  // Four zero bytes read as one empty row; a file of zeros behind a valid
  // header is millions of them. They are counted, not kept.
  constexpr size_t kRows = 2'000'000;
  std::vector<uint8_t> bytes(kRows * 4, 0);
  CArchive ar(bytes);
  const size_t before = mallinfo2().uordblks;
  EXPECT_THROW(ReadEntryTable(ar), CArchiveException);  // no tree follows

  // Followed by rows that hold something, which are kept at their places.
  CCryptObject key;
  key.NewSalt();
  key.SetPassword(kCipherBlowfish, u"pw");
  CArchive out;
  CCryptString name = EncryptText(&key, u"named");
  for (size_t i = 0; i < kRows; ++i) out.WriteDword(0);
  out.WriteBytes(name.Encrypted());
  out.WriteCount(0);
  CEntry root(std::make_shared<CEntryRows>());
  out.WriteObjectHeader(&root);
  CArchive in(out.Buffer());
  CEntryTable table = ReadEntryTable(in);
  EXPECT_EQ(table.Size(), kRows + 1);
  EXPECT_EQ(table.Find(0), nullptr);
  EXPECT_EQ(table.Find(kRows + 5), nullptr);
  ASSERT_NE(table.Find(kRows), nullptr);
  EXPECT_EQ(table.Find(kRows)->name.Encrypted(), name.Encrypted());
  const size_t after = mallinfo2().uordblks;
  if (after > before) {
    EXPECT_LT(after - before, out.Buffer().size() + (1u << 20));
  }
}

TEST(HostileFile, TextsFromTheFileAreShownEscaped) {
  std::vector<uint8_t> bytes = Header();
  const char crafted[] = "\x1B]0;x\x07\x1B[2J\xC3!";  // 12 bytes, as "CCryptObject"
  std::memcpy(bytes.data() + 6, crafted, 12);
  try {
    CMainDoc::ReadHeaderOnly(bytes, "x.kvault");
    FAIL() << "read";
  } catch (const CDocumentException& e) {
    const std::string what = e.what();
    EXPECT_EQ(what.find('\x1B'), std::string::npos) << what;
    EXPECT_EQ(what.find('\x07'), std::string::npos) << what;
    EXPECT_NE(what.find("unknown class \"\\x1B]0;x\\x07\\x1B[2J\\xC3!\""), std::string::npos)
        << what;
  }
}

TEST(HostileFile, OnlyRegularFilesAreOpened) {
  test::TempDir dir;
  const std::filesystem::path fifo = dir / "fifo.kvault";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::filesystem::path path;
    const char* text;
  } cases[] = {
      {dir.path(), "is a directory"},
      {fifo, "is not a regular file"},
      {"/dev/zero", "is not a regular file"},
  };
  for (const auto& c : cases) {
    for (bool readOnly : {false, true}) {
      try {
        CMainDoc().OpenWithPassword(c.path, u"pw", readOnly);
        ADD_FAILURE() << c.path << " opened";
      } catch (const CDocumentException& e) {
        EXPECT_EQ(e.GetKind(), CDocumentException::Kind::File);
        EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
      }
    }
    EXPECT_THROW(CMainDoc::ReadWithoutKey(c.path), CDocumentException);
  }
}

}  // namespace
}  // namespace quillock
