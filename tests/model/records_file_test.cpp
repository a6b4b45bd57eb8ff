// The file record and the embedded file: stored layout, older schema, mobile
// copies, loading and extracting files, comparison and re-keying.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "model/archive_context.h"
#include "model/records/embedded_file.h"
#include "record_bytes.h"
#include "storage/archive.h"
#include "storage/crypt_object.h"

namespace quillock {
namespace {

namespace fs = std::filesystem;
using test::Ascii;
using test::Bytes;
using test::Cat;
using test::Counted;
using test::Le32;
using test::Le64;
using test::ToBytes;

class RecordsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration lets the archive create CEmbeddedFile from its class name when it reads the
    // stream.
    RegisterClass(CEmbeddedFile::ClassInfo());
    m_key.SetSalt(0x12345678);
    m_key.Activate(CMasterKey::Make(kCipherBlowfish, u"abc"));
  }
  CCryptObject m_key;
};

TEST_F(RecordsFileTest, FileRecordLayout) {
  CFileRecord file;
  file.SetKeyObject(&m_key);
  file.SetFileName(u"a.txt");
  const Bytes hello = Ascii("hello");
  // Setting the content also records its size, here 5.
  file.SetContent(hello);
  file.SetFurtherValue(7);
  EXPECT_EQ(file.GetSize(), 5u);
  EXPECT_EQ(file.GetExtension(), u"txt");

  CArchive out;
  // Serialize writes only the record's fields, with no class header or key reference in front of
  // them.
  file.Serialize(out);
  // name: 5 units + terminator -> 2*6+2 = 14 -> 16 bytes; no icon; content 5+4 -> 16 bytes.
  const Bytes expected = Cat({Counted(m_key.EncryptText(u"a.txt")),
                              {0x00, 0x00},
                              Counted(m_key.EncryptBytes(hello)),
                              Le32(5),
                              Le32(7)});
  EXPECT_EQ(out.Buffer(), expected);
  EXPECT_EQ(out.Buffer()[0], 16);
  // 2 + 16 skips the counted name and 2 more skips the empty icon, so this byte is the count in
  // front of the encrypted content.
  EXPECT_EQ(out.Buffer()[2 + 16 + 2], 16);

  CArchive in(expected);
  CFileRecord read;
  read.Serialize(in);
  // Reading needs no key: the encrypted bytes are held as read and decrypted through the key
  // object set afterwards.
  read.SetKeyObject(&m_key);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(read.GetFileName(), u"a.txt");
  EXPECT_EQ(ToBytes(read.GetContent()), hello);
  EXPECT_FALSE(read.HasIcon());
  EXPECT_EQ(read.GetFurtherValue(), 7u);
  EXPECT_TRUE(read.Equals(file));
}

TEST_F(RecordsFileTest, EmbeddedFileLayout) {
  CEmbeddedFile embedded(&m_key);
  embedded.SetId(9);
  embedded.SetCreated(0x0102030405060708ull);
  embedded.SetModified(0x1112131415161718ull);
  embedded.SetSynchronised(0x2122232425262728ull);
  embedded.GetFile().SetFileName(u"x");

  CArchive out;
  out.WriteObject(&m_key);  // the document writes its key object first (index 2)
  out.WriteObject(&embedded);
  const Bytes fileRecord =
      Cat({Counted(m_key.EncryptText(u"x")), {0, 0}, {0, 0}, Le32(0), Le32(0)});
  // After the header come the id as 32 bits, then created, modified and synchronised as 64-bit
  // little-endian values, then the key reference and the file record.
  const Bytes expected = Cat({{0xFF, 0xFF, 0x07, 0x00, 0x0D, 0x00},
                              Ascii("CEmbeddedFile"),
                              Le32(9),
                              Le64(0x0102030405060708ull),
                              Le64(0x1112131415161718ull),
                              Le64(0x2122232425262728ull),
                              {0x02, 0x00},
                              fileRecord});
  const Bytes& buf = out.Buffer();
  ASSERT_GT(buf.size(), 282u);
  EXPECT_EQ(Bytes(buf.begin() + 282, buf.end()), expected);

  // A mobile copy carries the modified time in the synchronised place.
  CDocArchiveContext context;
  context.keyObject = &m_key;
  context.mobileCopy = true;
  CArchive mobile;
  {
    CArchiveContextScope scope(context);
    mobile.WriteObject(&m_key);
    mobile.WriteObject(&embedded);
  }
  const Bytes& mb = mobile.Buffer();
  // 19 is the 6 header bytes plus the 13-letter class name, and 20 is the id (4) plus created and
  // modified (8 each). Bytes 20 to 28 are therefore the synchronised slot, which here holds the
  // modified time.
  EXPECT_EQ(Bytes(mb.begin() + 282 + 19 + 20, mb.begin() + 282 + 19 + 28),
            Le64(0x1112131415161718ull));

  CArchive in(buf);
  CCryptObject key;
  // No password is given, because only the id, the times and the key pointers are checked, not any
  // decrypted text.
  ASSERT_TRUE(in.ReadObjectInto(key));
  auto read = in.ReadOwnedObject<CEmbeddedFile>();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetId(), 9);
  EXPECT_EQ(read->GetCreated(), 0x0102030405060708ull);
  EXPECT_EQ(read->GetSynchronised(), 0x2122232425262728ull);
  EXPECT_EQ(read->GetKeyObject(), &key);
  EXPECT_EQ(read->GetFile().GetKeyObject(), &key);
}

