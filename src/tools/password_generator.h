#pragma once
// CPasswordGenerator: builds passwords from the character set of the
// generator settings (the selected classes in order, duplicates kept, at most
// 255 characters).
//
// Every character is chosen uniformly from the set: 32-bit numbers come from
// the operating system's cryptographic random source (Botan's system RNG),
// and numbers at or above the largest multiple of the set size are drawn
// again, so no character is favoured. The manual mode ("each click generates
// a character") mixes the click position and a high-resolution time into a
// generator that is reseeded from the same source for every click; the click
// adds to the randomness, it never replaces it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "storage/secure_buffer.h"

namespace Botan {
class RandomNumberGenerator;
}

namespace quillock {

class CPWGenData;

// A uniform number 0..n-1 for n > 0, by rejection sampling over 32-bit draws.
uint32_t UniformIndex(Botan::RandomNumberGenerator& rng, uint32_t n);

class CPasswordGenerator {
 public:
  // Draws from Botan's system RNG.
  CPasswordGenerator();
  // Draws from `rng`, which must outlive the generator (tests, benchmarks).
  explicit CPasswordGenerator(Botan::RandomNumberGenerator& rng);
  ~CPasswordGenerator();
  CPasswordGenerator(const CPasswordGenerator&) = delete;
  CPasswordGenerator& operator=(const CPasswordGenerator&) = delete;

  // The character set of the settings' classes and own characters.
  void SetSettings(const CPWGenData& settings);
  // A set taken as it is (cut to 255 characters).
  void SetCharacterSet(std::u16string_view set);
  const std::u16string& CharacterSet() const { return m_set; }
  // "Generate" and the picture work only while the set is not empty.
  bool CanGenerate() const { return !m_set.empty(); }

  // "Generate": `length` characters; empty when the set is empty.
  SecureString Generate(uint32_t length);
  // Appends one character; false (nothing appended) when the set is empty.
  bool AppendRandom(SecureString& password);
  // Manual mode: the click at x, y (client position) and the time of the
  // high-resolution clock are mixed into the random source, then one
  // character is appended. False when the set is empty.
  bool AppendForClick(SecureString& password, int x, int y);

 private:
  Botan::RandomNumberGenerator& m_rng;
  // The generator the clicks are mixed into, made on the first click.
  std::unique_ptr<Botan::RandomNumberGenerator> m_mixer;
  std::u16string m_set;
};

}  // namespace quillock
