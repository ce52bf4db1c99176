#include "progression/localisation/LocalizationBase.h"

#include "progression/localisation/LocalizationManager.h"

std::optional<std::string> LocalizationBase::GetTranslate(const std::string& key) {
    return Instance()->GetTranslateLocal(key);
}

std::optional<std::string> LocalizationBase::GetTranslateLocal(const std::string& key) const {
    const std::optional<bool> russian = LocalizationManager::IsRussian();
    for (const LocElement& element : elements) {
        if (element.key != key) continue;
        // Under a setting outside the enum the element has no text to give: keep walking.
        if (!russian) continue;
        return *russian ? element.rusText : element.engText;
    }
    return std::nullopt;
}
