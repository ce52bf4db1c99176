/*
 * Swaps the sprite of one image on a timer. Awake finds that image and starts the loop through
 * RestartAnimation, which may be called again at any time. The loop works on copies of the sprites
 * and the interval, so a change to those fields shows only after another restart.
 */
#include "gameplay/TutorialHandAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

void TutorialHandAnimation::Awake() {
    engine::Image* own = gameObject().GetComponent<engine::Image>();
    image = own ? own : gameObject().GetComponentInChildren<engine::Image>(true);
    if (!image) engine::Log::Warning("TutorialHandAnimation on '{}': no image to animate", gameObject().Name());
    RestartAnimation();
}

void TutorialHandAnimation::RestartAnimation() {
    // Killed before any early return, so that an old loop does not go on flipping.
    sequence.Kill();
    engine::Image* view = image.Get();
    if (!view) return;
    view->sprite = icon0;
    if (!(interval > 0.0f)) {
        // A loop of no length would flip every frame: the hand keeps its first picture.
        engine::Log::Warning("TutorialHandAnimation on '{}': interval {} is not positive; the hand does not flip",
                             gameObject().Name(), interval);
        return;
    }
    engine::Ref<engine::Image> target = image;
    std::shared_ptr<engine::Sprite> first = icon0, second = icon1;
    // Setting the first picture inside the loop is what brings it back each round: at the default
    // interval 0.5 s of icon0, then 0.5 s of icon1.
    sequence = engine::Tweens::Sequence()
                   .AppendCallback([target, first] {
                       if (engine::Image* i = target.Get()) i->sprite = first;
                   })
                   .AppendInterval(interval)
                   .AppendCallback([target, second] {
                       if (engine::Image* i = target.Get()) i->sprite = second;
                   })
                   .AppendInterval(interval)
                   .SetLoops(-1)
                   .SetTarget(this);
}
