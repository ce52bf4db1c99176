/*
 * All draws advance one shared generator, so a replay needs the same seed and the same order of
 * calls, and threads must not draw at the same time.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {
namespace {
std::uint64_t gSeed = 12345;
std::mt19937_64 gGen{gSeed};

// 24 random bits mapped onto [0, 1], both ends reachable.
float Unit() {
    // Keeps the top 24 of 64 bits, a range whose integers a float holds exactly.
    std::uint64_t bits = gGen() >> 40;
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}
}  // namespace

void Random::Seed(std::uint64_t seed) {
    gSeed = seed;
    gGen.seed(seed);
}

std::uint64_t Random::CurrentSeed() { return gSeed; }

std::mt19937_64& Random::Generator() { return gGen; }

int Random::Range(int a, int b) {
    if (b <= a) return a;
    // Widened to 64 bits because the full int range spans 4294967295, which overflows int.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    std::uniform_int_distribution<std::uint64_t> d(0, span - 1);
    return static_cast<int>(a + static_cast<std::int64_t>(d(gGen)));
}

float Random::Range(float a, float b) { return a + (b - a) * Unit(); }

float Random::Value() { return Unit(); }

glm::vec2 Random::InsideUnitCircle() {
    float angle = Unit() * 6.28318530718f;
    // Area grows with the square of the radius; without the root, points would crowd the centre.
    float radius = std::sqrt(Unit());
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

}  // namespace engine
