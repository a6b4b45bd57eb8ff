// Ciphers, master key derivation, the key object and the protected value forms.
// Expected cipher outputs come from published test vectors or were computed
// with an independent implementation (OpenSSL).
#include <botan/cipher_mode.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/archive.h"
#include "storage/crypt_object.h"
#include "storage/crypt_string.h"
#include "storage/enc_algorithm.h"
#include "storage/master_key.h"

namespace quillock {
namespace {

using Bytes = std::vector<uint8_t>;

// Turns each pair of hex digits into a byte. A trailing odd digit is dropped.
Bytes Hex(std::string_view hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

Bytes Repeat(const Bytes& b, size_t times) {
  Bytes out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), b.begin(), b.end());
  return out;
}

template <class Buffer>
Bytes ToBytes(const Buffer& b) {
  return Bytes(b.begin(), b.end());
}

// A key object with the given type, salt 0x12345678 and password "abc".
std::unique_ptr<CCryptObject> MakeKey(uint32_t type, std::u16string_view password = u"abc",
                                      uint32_t salt = 0x12345678) {
  // Sets the salt first, then activates the key object with a master key made from the type and
  // password.
  auto key = std::make_unique<CCryptObject>();
  key->SetSalt(salt);
  key->Activate(CMasterKey::Make(type, password));
  return key;
}

// --- ciphers ------------------------------------------------------------------

TEST(CipherTest, BlowfishPublishedVectors) {
  // A 56-byte key made of an 8-byte key seven times has the key schedule of
  // that 8-byte key (the schedule cycles through the key bytes).
  const struct {
    const char *key, *plain, *cipher;
  } vectors[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
  };
  for (const auto& v : vectors) {
    CAlgorithmBlowFish bf;
    // Key and schedule: repeating the 8-byte key seven times fills Blowfish's 56-byte key.
    const Bytes key = Repeat(Hex(v.key), 7);
    bf.SetKey(key.data(), key.size());
    // Two identical blocks: ECB enciphers each on its own.
    Bytes buffer = Repeat(Hex(v.plain), 2);
    // Encrypts in place. In ECB form each identical block gives the same cipher block.
    bf.Encrypt(buffer.data(), buffer.data(), buffer.size());
    EXPECT_EQ(buffer, Repeat(Hex(v.cipher), 2)) << v.key;
    EXPECT_NO_THROW(bf.Decrypt(buffer.data(), buffer.data(), buffer.size()));
    EXPECT_EQ(buffer, Repeat(Hex(v.plain), 2));
  }
}

TEST(CipherTest, TwofishAndAesPublishedVectorsAndZeroIvChaining) {
  const struct {
    std::unique_ptr<CEncAlgorithm> cipher;
    Bytes key, plain, block;
  } vectors[] = {
      {std::make_unique<CAlgorithmTwoFish>(), Bytes(32, 0), Bytes(16, 0),
       Hex("57FF739D4DC92C1BD7FC01700CC8216F")},
      {std::make_unique<CAlgorithmTwoFish>(),
       Hex("0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF"), Bytes(16, 0),
       Hex("37527BE0052334B89F0CFCCAE87CFA20")},
      {std::make_unique<CAlgorithmAES>(),
       Hex("000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"),
       Hex("00112233445566778899AABBCCDDEEFF"), Hex("8EA2B7CA516745BFEAFC49904B496089")},
  };
  for (const auto& v : vectors) {
    CEncAlgorithm& c = *v.cipher;
    // Both Twofish and AES take 32-byte keys and 16-byte blocks.
    EXPECT_EQ(c.GetKeyLength(), 32u);
    EXPECT_EQ(c.GetBlockSize(), 16u);
    c.SetKey(v.key.data(), v.key.size());
    // First block: the zero IV makes CBC equal to the plain block cipher.
    Bytes one = v.plain;
    c.Encrypt(one.data(), one.data(), 16);
    EXPECT_EQ(one, v.block);

    // Two equal blocks: the second is chained to the first.
    const Bytes plain = Repeat(v.plain, 2);
    Bytes two(32);
    c.Encrypt(plain.data(), two.data(), 32);
    EXPECT_EQ(Bytes(two.begin(), two.begin() + 16), v.block);
    EXPECT_NE(Bytes(two.begin() + 16, two.end()), v.block);
    Bytes chained = v.plain;
    // Builds the second CBC block by hand: XOR the first cipher block into the plaintext, then
    // encrypt that one block.
    for (int i = 0; i < 16; ++i) chained[i] ^= v.block[i];
    c.Encrypt(chained.data(), chained.data(), 16);
    EXPECT_EQ(Bytes(two.begin() + 16, two.end()), chained);

    // Every call starts again from the zero IV.
    Bytes again(32);
    // A second call gives identical output, so no chaining state carries over between calls.
    c.Encrypt(plain.data(), again.data(), 32);
    EXPECT_EQ(again, two);
    EXPECT_NO_THROW(c.Decrypt(two.data(), two.data(), 32));  // in place
    EXPECT_EQ(two, plain);
  }
}

TEST(CipherTest, LongBuffersChainLikeAStandardCbcMode) {
  // The decryption works through long buffers piecewise; compare with Botan's
  // own CBC mode from the zero IV, in place and into another buffer.
  for (const char* name : {"AES-256", "Twofish"}) {
    std::unique_ptr<CEncAlgorithm> c;
    if (std::string(name) == "AES-256")
      c = std::make_unique<CAlgorithmAES>();
    else
      c = std::make_unique<CAlgorithmTwoFish>();
    Bytes key(c->GetKeyLength());
    // Key bytes are 1, 4, 7, …, so each cipher gets a fixed, non-uniform key.
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(3 * i + 1);
    c->SetKey(key.data(), key.size());
    // Every length is a whole number of 16-byte blocks, from one block up to 63.
    for (size_t length : {16u, 240u, 256u, 272u, 512u, 1008u}) {
      Bytes plain(length);
      // The pattern depends on the length, so each run encrypts different data.
      for (size_t i = 0; i < length; ++i) plain[i] = static_cast<uint8_t>(i * 7 + length);
      Bytes encrypted(length);
      c->Encrypt(plain.data(), encrypted.data(), length);

      auto reference = Botan::Cipher_Mode::create_or_throw(std::string(name) + "/CBC/NoPadding",
                                                           Botan::DECRYPTION);
      reference->set_key(key.data(), key.size());
      reference->start(Bytes(16, 0));
      Botan::secure_vector<uint8_t> expected(encrypted.begin(), encrypted.end());
      reference->finish(expected);
      // The Botan CBC decryption from a zero IV must recover the plaintext first. This proves
      // Encrypt matches standard CBC before Decrypt is judged.
      ASSERT_EQ(Bytes(expected.begin(), expected.end()), plain) << name << " " << length;

      Bytes out(length);
      EXPECT_NO_THROW(c->Decrypt(encrypted.data(), out.data(), length));
      EXPECT_EQ(out, plain) << name << " " << length;
      EXPECT_NO_THROW(c->Decrypt(encrypted.data(), encrypted.data(), length));
      EXPECT_EQ(encrypted, plain) << name << " in place " << length;
    }
  }
}

// A length of one block plus 4 bytes, or zero, throws std::invalid_argument in both directions,
// and Decrypt leaves its output untouched. Blowfish also refuses a 10-byte key.
TEST(CipherTest, LengthsThatAreNotWholeBlocks) {
  std::vector<std::unique_ptr<CEncAlgorithm>> ciphers;
  ciphers.push_back(std::make_unique<CAlgorithmBlowFish>());
  ciphers.push_back(std::make_unique<CAlgorithmTwoFish>());
  ciphers.push_back(std::make_unique<CAlgorithmAES>());
  for (auto& c : ciphers) {
    const Bytes key(c->GetKeyLength(), 7);
    c->SetKey(key.data(), key.size());
    Bytes buffer(c->GetBlockSize() + 4, 0xAA);
    EXPECT_THROW(c->Encrypt(buffer.data(), buffer.data(), buffer.size()), std::invalid_argument);
    Bytes out(buffer.size(), 0x11);
    EXPECT_THROW(c->Decrypt(buffer.data(), out.data(), out.size()), std::invalid_argument);
    EXPECT_EQ(out, Bytes(buffer.size(), 0x11));  // untouched
    EXPECT_FALSE(c->IsWholeBlocks(buffer.size()));
    // No blocks at all is refused the same way in both directions.
    uint8_t none[1] = {};
    EXPECT_THROW(c->Encrypt(none, none, 0), std::invalid_argument);
    EXPECT_THROW(c->Decrypt(none, none, 0), std::invalid_argument);
  }
  CAlgorithmBlowFish bf;
  const Bytes shortKey(10, 1);
  EXPECT_THROW(bf.SetKey(shortKey.data(), shortKey.size()), std::invalid_argument);
}

// Clone and CloneFrom must both copy the keyed state, so all three ciphers encrypt 32 identical
// bytes the same way. kCipherNone is included.
TEST(CipherTest, ClonesEncryptAlike) {
  for (uint32_t type : {kCipherBlowfish, kCipherTwofish, kCipherAES, kCipherNone}) {
    auto c = CreateCipherForType(type);
    const Bytes key(c->GetKeyLength(), 0x42);
    c->SetKey(key.data(), key.size());
    auto copy = c->Clone();
    auto other = CreateCipherForType(type);
    other->CloneFrom(*c);
    Bytes a(32, 1), b(32, 1), d(32, 1);
    c->Encrypt(a.data(), a.data(), 32);
    copy->Encrypt(b.data(), b.data(), 32);
    other->Encrypt(d.data(), d.data(), 32);
    EXPECT_EQ(a, b) << type;
    EXPECT_EQ(a, d) << type;
  }
}

// CAlgorithmNone ignores the key it is given and keys itself with 56 copies of NoPasswordKeyByte.
// It therefore matches Blowfish under that fixed key. Changing the byte before SetKey and
// restoring it before Encrypt still changes the output, so the byte is taken at SetKey. Restoring
// it keeps other tests on the default.
TEST(CipherTest, NoPasswordCipherUsesTheFixedKeyByte) {
  ASSERT_EQ(NoPasswordKeyByte(), kDefaultNoPasswordKeyByte);
  const Bytes ignored(56, 0x01);
  const Bytes fixed(56, kDefaultNoPasswordKeyByte);
  CAlgorithmNone none;
  none.SetKey(ignored.data(), ignored.size());
  CAlgorithmBlowFish bf;
  bf.SetKey(fixed.data(), fixed.size());
  Bytes a(16, 3), b(16, 3);
  none.Encrypt(a.data(), a.data(), 16);
  bf.Encrypt(b.data(), b.data(), 16);
  EXPECT_EQ(a, b);

  SetNoPasswordKeyByte(0x01);
  CAlgorithmNone other;
  other.SetKey(fixed.data(), fixed.size());
  SetNoPasswordKeyByte(kDefaultNoPasswordKeyByte);
  Bytes c(16, 3);
  other.Encrypt(c.data(), c.data(), 16);
  EXPECT_NE(a, c);
}

// Types 1, 2 and 5 give 56-byte keys with 8-byte blocks; 3 and 4 give 32-byte keys with 16-byte
// blocks. Types 0, 6 and 0xFFFFFFFF give no cipher from either factory.
TEST(CipherTest, FactoryByType) {
  const struct {
    uint32_t type;
    size_t keyLength, blockSize;
  } cases[] = {{1, 56, 8}, {2, 56, 8}, {3, 32, 16}, {4, 32, 16}, {5, 56, 8}};
  for (const auto& c : cases) {
    auto cipher = CreateCipherForType(c.type);
    ASSERT_TRUE(cipher) << c.type;
    EXPECT_EQ(cipher->GetKeyLength(), c.keyLength);
    EXPECT_EQ(cipher->GetBlockSize(), c.blockSize);
  }
  for (uint32_t type : {0u, 6u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(CreateCipherForType(type));
    EXPECT_FALSE(CreateAlgorithm(CMasterKey::Make(type, u"x"), 1));
  }
  // Combo index 0 maps to type 2 and index 3 to type 5.
  EXPECT_EQ(CipherTypeFromComboIndex(0), 2u);
  EXPECT_EQ(CipherTypeFromComboIndex(3), 5u);
}

// --- master key ------------------------------------------------------------------

TEST(MasterKeyTest, PasswordDigests) {
  const struct {
    uint32_t type;
    std::u16string password;
    const char* sha1;
  } cases[] = {
      {1, u"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},  // ANSI bytes
      {2, u"abc", "9f04f41a848514162050e3d68c1a7abb441dc2b5"},  // UTF-16LE
      {4, u"abc", "9f04f41a848514162050e3d68c1a7abb441dc2b5"},
      {1, u"p\u00E9\u20AC", "51d7fdae8ce1e4a6b663a1f617b06b6eb2981dd1"},  // Windows-1252: 70 E9 80
      {3, u"p\u00E9\u20AC", "11ae725e6534ba13b5ac68f41e5674961e3fc537"},
      {1, std::u16string(300, u'a'), "5afd9729928ad946eee5610434e66b5f95accbaf"},  // 255 bytes
  };
  // Type 1 hashes the password as ANSI bytes, and types 2 and 4 as UTF-16LE, so those two share a
  // digest. The 300-character case shows type 1 keeps at most 255 bytes.
  for (const auto& c : cases) {
    const CMasterKey key = CMasterKey::Make(c.type, c.password);
    EXPECT_TRUE(key.HasKey());
    EXPECT_EQ(key.GetType(), c.type);
    EXPECT_EQ(ToBytes(key.Digest()), Hex(c.sha1)) << c.type;
  }
}

TEST(MasterKeyTest, DeriveKey) {
  const CMasterKey key = CMasterKey::Make(2, u"abc");
  // Salt 0: the digest itself feeds the byte rule.
  EXPECT_EQ(ToBytes(key.DeriveKey(24, 0)), Hex("3e308e54ac76b654c830c637c88bb60aac8b8e373e308e54"));
  // Other salt: SHA-1(digest || salt LE) first.
  EXPECT_EQ(ToBytes(key.DeriveKey(24, 0x12345678)),
            Hex("5ee8af55b98cba55bce814f4bc51babcb951aff45ee8af55"));
  // Any requested length is produced; 56 bytes matches a Blowfish key.
  EXPECT_EQ(key.DeriveKey(56, 7).size(), 56u);
}

// Clear wipes only this instance. The copy keeps its digest and type, so the two no longer compare
// equal.
TEST(MasterKeyTest, ClearWipesEverything) {
  CMasterKey key = CMasterKey::Make(3, u"secret");
  CMasterKey copy = key;
  EXPECT_TRUE(copy == key);
  key.Clear();
  EXPECT_FALSE(key.HasKey());
  EXPECT_EQ(key.GetType(), 0u);
  EXPECT_EQ(ToBytes(key.Digest()), Bytes(20, 0));
  EXPECT_FALSE(copy == key);
}

// --- key object ------------------------------------------------------------------

TEST(CryptObjectTest, VerificationBlockFixtures) {
  // AES, password "abc", salt 0x12345678.
  auto aes = MakeKey(kCipherAES);
  // Only the first 32 and last 16 bytes are pinned for AES; for the others, only the first 16.
  const auto& block = aes->VerificationBlock();
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 32),
            Hex("a5423a3f5792d2dcb7aa0dc9d45296cd3e3e508b0166707f830ce11561035b7d"));
  EXPECT_EQ(Bytes(block.end() - 16, block.end()), Hex("4d54d0a58f1871e8de1061d11ad44ffc"));
  // Blowfish type 2, same password and salt.
  auto bf = MakeKey(kCipherBlowfish);
  EXPECT_EQ(Bytes(bf->VerificationBlock().begin(), bf->VerificationBlock().begin() + 16),
            Hex("c31525a38f4d8e3e354d5bcd0cda0dd0"));
  // Type 1 with salt 0: key from the digest of the ANSI password directly.
  auto old = MakeKey(kCipherBlowfishAnsi, u"abc", 0);
  EXPECT_EQ(Bytes(old->VerificationBlock().begin(), old->VerificationBlock().begin() + 16),
            Hex("159ae08d4064158d85881c0c47f9f13a"));
  // No password: the fixed key.
  auto none = MakeKey(kCipherNone, u"");
  EXPECT_EQ(Bytes(none->VerificationBlock().begin(), none->VerificationBlock().begin() + 16),
            Hex("7c398724342ef76b7256e4424117d5ce"));
}

TEST(CryptObjectTest, VerifyPassword) {
  // Each type is stored and loaded through the archive. A freshly loaded key object has a type but
  // no cipher until a password is verified.
  for (uint32_t type : {1u, 2u, 3u, 4u}) {
    auto key = MakeKey(type, u"Pa\u00DFwort");
    CCryptObject loaded;  // as read from a file: no cipher yet
    CArchive out;
    out.WriteObject(key.get());
    CArchive in(out.Buffer());
    ASSERT_TRUE(in.ReadObjectInto(loaded));
    EXPECT_FALSE(loaded.HasCipher());
    EXPECT_EQ(loaded.GetType(), type);

    CMasterKey mk;
    // A wrong password neither creates a cipher nor fills the master key.
    EXPECT_FALSE(loaded.VerifyPassword(u"Passwort", &mk)) << type;
    EXPECT_FALSE(loaded.HasCipher());
    EXPECT_FALSE(mk.HasKey());
    // The right password creates the cipher and yields the same master key that Make builds for
    // that type and password.
    EXPECT_TRUE(loaded.VerifyPassword(u"Pa\u00DFwort", &mk)) << type;
    EXPECT_TRUE(loaded.HasCipher());
    EXPECT_TRUE(mk == CMasterKey::Make(type, u"Pa\u00DFwort"));
    // The verified key decrypts what the original encrypted.
    EXPECT_EQ(loaded.DecryptText(key->EncryptText(u"value")), u"value");
    // A failed check after a successful one leaves the object without a cipher. A null master key
    // pointer is accepted.
    EXPECT_FALSE(loaded.VerifyPassword(u"", nullptr));
    EXPECT_FALSE(loaded.HasCipher());
  }
  // "No Password" files open with the empty password.
  auto none = MakeKey(kCipherNone, u"");
  EXPECT_TRUE(none->VerifyPassword(u""));
}

// With an ASCII password, the ANSI and UTF-16LE inputs give types 1 and 2 different digests, and
// so different keys. A salt differing by one also changes the block.
TEST(CryptObjectTest, TypesOneAndTwoDifferForAnAsciiPassword) {
  auto t1 = MakeKey(1, u"password");
  auto t2 = MakeKey(2, u"password");
  EXPECT_NE(t1->VerificationBlock(), t2->VerificationBlock());
  EXPECT_NE(t1->EncryptText(u"x"), t2->EncryptText(u"x"));
  auto sameSaltOther = MakeKey(2, u"password", 0x12345679);
  EXPECT_NE(t2->VerificationBlock(), sameSaltOther->VerificationBlock());
}

// Type 9 has no cipher. Encryption returns empty buffers, decryption returns empty text, and no
// password verifies.
TEST(CryptObjectTest, UnknownTypeGivesNoCipher) {
  auto key = MakeKey(9, u"abc");
  EXPECT_FALSE(key->HasCipher());
  EXPECT_EQ(key->GetType(), 9u);
  EXPECT_TRUE(key->EncryptText(u"abc").empty());
  EXPECT_TRUE(key->EncryptBytes(Bytes{1, 2}).empty());
  EXPECT_EQ(key->DecryptText(Hex("0011223344556677")), u"");
  EXPECT_FALSE(key->VerifyPassword(u"abc"));
}

// The text form is the marker FF FE, then UTF-16LE units and a zero unit, padded with zeros to
// whole blocks. Worked example: 3 units with 16-byte blocks gives 2·4 + 2 = 10 bytes, rounded to
// 16. 7 units with 8-byte blocks gives 18, rounded to 24.
TEST(CryptObjectTest, TextFormLayout) {
  const struct {
    uint32_t type;
    const char* oneCharA;  // "a" encrypted, computed independently (empty: not fixed)
    size_t oneCharSize;
  } cases[] = {
      {kCipherBlowfish, "d38852a2a79f4c7f", 8},
      {kCipherTwofish, "", 16},
      {kCipherAES, "411aa88fc20e4775ee151eae251253e2", 16},
      {kCipherNone, "", 8},
  };
  for (const auto& c : cases) {
    auto key = MakeKey(c.type);
    const Bytes a = key->EncryptText(u"a");
    ASSERT_EQ(a.size(), c.oneCharSize) << c.type;
    // An empty fixture string means only the size and plaintext layout are checked for that type.
    if (*c.oneCharA) {
      EXPECT_EQ(a, Hex(c.oneCharA)) << c.type;
    }
    Bytes plain = a;
    ASSERT_NO_THROW(key->Cipher()->Decrypt(plain.data(), plain.data(), plain.size()));
    Bytes expected(c.oneCharSize, 0);
    expected[0] = 0xFF;
    expected[1] = 0xFE;
    expected[2] = 'a';
    EXPECT_EQ(plain, expected);

    // Sizes: 2n + 2 rounded up, n = units + terminator.
    const size_t block = key->Cipher()->GetBlockSize();
    for (size_t units : {2u, 3u, 6u, 7u, 100u}) {
      const std::u16string text(units, u'\x4E2D');
      const Bytes enc = key->EncryptText(text);
      EXPECT_EQ(enc.size(), (2 * (units + 1) + 2 + block - 1) / block * block);
      EXPECT_EQ(key->DecryptText(enc), text);
    }
    // Empty text encrypts to nothing, and nothing decrypts to empty text.
    EXPECT_TRUE(key->EncryptText(u"").empty());
    EXPECT_EQ(key->DecryptText({}), u"");
    const std::u16string surrogates = u"\U0001F511 key";
    EXPECT_EQ(key->DecryptText(key->EncryptText(surrogates)), surrogates);
    // The same text always gives the same bytes, because every call starts from the zero IV.
    EXPECT_EQ(key->EncryptText(u"same"), key->EncryptText(u"same"));
  }
}

// The unit counts pass 254, 255 and 256 and go up to 700, then drop back to 3. This checks that
// one scratch stays correct after growing and then shrinking.
TEST(CryptObjectTest, TextViewsThroughOneScratch) {
  // Short and long texts (past the scratch's own buffers) read through one
  // reused scratch alike, and alike with DecryptText.
  for (uint32_t type : {kCipherBlowfish, kCipherTwofish, kCipherAES}) {
    auto key = MakeKey(type);
    DecryptScratch scratch;
    for (size_t units : {1u, 120u, 254u, 255u, 256u, 257u, 700u, 3u}) {
      std::u16string text(units, u'x');
      for (size_t i = 0; i < units; ++i) text[i] = static_cast<char16_t>(u'a' + i % 26);
      const Bytes encrypted = key->EncryptText(text);
      EXPECT_EQ(key->DecryptTextView(encrypted, scratch), text) << type << " " << units;
      EXPECT_EQ(key->DecryptText(encrypted), text);
    }
    EXPECT_EQ(key->DecryptTextView({}, scratch), u"");
    // Three bytes are less than one block, so the view is empty.
    EXPECT_EQ(key->DecryptTextView(Bytes{1, 2, 3}, scratch), u"");
  }
  // Older ANSI values read through the view too.
  auto key = MakeKey(kCipherAES);
  // This older form has no FF FE marker. Bytes up to the first 0 are read as ANSI text, so 0xFC
  // and 0xDF become ü and ß.
  Bytes plain = {'G', 'r', 0xFC, 0xDF, 0};
  plain.resize(16, 0);
  key->Cipher()->Encrypt(plain.data(), plain.data(), plain.size());
  DecryptScratch scratch;
  EXPECT_EQ(key->DecryptTextView(plain, scratch), u"Gr\u00FC\u00DF");
}

TEST(CryptObjectTest, AnsiTextFormOfOlderFiles) {
  for (uint32_t type : {kCipherBlowfishAnsi, kCipherAES}) {
    auto key = MakeKey(type);
    // Reading stops at the first 0 byte, so the trailing "xy" never appears in the result.
    Bytes plain = {'G', 'r', 0xFC, 0xDF, 0, 'x', 'y', 0};
    plain.resize(16, 0);
    key->Cipher()->Encrypt(plain.data(), plain.data(), plain.size());
    EXPECT_EQ(key->DecryptText(plain), u"Gr\u00FC\u00DF");
  }
}

TEST(CryptObjectTest, DamagedTextsStayInsideTheBuffer) {
  auto key = MakeKey(kCipherBlowfish);
  // FF FE and then no terminating unit.
  Bytes plain = {0xFF, 0xFE, 'a', 0, 'b', 0, 'c', 0};
  key->Cipher()->Encrypt(plain.data(), plain.data(), plain.size());
  EXPECT_EQ(key->DecryptText(plain), u"abc");
  // A partial last block is ignored; less than one block gives nothing.
  Bytes longer = key->EncryptText(u"abcdef");
  // Three extra bytes form a partial block, which is ignored, so the text decrypts unchanged.
  longer.resize(longer.size() + 3, 0x77);
  EXPECT_EQ(key->DecryptText(longer), u"abcdef");
  EXPECT_EQ(key->DecryptText(Bytes{1, 2, 3}), u"");
  // ANSI text without a 0 byte.
  Bytes ansi(8, 'z');
  key->Cipher()->Encrypt(ansi.data(), ansi.data(), ansi.size());
  EXPECT_EQ(key->DecryptText(ansi), u"zzzzzzzz");
}

// The byte form is a 4-byte little-endian length followed by the data, padded to whole blocks.
// Worked example: 13 bytes with an 8-byte block gives 17, rounded to 24. With a 16-byte block it
// gives 32.
TEST(CryptObjectTest, ByteForm) {
  for (uint32_t type : {kCipherBlowfish, kCipherTwofish, kCipherAES}) {
    auto key = MakeKey(type);
    const size_t block = key->Cipher()->GetBlockSize();
    for (size_t n : {1u, 4u, 12u, 13u, 1000u}) {
      Bytes source(n);
      for (size_t i = 0; i < n; ++i) source[i] = static_cast<uint8_t>(i * 7);
      const Bytes enc = key->EncryptBytes(source);
      EXPECT_EQ(enc.size(), (n + 4 + block - 1) / block * block);
      Bytes plain = enc;
      key->Cipher()->Decrypt(plain.data(), plain.data(), plain.size());
      EXPECT_EQ(plain[0] | (plain[1] << 8) | (plain[2] << 16) | (plain[3] << 24),
                static_cast<int>(n));
      EXPECT_EQ(Bytes(plain.begin() + 4, plain.begin() + 4 + n), source);
      EXPECT_EQ(ToBytes(key->DecryptBytes(enc)), source);
    }
    EXPECT_TRUE(key->EncryptBytes({}).empty());
    EXPECT_TRUE(key->DecryptBytes({}).empty());

    Bytes wiped = {9, 8, 7};
    // The source is zeroed after encryption while the encrypted copy still decrypts to the
    // original.
    const Bytes enc = key->EncryptBytesAndWipe(wiped);
    EXPECT_EQ(wiped, Bytes(3, 0));
    EXPECT_EQ(ToBytes(key->DecryptBytes(enc)), (Bytes{9, 8, 7}));
  }
}

TEST(CryptObjectTest, DamagedByteLengthYieldsTheBytesPresent) {
  auto key = MakeKey(kCipherBlowfish);
  // The length field 0x7FFFFFFF exceeds the 12 bytes that follow, so only the bytes present are
  // returned. A 5-byte input, less than one block, gives nothing.
  Bytes plain = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  key->Cipher()->Encrypt(plain.data(), plain.data(), plain.size());
  EXPECT_EQ(ToBytes(key->DecryptBytes(plain)), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_TRUE(key->DecryptBytes(Bytes{1, 2, 3, 4, 5}).empty());
}

TEST(CryptObjectTest, MasterKeyRecord) {
  for (uint32_t type : {kCipherBlowfish, kCipherAES}) {
    auto key = MakeKey(type);
    const CMasterKey mk = CMasterKey::Make(kCipherTwofish, u"other");
    // The record uses the byte form with a 22-byte payload: has-key flag, type, then the 20-byte
    // digest from offset 6. 22 + 4 = 26 bytes, rounded to 32 for both 8- and 16-byte blocks.
    const Bytes record = key->StoreMasterKey(mk);
    EXPECT_EQ(record.size(), 32u);  // 22 + 4 rounded up
    Bytes plain = record;
    key->Cipher()->Decrypt(plain.data(), plain.data(), plain.size());
    EXPECT_EQ(plain[0], 22);
    EXPECT_EQ(plain[4], 1);               // has-key flag
    EXPECT_EQ(plain[5], kCipherTwofish);  // type
    EXPECT_EQ(Bytes(plain.begin() + 6, plain.begin() + 26), ToBytes(mk.Digest()));

    CMasterKey loaded;
    ASSERT_TRUE(key->LoadMasterKey(record, loaded));
    EXPECT_TRUE(loaded == mk);

    // Anything but 22 bytes is refused and changes nothing.
    CMasterKey untouched = CMasterKey::Make(2, u"keep");
    const CMasterKey before = untouched;
    EXPECT_FALSE(key->LoadMasterKey(key->EncryptBytes(Bytes(21, 1)), untouched));
    EXPECT_FALSE(key->LoadMasterKey({}, untouched));
    // A wrong key either refuses the record or yields some other key. Either way, the next check
    // requires untouched to be unchanged.
    EXPECT_FALSE(MakeKey(kCipherAES, u"wrong")->LoadMasterKey(record, untouched) &&
                 untouched == mk);
    EXPECT_TRUE(untouched == before);
  }
}

// The stored record is the class record for "CCryptObject" with schema 2, then dword type 3, then
// the salt in little-endian order. That is 26 bytes, followed by the 256-byte verification block,
// for 282 bytes in all.
TEST(CryptObjectTest, RecordLayoutAndOldSchema) {
  auto key = MakeKey(kCipherTwofish, u"abc", 0xA1B2C3D4);
  CArchive out;
  out.WriteObject(key.get());
  const Bytes& buf = out.Buffer();
  ASSERT_EQ(buf.size(), 18u + 264u);
  const Bytes head = {0xFF, 0xFF, 0x02, 0x00, 0x0C, 0x00, 'C',  'C',  'r',  'y',  'p',  't',  'O',
                      'b',  'j',  'e',  'c',  't',  0x03, 0x00, 0x00, 0x00, 0xD4, 0xC3, 0xB2, 0xA1};
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 26), head);
  EXPECT_EQ(Bytes(buf.begin() + 26, buf.end()), ToBytes(key->VerificationBlock()));

