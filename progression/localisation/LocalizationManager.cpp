/*
 * Turns the language setting into a yes or no for Russian, asking the device afresh on each
 * automatic call.
 */
#include "progression/localisation/LocalizationManager.h"

#include "engine/platform/Device.h"

std::optional<bool> LocalizationManager::IsRussianFor(EnTypeLocalization _type) {
    switch (_type) {
        case EnTypeLocalization::AUTOMATICALLY: return engine::Device::systemLanguage() == "Russian";
        case EnTypeLocalization::RU: return true;
        case EnTypeLocalization::EN: return false;
    }
    // Reached only by a number cast to the enum that matches no enumerator.
    return std::nullopt;
}

std::optional<bool> LocalizationManager::IsRussian() { return IsRussianFor(Instance()->typeLocalization); }
