/*
 * Puts a text and an icon into the banner's label and images, skipping references that are not
 * set.
 */
#include "framework/ui/Notification.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Brelk::UI {

void Notification::SetText(const std::string& _text, std::shared_ptr<engine::Sprite> _icon) {
    if (engine::Text* label = textView.Get()) label->text = _text;
    for (const auto& ref : iconsViews) {
        engine::Image* image = ref.Get();
        if (!image) continue;
        // Without an icon the whole image object is switched off.
        image->gameObject().SetActive(_icon != nullptr);
        image->sprite = _icon;
    }
}

}  // namespace Brelk::UI
