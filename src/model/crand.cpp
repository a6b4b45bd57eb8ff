/*
 * Yields values 0..32767 from a per-thread engine seeded once from random_device; SeedCRand
 * reseeds only the calling thread's engine.
 */
#include "model/crand.h"

#include <random>

namespace quillock {
namespace {

std::minstd_rand& Engine() {
  static thread_local std::minstd_rand engine{std::random_device{}()};
  return engine;
}

}  // namespace

int32_t CRand() {
  return static_cast<int32_t>((Engine()() >> 8) & 0x7FFF);
}

void SeedCRand(uint32_t seed) {
  Engine().seed(seed);
}

}  // namespace quillock
