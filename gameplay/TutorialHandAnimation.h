// The flip of a tutorial hand between its two pictures (finger raised, finger pressed).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

#include <memory>

// TutorialHandAnimation: a component on a hand. Shows icon0 for `interval` seconds, then icon1 for
// `interval` seconds, for ever, on its image (its own Image, else the first one below it, found when
// it is created). Ownership: the sprites are shared assets; the image is borrowed; the loop is a tween
// sequence bound to this component, killed with it.
class TutorialHandAnimation : public engine::Component {
public:
    // --- scene fields ---
    std::shared_ptr<engine::Sprite> icon0;
    std::shared_ptr<engine::Sprite> icon1;
    float interval = 0.5f;  // seconds per picture

    // --- run-time state ---
    engine::Ref<engine::Image> image;
    engine::Sequence sequence;

    // Kills the running loop and starts it again from icon0, which shows at once.
    void RestartAnimation();

protected:
    void Awake() override;
};
