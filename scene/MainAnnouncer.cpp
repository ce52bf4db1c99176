/*
 * Holds the spoken phrases in English and Russian and the drinks' names, and hands them to a
 * DayAnnouncer added to the interface root, together with the game manager and result windows it
 * refers to. The texts are constants here; the builder only copies them over.
 */
#include "scene/MainAnnouncer.h"

#include "scene/MainSceneData.h"
#include "screens/DayAnnouncer.h"

#include "gameplay/GameManager.h"

#include "engine/core/Log.h"

#include <array>

namespace scenes {

namespace {

// ---------------------------------------------------------------- texts
const DayAnnouncer::Phrases kEnglish{
    "Cup {} of {}.", "From the bottom:", "{} {} %", " and ", "Cup {}: {} %.", "Well done.", "Not quite.",
    "Day complete. Reward: {} coins.", "The day is not done: try again.", "Money: {}.", "milk", "coffee", "syrup",
};
// Matched to the fields by position: keep the order of kEnglish and, in each phrase, its number of
// {} places.
const DayAnnouncer::Phrases kRussian{
    "Чашка {} из {}.", "Снизу вверх:", "{} {} %", " и ", "Чашка {}: {} %.", "Отлично.", "Не совсем так.",
    "День завершён. Награда: {}.", "День не пройден: попробуйте ещё раз.", "Деньги: {}.", "молоко", "кофе", "сироп",
};
// The drinks' names as said, by catalogue id (MainSceneData::Drinks()).
const std::array<DayAnnouncer::Name, 12> kDrinkNames{{
    {"кофе", "coffee"},
    {"молоко", "milk"},
    {"сливки", "cream"},
    {"овсяное молоко", "oat milk"},
    {"миндальное молоко", "almond milk"},
    {"кокосовое молоко", "coconut milk"},
    {"карамель", "caramel"},
    {"ваниль", "vanilla"},
    {"лесной орех", "hazelnut"},
    {"вишня", "cherry"},
    {"шоколад", "chocolate"},
    {"мята", "mint"},
}};

}  // namespace

DayAnnouncer* BuildAnnouncer(engine::GameObject* _uiRoot, GameManager* _gameManager, engine::GameObject* _winWindow,
                             engine::GameObject* _loseWindow) {
    // Without a root nothing is added and the caller gets nullptr; the other three pointers are
    // passed on unchecked.
    if (!_uiRoot) return nullptr;
    // Compares counts only, so a reordered catalogue goes unnoticed; with 13 drinks it warns "12
    // drink names for 13 drinks" and still builds.
    if (kDrinkNames.size() != MainSceneData::Drinks().size())
        engine::Log::Warning("BuildAnnouncer: {} drink names for {} drinks; the rest are said by their kind",
                             kDrinkNames.size(), MainSceneData::Drinks().size());
    return _uiRoot->AddComponentWith<DayAnnouncer>([&](DayAnnouncer& _a) {
        _a.eng = kEnglish;
        _a.rus = kRussian;
        // Copied in table order, since a name's index is its drink's id.
        _a.drinkNames.assign(kDrinkNames.begin(), kDrinkNames.end());
        _a.gameManager = _gameManager;
        _a.winWindow = _winWindow;
        _a.loseWindow = _loseWindow;
    });
}

}  // namespace scenes
