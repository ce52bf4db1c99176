/*
 * Builds and samples the random offsets of a shake. MakeShakePath picks a random direction, then
 * repeatedly reverses and turns it, while SampleShakePath interpolates from an implied zero
 * waypoint to the stored ones, so offsets begin and end at zero.
 */
#include "engine/tween/ShakePath.h"

#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A uniform z with a uniform angle spreads directions evenly over the sphere; max keeps rounding
// from giving sqrt a negative number.
Vec3 RandomDirection() {
    const float z = Random::Range(-1.0f, 1.0f);
    const float angle = Random::Range(0.0f, 6.28318530718f);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

// `dir` turned by a random angle in [-maxDegrees, maxDegrees] about a random perpendicular axis.
Vec3 Turn(const Vec3& dir, float maxDegrees) {
    Vec3 axis = glm::cross(dir, RandomDirection());
    const float len = glm::length(axis);
    // A random direction nearly parallel to dir gives a cross product too short to divide by, so a
    // coordinate axis well away from dir replaces it.
    axis = len > 1e-4f ? axis / len : glm::cross(dir, std::fabs(dir.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
    const float angle = Random::Range(-maxDegrees, maxDegrees);
    return AngleAxis(angle, axis) * dir;
}

}  // namespace

std::vector<Vec3> MakeShakePath(float duration, const Vec3& strength, int vibrato, float randomness, bool fadeOut) {
    const float shakes = static_cast<float>(std::max(1, vibrato)) * std::max(0.0f, duration);
    const int count = std::max(2, static_cast<int>(std::lround(shakes)));
    const float spread = std::clamp(randomness, 0.0f, 180.0f);
    std::vector<Vec3> path(static_cast<size_t>(count), Vec3(0.0f));
    Vec3 dir = RandomDirection();
    // The loop leaves the last waypoint at zero. With count 5 and fadeOut, the fades are 1, 0.75,
    // 0.5 and 0.25.
    for (int k = 0; k + 1 < count; ++k) {
        if (k > 0) dir = Turn(-dir, spread);
        const float fade = fadeOut ? 1.0f - static_cast<float>(k) / static_cast<float>(count - 1) : 1.0f;
        path[static_cast<size_t>(k)] = dir * strength * fade;
    }
    return path;
}

Vec3 SampleShakePath(const std::vector<Vec3>& path, float p) {
    if (path.empty() || !(p > 0.0f)) return Vec3(0.0f);
    if (p >= 1.0f) return Vec3(0.0f);
    const float s = p * static_cast<float>(path.size());
    const size_t seg = std::min(path.size() - 1, static_cast<size_t>(s));
    const float u = s - static_cast<float>(seg);
    const Vec3 from = seg == 0 ? Vec3(0.0f) : path[seg - 1];
    return from + (path[seg] - from) * u;
}

}  // namespace engine
