// The notification banner's content: a text label and icon images.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace Brelk::UI {

// Notification: a component on the banner object; the label and images are borrowed scene references.
class Notification : public engine::Component {
public:
    engine::Ref<engine::Text> textView;
    std::vector<engine::Ref<engine::Image>> iconsViews;

    // The label shows `_text`; every icon image shows `_icon` and is active exactly when it is given.
    void SetText(const std::string& _text, std::shared_ptr<engine::Sprite> _icon);
};

}  // namespace Brelk::UI
