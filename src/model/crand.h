#pragma once
// The pseudo-random values 0..32767 that identifiers are mixed with.
#include <cstdint>

namespace quillock {

int32_t CRand();
// Makes the sequence repeatable (tests).
void SeedCRand(uint32_t seed);

}  // namespace quillock