TEST_F(RecordsFileTest, OlderSchemaHasNoIdOrTimes) {
  const Bytes fileRecord =
      Cat({Counted(m_key.EncryptText(u"old.bin")), {0, 0}, {0, 0}, Le32(0), Le32(3)});
  CArchive keyOut;
  keyOut.WriteObject(&m_key);
  // The stream is built by hand: the key object, then a header whose record goes straight from the
  // key reference to the file record.
  const Bytes data = Cat({keyOut.Buffer(),
                          {0xFF, 0xFF, 0x05, 0x00, 0x0D, 0x00},
                          Ascii("CEmbeddedFile"),
                          {0x02, 0x00},
                          fileRecord});
  CArchive in(data);
  CCryptObject key;
  in.ReadObjectInto(key);
  key.VerifyPassword(u"abc");
  auto read = in.ReadOwnedObject<CEmbeddedFile>();
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(read->GetId(), 0);
  EXPECT_NE(read->GetCreated(), 0u);
  // Without stored times, a nonzero time is filled in on reading, and created and modified are
  // equal.
  EXPECT_EQ(read->GetCreated(), read->GetModified());
  EXPECT_EQ(read->GetFile().GetFileName(), u"old.bin");
  EXPECT_EQ(read->GetFile().GetFurtherValue(), 3u);
}

TEST_F(RecordsFileTest, DocumentKeyReplacesTheKeyNamedInTheStream) {
  // A stream where a new key object appears inside the record: while a
  // document is read, the record points at the document's key object.
  CCryptObject other;
  CEmbeddedFile embedded(&other);
  CArchive out;
  // other was never written before, so the whole key object is written inside the record.
  out.WriteObject(&embedded);
  CDocArchiveContext context;
  context.keyObject = &m_key;
  std::unique_ptr<CEmbeddedFile> read;
  {
    CArchiveContextScope scope(context);
    CArchive in(out.Buffer());
    read = in.ReadOwnedObject<CEmbeddedFile>();
  }
  EXPECT_EQ(read->GetKeyObject(), &m_key);
}

TEST_F(RecordsFileTest, LoadAndExtractFiles) {
  const fs::path dir =
      fs::temp_directory_path() / ("quillock-records-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path source = dir / "notes.txt";
  std::ofstream(source, std::ios::binary) << "line 1\nline 2\n";
  const fs::path empty = dir / "empty.dat";
  std::ofstream(empty, std::ios::binary).flush();

  CFileRecord file;
  file.SetKeyObject(&m_key);
  ASSERT_TRUE(file.LoadFile(source));
  EXPECT_EQ(file.GetFileName(), u"notes.txt");
  EXPECT_EQ(file.GetSize(), 14u);
  // With false the path names the target file; with true it names a folder, and the file is
  // written there under its stored name.
  ASSERT_TRUE(file.Extract(dir / "out", false));
  EXPECT_EQ(fs::file_size(dir / "out"), 14u);
  fs::create_directory(dir / "sub");
  ASSERT_TRUE(file.Extract(dir / "sub", true));
  EXPECT_TRUE(fs::exists(dir / "sub" / "notes.txt"));

  // A zero-byte file: size 0, no content bytes, extracts to an empty file.
  CFileRecord zero;
  zero.SetKeyObject(&m_key);
  ASSERT_TRUE(zero.LoadFile(empty));
  EXPECT_EQ(zero.GetSize(), 0u);
  EXPECT_TRUE(zero.Content().IsEmpty());
  ASSERT_TRUE(zero.Extract(dir / "empty-out", false));
  EXPECT_EQ(fs::file_size(dir / "empty-out"), 0u);

  // A failed load returns false and leaves the record as it was.
  EXPECT_FALSE(zero.LoadFile(dir / "missing"));
  EXPECT_EQ(zero.GetFileName(), u"empty.dat");  // unchanged
  // Extracting into a folder that does not exist fails and returns false.
  EXPECT_FALSE(file.Extract(dir / "no" / "such" / "folder", false));
  fs::remove_all(dir);
}

TEST_F(RecordsFileTest, EqualityCopyAndReKey) {
  CFileRecord a;
  a.SetKeyObject(&m_key);
  a.SetFileName(u"same.bin");
  a.SetContent(Bytes{1, 2, 3});
  CFileRecord b;
  b.CopyFrom(a);
  EXPECT_TRUE(b.Equals(a));
  // The recorded size is compared on its own, so a changed size alone makes the records differ.
  b.SetSize(4);  // same name and content, another size recorded
  EXPECT_FALSE(b.Equals(a));

  CCryptObject newKey;
  newKey.SetSalt(5);
  newKey.Activate(CMasterKey::Make(kCipherAES, u"new"));
  CFileRecord c;
  c.CopyFrom(a);
  c.SetIcon(Bytes{9, 9});
  c.ReKey(newKey);
  // ReKey re-encrypts the name, icon and content, but the record keeps its old reference until
  // SetKeyObject is called.
  EXPECT_EQ(c.GetKeyObject(), &m_key);  // the reference is not changed
  c.SetKeyObject(&newKey);
  EXPECT_EQ(c.GetFileName(), u"same.bin");
  EXPECT_EQ(ToBytes(c.GetIcon()), (Bytes{9, 9}));
  EXPECT_EQ(ToBytes(c.GetContent()), (Bytes{1, 2, 3}));
  // Equal values under different keys compare equal.
  c.SetIcon({});
  EXPECT_TRUE(c.Equals(a));

  CCryptObject noCipher;
  EXPECT_THROW(c.ReKey(noCipher), CCMPException);
}

}  // namespace
}  // namespace quillock