  // Schema 1: no type and salt; type 1 and salt 0 are assumed.
  Bytes old = {0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00, 'c', 'c', 'o', 'o'};
  auto t1 = MakeKey(kCipherBlowfishAnsi, u"abc", 0);
  old.insert(old.end(), t1->VerificationBlock().begin(), t1->VerificationBlock().end());
  CArchive in(old);
  auto read = in.ReadOwnedObject<CCryptObject>();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetType(), 1u);
  EXPECT_EQ(read->GetSalt(), 0u);
  EXPECT_TRUE(read->VerifyPassword(u"abc"));
}

TEST(CryptObjectTest, CopyKeyFromClearAndSalt) {
  auto key = MakeKey(kCipherAES);
  CCryptObject copy;
  copy.CopyKeyFrom(*key);
  EXPECT_EQ(copy.GetType(), key->GetType());
  EXPECT_EQ(copy.GetSalt(), key->GetSalt());
  EXPECT_EQ(copy.VerificationBlock(), key->VerificationBlock());
  EXPECT_EQ(copy.EncryptText(u"x"), key->EncryptText(u"x"));
  // Freeing the source shows the copy owns its own cipher instead of pointing at the original's.
  key.reset();  // the copy has its own cipher
  EXPECT_EQ(copy.DecryptText(copy.EncryptText(u"still")), u"still");
  copy.Clear();
  EXPECT_FALSE(copy.HasCipher());
  EXPECT_EQ(copy.GetType(), 0u);

  CCryptObject salted;
  // Twenty fresh salts are drawn, and none of them may be 0.
  for (int i = 0; i < 20; ++i) {
    salted.NewSalt();
    EXPECT_NE(salted.GetSalt(), 0u);
  }
}

