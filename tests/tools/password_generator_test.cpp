// The password generator: what it draws from, how long, how evenly, and the
// settings it keeps in the settings store.
#include "tools/password_generator.h"

#include <botan/chacha_rng.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "framework/settings.h"
#include "model/records/pwgen_data.h"
#include "tools/generator_settings.h"

namespace quillock {
namespace {

// A source with a fixed seed, so that every statistic below is the same on
// every run.
Botan::ChaCha_RNG SeededRng(uint8_t seed) {
  return Botan::ChaCha_RNG(Botan::secure_vector<uint8_t>(32, seed));
}

// Hands out the 32-bit numbers it was given, little-endian.
class ScriptedRng : public Botan::RandomNumberGenerator {
 public:
  explicit ScriptedRng(std::vector<uint32_t> numbers) : m_numbers(numbers.begin(), numbers.end()) {}
  void randomize(uint8_t output[], size_t length) override {
    for (size_t i = 0; i < length; i += 4) {
      const uint32_t r = m_numbers.front();
      m_numbers.pop_front();
      for (size_t b = 0; b < 4 && i + b < length; ++b) output[i + b] = uint8_t(r >> (8 * b));
    }
  }
  bool accepts_input() const override { return false; }
  void add_entropy(const uint8_t[], size_t) override {}
  std::string name() const override { return "scripted"; }
  void clear() override {}
  bool is_seeded() const override { return true; }
  size_t Left() const { return m_numbers.size(); }

