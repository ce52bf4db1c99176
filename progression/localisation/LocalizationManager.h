// The game's language setting: automatic (from the device's system language) or forced Russian or
// English, and the one place that turns the setting into the language in force.
#pragma once

#include "framework/Singleton.h"

#include <optional>

// LocalizationManager: single-instance scene component; owns only the setting. The scene builder
// sets `typeLocalization`; without a scene instance one is created with the automatic setting.
class LocalizationManager : public Brelk::Singleton<LocalizationManager> {
public:
    enum class EnTypeLocalization { AUTOMATICALLY = 0, RU = 1, EN = 2 };

    EnTypeLocalization typeLocalization = EnTypeLocalization::AUTOMATICALLY;

    // True for Russian, false for English: AUTOMATICALLY follows engine::Device::systemLanguage()
    // ("Russian" gives Russian, every other language English). nullopt for a value outside the enum.
    static std::optional<bool> IsRussianFor(EnTypeLocalization _type);
    // The same for the instance's setting.
    static std::optional<bool> IsRussian();
};
