// The texts of the scene "Main" in both languages: the keyed translation table that code reads at
// run time, the language setting, and the two versions of every label the scene builder places.
#pragma once

#include "engine/core/Engine.h"
#include "progression/localisation/LocalizationBase.h"
#include "progression/localisation/LocalizationManager.h"

#include <vector>

namespace MainTranslations {

// The scene's language setting: follow the device (the `cafe --lang` flag sets the device language).
inline constexpr LocalizationManager::EnTypeLocalization kTypeLocalization =
    LocalizationManager::EnTypeLocalization::AUTOMATICALLY;

// The rows of the translation table ("Day", "Close", "TitleKey", "DescriptionKey").
const std::vector<LocalizationBase::LocElement>& Table();

// A placed label's two versions; "/n" breaks a line.
struct LabelText {
    const char* rus;
    const char* eng;
};

inline constexpr LabelText kMilk{"Молоко", "Milk"};
inline constexpr LabelText kCoffee{"Кофе", "Coffee"};
inline constexpr LabelText kSyrup{"Сироп", "Syrup"};
inline constexpr LabelText kOrder{"Заказ", "Order"};
inline constexpr LabelText kMenu{"Меню", "Menu"};
inline constexpr LabelText kBack{"Назад", "Back"};
inline constexpr LabelText kCafeTitle{"Кафе", "Cafe"};
inline constexpr LabelText kCompleteTitle{"Отлично!", "Great!"};
inline constexpr LabelText kWinTitle{"День завершён", "Day complete"};
inline constexpr LabelText kLoseTitle{"Не совсем так", "Not quite"};

// Builds the "localization_manager" (LocalizationManager with kTypeLocalization) and the
// "localization_base" (LocalizationBase with Table()) objects into the scene being built.
void BuildLocalisation(engine::Engine& _e);

}  // namespace MainTranslations
