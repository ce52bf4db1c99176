/*
 * Copies a screen's sprite and colour onto the Image of a background object passed in by the
 * caller.
 */
#include "framework/ui/ScreenBackground.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"

namespace Brelk::UI {

void ScreenBackground::SetBackground(engine::GameObject* _background) const {
    // A null or destroyed object ends up the same way as one without an Image.
    engine::Image* image = engine::Alive(_background) ? _background->GetComponent<engine::Image>() : nullptr;
    if (!image) {
        engine::Log::Warning("ScreenBackground on '{}': the background has no Image; nothing painted",
                             gameObject().Name());
        return;
    }
    image->sprite = sprite;
    image->color = color;
}

}  // namespace Brelk::UI
