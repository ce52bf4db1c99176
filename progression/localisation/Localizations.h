// A text label's or an image's two versions, Russian and English, of which it shows one.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

// Localizations: a component on a label (TEXT) or an image (SPRITE) object. Owns its two texts and
// shares its two sprites. In Awake, before the first frame, it picks the version of the language in
// force (LocalizationManager) and puts it on the engine::Text or engine::Image of its own object; a
// text's "/n" sequences become line breaks, written back into the chosen field. An empty text field
// is logged as an error with the object's path.
class Localizations : public engine::Component {
public:
    enum class enTypeContent { TEXT = 0, SPRITE = 1 };

    enTypeContent typeContent = enTypeContent::TEXT;
    std::string rusText, engText;
    std::shared_ptr<engine::Sprite> rusSprite, engSprite;

    // "a/b" in `text` becomes "a\nb"; everything else is kept.
    static std::string ReplaceLineBreaks(const std::string& text);

protected:
    void Awake() override;

private:
    void ApplyText(bool russian);
    void ApplySprite(bool russian);
    void CheckEmptyFields() const;
};
