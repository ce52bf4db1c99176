/*
 * Puts one language's text or sprite on the component's own object, once, in Awake; a later change
 * of the setting is not followed here. The content type decides which of the two Apply methods
 * runs.
 */
#include "progression/localisation/Localizations.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progression/localisation/LocalizationManager.h"

std::string Localizations::ReplaceLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The length test comes before the look ahead, so a slash ending the text is kept. In
        // "a//nb" the first slash is copied and the second pair becomes the break.
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

void Localizations::Awake() {
    const std::optional<bool> russian = LocalizationManager::IsRussian();
    if (!russian) {
        engine::Log::Warning("Localizations on {}: the language setting is out of range; the {} keeps its content",
                             gameObject().Path(), typeContent == enTypeContent::SPRITE ? "image" : "label");
        return;
    }
    switch (typeContent) {
        case enTypeContent::TEXT: ApplyText(*russian); return;
        case enTypeContent::SPRITE: ApplySprite(*russian); return;
    }
    engine::Log::Warning("Localizations on {}: unknown content type {}; nothing changed", gameObject().Path(),
                         static_cast<int>(typeContent));
}

void Localizations::ApplyText(bool russian) {
    // Checks both languages, not just the one shown, so a gap in the other is logged too. The
    // label is still set afterwards, even to an empty text.
    CheckEmptyFields();
    std::string& field = russian ? rusText : engText;
    field = ReplaceLineBreaks(field);
    if (auto* label = gameObject().GetComponent<engine::Text>()) label->text = field;
}

void Localizations::ApplySprite(bool russian) {
    if (auto* image = gameObject().GetComponent<engine::Image>()) image->sprite = russian ? rusSprite : engSprite;
}

void Localizations::CheckEmptyFields() const {
    if (rusText.empty() || engText.empty()) engine::Log::Error("{} - Пустое поле локализации", gameObject().Path());
}
