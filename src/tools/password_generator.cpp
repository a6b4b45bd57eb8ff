/*
 * Turns a character set into random passwords by drawing uniform indices with rejection sampling.
 * Generate and AppendRandom draw from the source given at construction, which is the system
 * generator by default. AppendForClick draws each character from an HMAC_DRBG that is reseeded
 * from that source and fed the click's position and time. The source is held by reference, so a
 * generator passed in must outlive this object.
 */
#include "tools/password_generator.h"

#include <botan/hmac_drbg.h>
#include <botan/mac.h>
#include <botan/system_rng.h>

#include <array>
#include <chrono>

#include "model/records/pwgen_data.h"

namespace quillock {

namespace {

uint32_t Load32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Draws below this bound are accepted: the largest multiple of n up to 2^32.
uint64_t AcceptBound(uint32_t n) {
  constexpr uint64_t kRange = uint64_t{1} << 32;
  // Example: n = 62 gives 2^32 - 4 = 4294967292. The top four 32-bit values are rejected, so each
  // index is equally likely. n must not be 0; the callers here return early on an empty set.
  return kRange - kRange % n;
}

// What one click adds to the random source.
struct ClickSample {
  int64_t x;
  int64_t y;
  int64_t time;
};

}  // namespace

uint32_t UniformIndex(Botan::RandomNumberGenerator& rng, uint32_t n) {
  const uint64_t bound = AcceptBound(n);
  std::array<uint8_t, 4> bytes{};
  while (true) {
    rng.randomize(bytes.data(), bytes.size());
    const uint32_t r = Load32(bytes.data());
    if (r < bound) return r % n;
  }
}

CPasswordGenerator::CPasswordGenerator() : m_rng(Botan::system_rng()) {}

CPasswordGenerator::CPasswordGenerator(Botan::RandomNumberGenerator& rng) : m_rng(rng) {}

CPasswordGenerator::~CPasswordGenerator() = default;

void CPasswordGenerator::SetSettings(const CPWGenData& settings) {
  m_set = settings.GetCharacterSet();
}

void CPasswordGenerator::SetCharacterSet(std::u16string_view set) {
  m_set.assign(set.substr(0, CPWGenData::kMaxCharacterSet));
}

SecureString CPasswordGenerator::Generate(uint32_t length) {
  SecureString password;
  if (m_set.empty()) return password;
  password.reserve(length);
  const uint32_t n = static_cast<uint32_t>(m_set.size());
  const uint64_t bound = AcceptBound(n);
  // One request for the whole password; a rejected number costs one more.
  SecureBytes bytes(size_t{length} * 4);
  m_rng.randomize(bytes.data(), bytes.size());
  for (uint32_t i = 0; i < length; ++i) {
    uint32_t r = Load32(bytes.data() + size_t{i} * 4);
    while (r >= bound) {
      m_rng.randomize(bytes.data() + size_t{i} * 4, 4);
      r = Load32(bytes.data() + size_t{i} * 4);
    }
    password.push_back(m_set[r % n]);
  }
  return password;
}

bool CPasswordGenerator::AppendRandom(SecureString& password) {
  if (m_set.empty()) return false;
  password.push_back(m_set[UniformIndex(m_rng, static_cast<uint32_t>(m_set.size()))]);
  return true;
}

bool CPasswordGenerator::AppendForClick(SecureString& password, int x, int y) {
  if (m_set.empty()) return false;
  if (!m_mixer) {
    // The mixer is created on the first click and seeded from m_rng.
    m_mixer = std::make_unique<Botan::HMAC_DRBG>(
        Botan::MessageAuthenticationCode::create_or_throw("HMAC(SHA-256)"), m_rng);
  }
  // Fresh randomness from the source for every click, then the click itself.
  m_mixer->reseed_from_rng(m_rng, 256);
  const ClickSample sample{
      x, y, static_cast<int64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  // add_entropy_T adds the raw bytes of the struct, so coordinates and time all enter the mixer.
  m_mixer->add_entropy_T(sample);
  password.push_back(m_set[UniformIndex(*m_mixer, static_cast<uint32_t>(m_set.size()))]);
  return true;
}

}  // namespace quillock
