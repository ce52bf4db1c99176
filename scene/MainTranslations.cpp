/*
 * Supplies the keyed texts in Russian and English and adds two objects to the scene, one carrying
 * the language setting and the other the rows. The table is built on first use and kept for the
 * rest of the run.
 */
#include "scene/MainTranslations.h"

#include "engine/core/GameObject.h"

namespace MainTranslations {

const std::vector<LocalizationBase::LocElement>& Table() {
    // Each row gives key, Russian, English; a key may differ from its English text, as "Close"
    // does from "Closed".
    static const std::vector<LocalizationBase::LocElement> table = {
        {"Day", "День", "Day"},
        // The result card's label of a cup not played: a state, not the close button's word.
        {"Close", "Закрыта", "Closed"},
        {"TitleKey", "Моё кафе", "My café"},
        {"DescriptionKey", "Я готовлю слоёные напитки в своём маленьком кафе. Загляни в гости и сыграй сам!",
         "I brew layered drinks in my little café. Drop by and try it yourself!"},
    };
    return table;
}

void BuildLocalisation(engine::Engine& _e) {
    _e.CreateObject("localization_manager")->AddComponentWith<LocalizationManager>([](LocalizationManager& _m) {
        _m.typeLocalization = kTypeLocalization;
    });
    _e.CreateObject("localization_base")->AddComponentWith<LocalizationBase>([](LocalizationBase& _b) {
        _b.elements = Table();
    });
}

}  // namespace MainTranslations