TEST(CryptObjectTest, ReKeyVerifiesTheNewValue) {
  auto oldKey = MakeKey(kCipherBlowfish, u"old");
  auto newKey = MakeKey(kCipherAES, u"new", 99);
  CCryptString text, bytes;
  text.SetText(*oldKey, u"secret text");
  bytes.SetBytes(*oldKey, Bytes{1, 2, 3, 4, 5});
  // Re-keying decrypts with the old key and re-encrypts with the new one. "secret text" has 11
  // units: 2·12 + 2 = 26 bytes, which fills two AES blocks (32).
  text.ReKeyText(*oldKey, *newKey);
  bytes.ReKeyBytes(*oldKey, *newKey);
  EXPECT_EQ(text.GetText(*newKey), u"secret text");
  EXPECT_EQ(ToBytes(bytes.GetBytes(*newKey)), (Bytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(text.Encrypted().size(), 32u);

  // Empty values stay empty and need no cipher.
  CCryptString empty;
  auto noCipher = MakeKey(42, u"x");
  // An empty value has nothing to re-encrypt, so even a key object without a cipher is accepted.
  EXPECT_NO_THROW(empty.ReKeyText(*oldKey, *noCipher));
  // A key that cannot encrypt loses the value: CCMPException.
  EXPECT_THROW(text.ReKeyText(*newKey, *noCipher), CCMPException);
  EXPECT_THROW(bytes.ReKeyBytes(*newKey, *noCipher), CCMPException);
}

TEST(CryptObjectTest, CryptStringSerializesAsBytes) {
  auto key = MakeKey(kCipherBlowfish);
  CCryptString value;
  value.SetText(*key, u"ab");
  CArchive out;
  value.Serialize(out);
  // Serialized as a byte count followed by the encrypted bytes. "ab" is 2·3 + 2 = 8 bytes, one
  // Blowfish block, so the count word is 08 00 and 10 bytes are written in all.
  ASSERT_EQ(out.Buffer().size(), 2u + 8u);
  EXPECT_EQ(out.Buffer()[0], 8);
  EXPECT_EQ(out.Buffer()[1], 0);
  CArchive in(out.Buffer());
  CCryptString read;
  read.Serialize(in);
  EXPECT_TRUE(read == value);
  EXPECT_EQ(read.GetText(*key), u"ab");
}

TEST(CryptObjectTest, TextLists) {
  auto key = MakeKey(kCipherTwofish);
  const std::vector<SecureString> texts = {SecureString(u"one"), SecureString(),
                                           SecureString(u"three")};
  // Each text is encrypted on its own. The empty one stays an empty value, and the list decrypts
  // back in order.
  const auto values = key->EncryptTextList(texts);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_TRUE(values[1].empty());
  EXPECT_EQ(key->DecryptTextList(values), texts);
}

}  // namespace
}  // namespace quillock
