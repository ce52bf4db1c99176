// The random path a shake follows: offsets around the start value, drawn from engine::Random.
#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace engine {

// Waypoints of a shake lasting `duration` seconds: max(2, round(vibrato * duration)) offsets, each
// one roughly opposite to the previous one (turned away from it by up to `randomness` degrees),
// scaled per axis by `strength` and, with fadeOut, shrinking towards the end. The last one is zero.
// The same engine::Random seed gives the same path.
std::vector<Vec3> MakeShakePath(float duration, const Vec3& strength, int vibrato, float randomness, bool fadeOut);

// The offset at progress p in [0, 1] along `path`, moving linearly from waypoint to waypoint and
// starting from zero. Exactly zero at p >= 1.
Vec3 SampleShakePath(const std::vector<Vec3>& path, float p);

}  // namespace engine
