// The picture and colour a screen wants on the shared background behind it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

#include <memory>

namespace engine {
class GameObject;
}

namespace Brelk::UI {

// ScreenBackground: a component on a screen; plain scene values (the sprite is a shared asset).
// A screen without one shows no background.
class ScreenBackground : public engine::Component {
public:
    std::shared_ptr<engine::Sprite> sprite;
    engine::Color color = engine::Color::White();

    // The Image on `_background` gets this screen's sprite and colour (logged and skipped without one).
    void SetBackground(engine::GameObject* _background) const;
};

}  // namespace Brelk::UI
