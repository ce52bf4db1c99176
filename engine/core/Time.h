// Frame time, as the engine advanced it in the current frame.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    float deltaTime = 0;          // scaled frame time (seconds)
    float unscaledDeltaTime = 0;  // real frame time (seconds)
    float timeScale = 1;
    double time = 0;              // scaled time since start
    double unscaledTime = 0;      // real time since start
    std::uint64_t frameCount = 0; // frames stepped so far; the current frame's number inside Step
};

}  // namespace engine