 private:
  std::deque<uint32_t> m_numbers;
};

// Pearson's chi-square of the counts against a uniform spread over n cells.
double ChiSquare(const std::map<char16_t, int>& counts, size_t n, size_t total) {
  const double expected = double(total) / double(n);
  double sum = double(n - counts.size()) * expected;  // cells never drawn
  for (const auto& [c, count] : counts) sum += (count - expected) * (count - expected) / expected;
  return sum;
}

// The value a chi-square with df degrees of freedom exceeds with probability
// 0.001 (Wilson-Hilferty).
double Critical001(size_t df) {
  const double k = double(df);
  const double z = 3.0902;
  return k * std::pow(1.0 - 2.0 / (9.0 * k) + z * std::sqrt(2.0 / (9.0 * k)), 3.0);
}

struct SetCase {
  uint32_t flags;
  std::u16string own;
  uint32_t length;
  std::u16string set;
};

TEST(PasswordGenerator, DrawsOnlyFromTheSelectedClassesAtTheGivenLength) {
  const SetCase cases[] = {
      // The defaults: the 62 letters and digits, 16 characters.
      {7, u"", 16, u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
      // Classes switched off leave their characters out.
      {CPWGenData::kDigits, u"", 256, u"0123456789"},
      {CPWGenData::kUpper | CPWGenData::kPunctuation, u"", 40,
       u"ABCDEFGHIJKLMNOPQRSTUVWXYZ!%()?_.,:;"},
      // Own characters count only while their class is on.
      {CPWGenData::kLower, u"#", 30, u"abcdefghijklmnopqrstuvwxyz"},
      {CPWGenData::kOwnCharacters, u"aa", 12, u"aa"},
      // Longer than the set: characters repeat.
      {CPWGenData::kOwnCharacters, u"xy\u00e9", 50, u"xy\u00e9"},
      {CPWGenData::kDigits, u"", 1, u"0123456789"},
  };
  auto rng = SeededRng(1);
  for (const SetCase& c : cases) {
    CPWGenData settings;
    settings.m_flags = c.flags;
    settings.m_ownCharacters = c.own;
    CPasswordGenerator generator(rng);
    generator.SetSettings(settings);
    EXPECT_EQ(generator.CharacterSet(), c.set);
    ASSERT_TRUE(generator.CanGenerate());
    const SecureString password = generator.Generate(c.length);
    ASSERT_EQ(password.size(), c.length);
    for (char16_t ch : password) EXPECT_NE(c.set.find(ch), std::u16string::npos) << int(ch);
  }
}

TEST(PasswordGenerator, EmptySetGivesNothing) {
  CPWGenData settings;
  settings.m_flags = 0;
  settings.m_ownCharacters = u"abc";  // class 0x10 is off
  CPasswordGenerator generator;
  generator.SetSettings(settings);
  EXPECT_FALSE(generator.CanGenerate());
  EXPECT_TRUE(generator.Generate(16).empty());
  SecureString password(u"kept");
  EXPECT_FALSE(generator.AppendRandom(password));
  EXPECT_FALSE(generator.AppendForClick(password, 10, 20));
  EXPECT_EQ(password, u"kept");
}

TEST(PasswordGenerator, SetIsCutAt255Characters) {
  CPasswordGenerator generator;
  generator.SetCharacterSet(std::u16string(300, u'x'));
  EXPECT_EQ(generator.CharacterSet().size(), 255u);
}

// 2^32 = 3 * 1431655765 + 1: the number 0xFFFFFFFF would favour index 0, so it
// is drawn again; so are the numbers above the last multiple of 62.
TEST(PasswordGenerator, RejectsNumbersBeyondTheLastWholeMultiple) {
  ScriptedRng three({0xFFFFFFFFu, 5u});
  EXPECT_EQ(UniformIndex(three, 3), 2u);
  EXPECT_EQ(three.Left(), 0u);

  const uint32_t last = uint32_t((uint64_t{1} << 32) - (uint64_t{1} << 32) % 62);
  ScriptedRng sixtyTwo({last, last + 3, last - 1});
  CPasswordGenerator generator(sixtyTwo);
  generator.SetCharacterSet(u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  // last - 1 = 62k - 1: the last character of the set.
  EXPECT_EQ(generator.Generate(1), u"9");
  EXPECT_EQ(sixtyTwo.Left(), 0u);
}

// 100,000 characters of the 62 defaults. Reducing a small random number
// modulo the set size (here a byte, 256 = 4 * 62 + 8) favours the first eight
// characters and fails the test clearly; the generator's draw passes it.
TEST(PasswordGenerator, ChiSquareTellsTheModuloDrawFromOurs) {
  const std::u16string set = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr size_t kTotal = 100'000;
  const double critical = Critical001(set.size() - 1);

  auto biasedRng = SeededRng(2);
  std::map<char16_t, int> biased;
  for (size_t i = 0; i < kTotal; ++i) {
    uint8_t byte = 0;
    biasedRng.randomize(&byte, 1);
    ++biased[set[byte % set.size()]];
  }
  EXPECT_GT(ChiSquare(biased, set.size(), kTotal), critical);

  auto rng = SeededRng(2);
  CPasswordGenerator generator(rng);
  generator.SetCharacterSet(set);
  std::map<char16_t, int> ours;
  for (size_t i = 0; i < kTotal / 20; ++i) {
    for (char16_t c : generator.Generate(20)) ++ours[c];
  }
  EXPECT_LT(ChiSquare(ours, set.size(), kTotal), critical);
}

// Clicks at one and the same place still give evenly spread characters: the
// click is mixed into the random source, it does not decide the character.
TEST(PasswordGenerator, ClicksAtOnePlaceStillSpreadEvenly) {
  const std::u16string set = u"0123456789";
  constexpr size_t kTotal = 20'000;
  auto rng = SeededRng(3);
  CPasswordGenerator generator(rng);
  generator.SetCharacterSet(set);
  SecureString password;
  for (size_t i = 0; i < kTotal; ++i) ASSERT_TRUE(generator.AppendForClick(password, 7, 7));
  std::map<char16_t, int> counts;
  for (char16_t c : password) ++counts[c];
  EXPECT_EQ(counts.size(), set.size());
  EXPECT_LT(ChiSquare(counts, set.size(), kTotal), Critical001(set.size() - 1));
}

TEST(GeneratorSettings, ReadAndWrittenInSectionPWGenerator) {
  PSettingsStore store;
  CPWGenData defaults = LoadGeneratorSettings(store);
  EXPECT_EQ(defaults.m_flags, 7u);
  EXPECT_EQ(defaults.m_ownCharacters, u"");
  EXPECT_EQ(defaults.m_length, 16u);

  CPWGenData settings;
  settings.m_flags = 0x19;
  settings.m_ownCharacters = u"\u00e4#";
  settings.m_length = 256;
  StoreGeneratorSettings(store, settings);
  EXPECT_EQ(store.GetInt(u"PWGenerator", u"Flags", 0), 0x19);
  EXPECT_EQ(store.GetString(u"PWGenerator", u"Chars"), u"\u00e4#");
  EXPECT_EQ(store.GetInt(u"PWGenerator", u"Length", 0), 256);
  EXPECT_EQ(LoadGeneratorSettings(store), settings);

  // A length out of range falls back to 16; unknown flag bits are dropped.
  store.WriteInt(u"PWGenerator", u"Length", 257);
  store.WriteInt(u"PWGenerator", u"Flags", 0x104);
  const CPWGenData damaged = LoadGeneratorSettings(store);
  EXPECT_EQ(damaged.m_length, 16u);
  EXPECT_EQ(damaged.m_flags, 4u);
}

}  // namespace
}  // namespace quillock
