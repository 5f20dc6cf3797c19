/*
 * Keeps one generator, seeded at first use; for n of 0 or 1 RandomIndex returns 0 without drawing.
 */
#include "ui/Random.h"

namespace UI {

std::mt19937& Rng() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

void SeedRandom(std::uint32_t seed) {
    Rng().seed(seed);
}

int RandomIndex(std::size_t n) {
    if (n <= 1) return 0;
    std::uniform_int_distribution<int> d(0, static_cast<int>(n) - 1);
    return d(Rng());
}

}  // namespace UI
