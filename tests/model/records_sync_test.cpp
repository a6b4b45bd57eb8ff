// The synchronisation record: stored layout, the master key record it carries,
// copying and re-keying.
#include <gtest/gtest.h>

#include "model/records/sync_data.h"
#include "record_bytes.h"
#include "storage/archive.h"
#include "storage/crypt_object.h"

namespace quillock {
namespace {

using test::Bytes;
using test::Cat;
using test::Counted;
using test::Le32;

// Each test gets a key object with salt 11, activated by an AES master key made from a password.
// The same master key is stored in the sync records and compared after reading.
class RecordsSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_key.SetSalt(11);
    m_master = CMasterKey::Make(kCipherAES, u"main password");
    m_key.Activate(m_master);
  }
  CCryptObject m_key;
  CMasterKey m_master;
};

TEST_F(RecordsSyncTest, RecordLayoutAndMasterKey) {
  CSyncData record(&m_key);
  record.m_id = {0x01D9ABCD, 0x1234FFFF};
  record.SetComputerName(u"HOST");
  record.SetPath(u"/media/stick/copy.kvault");
  record.m_lastSync = 0x0102030405060708ull;
  // StoreMasterKey returns the enciphered key record that the sync record carries. It is 32 bytes
  // here.
  record.SetKeyRecord(m_key.StoreMasterKey(m_master));
  record.m_available = true;  // transient

  CArchive out;
  // The key object is written ahead of the record, so reading it first lets the record find its
  // key, as the GetKeyObject check below shows.
  out.WriteObject(&m_key);
  out.WriteElementList(CSyncDataArray{});  // DWORD 0
  // Only the bytes after the key object and the empty list are compared.
  const size_t mark = out.Buffer().size();
  out.WriteElement(record);
  // The layout is a 32-bit 43, a 16-bit 2, the id as two 32-bit halves, the enciphered computer
  // name and path each with its count, two zero bytes, m_lastSync as its low half then its high
  // half, and the counted key record. m_available is not written, so it reads back false.
  const Bytes expected = Cat({Le32(43),
                              {0x02, 0x00},
                              Le32(0x01D9ABCD),
                              Le32(0x1234FFFF),
                              Counted(m_key.EncryptText(u"HOST")),
                              Counted(m_key.EncryptText(u"/media/stick/copy.kvault")),
                              {0x00, 0x00},
                              Le32(0x05060708),
                              Le32(0x01020304),
                              Counted(record.GetKeyRecord())});
  EXPECT_EQ(Bytes(out.Buffer().begin() + mark, out.Buffer().end()), expected);
  EXPECT_EQ(record.GetKeyRecord().size(), 32u);

  CArchive in(out.Buffer());
  CCryptObject key;
  in.ReadObjectInto(key);
  // VerifyPassword with the password from SetUp makes the read key able to decipher the record's
  // texts and key record.
  key.VerifyPassword(u"main password");
  EXPECT_TRUE(in.ReadElementList<CSyncData>().empty());
  CSyncData read;
  in.ReadElement(read);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(read.GetKeyObject(), &key);
  EXPECT_EQ(read.m_id, record.m_id);
  EXPECT_EQ(read.GetPath(), u"/media/stick/copy.kvault");
  EXPECT_EQ(read.GetSpareText(), u"");
  EXPECT_FALSE(read.m_available);
  CMasterKey mk;
  ASSERT_TRUE(read.GetMasterKey(mk));
  EXPECT_TRUE(mk == m_master);
  EXPECT_TRUE(read.Equals(record));

  // A key record that does not decrypt to 22 bytes counts as absent.
  read.SetKeyRecord(key.EncryptBytes(Bytes(21, 1)));
  CMasterKey untouched;
  EXPECT_FALSE(read.GetMasterKey(untouched));
  EXPECT_FALSE(untouched.HasKey());
  // An empty key record also gives false, and the record no longer equals the original.
  read.SetKeyRecord({});
  EXPECT_FALSE(read.GetMasterKey(untouched));
  EXPECT_FALSE(read.Equals(record));
}

TEST_F(RecordsSyncTest, CopyAndReKey) {
  CSyncData record(&m_key);
  record.SetComputerName(u"HOST");
  record.SetPath(u"C:\\copy.kvault");
  record.SetKeyRecord(m_key.StoreMasterKey(m_master));
  record.m_needsRewrite = true;
  CSyncData copy;
  // CopyFrom copies the stored fields but not m_needsRewrite, which stays false in the copy.
  copy.CopyFrom(record);
  EXPECT_TRUE(copy.Equals(record));
  EXPECT_FALSE(copy.m_needsRewrite);

  CCryptObject newKey;
  newKey.SetSalt(12);
  newKey.Activate(CMasterKey::Make(kCipherTwofish, u"new"));
  // ReKey re-enciphers the texts and key record under newKey, and SetKeyObject then points the
  // copy at it. The path and master key read back unchanged, and the copy still equals the record
  // kept under the old key.
  copy.ReKey(newKey);
  copy.SetKeyObject(&newKey);
  EXPECT_EQ(copy.GetPath(), u"C:\\copy.kvault");
  CMasterKey mk;
  ASSERT_TRUE(copy.GetMasterKey(mk));
  EXPECT_TRUE(mk == m_master);
  EXPECT_TRUE(copy.Equals(record));

  CCryptObject noCipher;
  // A key object that was never activated has no cipher, so ReKey throws CCMPException.
  EXPECT_THROW(copy.ReKey(noCipher), CCMPException);
}

}  // namespace
}  // namespace quillock
