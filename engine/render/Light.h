// Lights of the scene and their shadow mode.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class LightType { Directional, Point };

// How a light casts shadows: not at all, hard-edged, or soft-edged.
enum class LightShadows { None, Hard, Soft };

// Light: a light source at its object's pose. A directional light shines along its object's forward
// (+Z) axis; a point light from its position up to `range`. Plain data for the frontend, which
// finds the active lights itself (Engine::FindAllActive<Light>()). Owned by its object.
class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1.0f;
    float range = 10.0f;  // point lights only
    LightShadows shadows = LightShadows::None;

    // The direction the light travels (directional lights).
    Vec3 direction() const;

    std::string TypeName() const override { return "Light"; }
};

}  // namespace engine
