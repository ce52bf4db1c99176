// The one seedable source of randomness. Every random draw of the engine and the game comes from here.
#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    // Reseeds the shared generator. The same seed replays the same draws.
    static void Seed(std::uint64_t seed);
    static std::uint64_t CurrentSeed();

    // Integer in [a, b); returns a when b <= a.
    static int Range(int a, int b);
    // Float in the closed range [a, b] (either order).
    static float Range(float a, float b);
    // Float in [0, 1].
    static float Value();
    // Uniform point inside the unit circle.
    static glm::vec2 InsideUnitCircle();

    static std::mt19937_64& Generator();
};

}  // namespace engine
