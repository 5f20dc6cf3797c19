#pragma once
// One random source for the interface's random picks (random names, random sounds),
// so tests can make them repeatable.
#include <cstddef>
#include <cstdint>
#include <random>

namespace UI {

std::mt19937& Rng();
void SeedRandom(std::uint32_t seed);
// Uniform in 0..n-1; n must be at least 1.
int RandomIndex(std::size_t n);

}  // namespace UI
