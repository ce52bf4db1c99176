// The base of drawable interface elements (images and texts): colour and whether it catches pointers.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RectTransform;

// Graphic: a component drawn in its object's RectTransform (added if missing). Owned by its GameObject.
class Graphic : public Component {
public:
    Color color = Color::White();
    // Whether pointers hit this element (and are stopped by it).
    bool raycastTarget = true;

    RectTransform* rectTransform() const;

protected:
    void Awake() override;
};

}  // namespace engine
