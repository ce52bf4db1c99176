/*
 * Rebuilds the player's progress straight from the settings store, without the managers that own
 * those values. Each read goes through one helper that adds the project prefix, and a fallback or
 * lower bound keeps the result usable.
 */
#include "scene/StoredProgress.h"

#include "engine/storage/SettingsStore.h"
#include "progression/improvements/SpawnerImprovementObjects.h"
#include "progression/shop/ShopManager.h"
#include "scene/MainSceneData.h"
#include "scene/MainShop.h"
#include "scene/Scenes.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace scenes {
namespace {

std::optional<std::int32_t> Stored(const std::string& _key) {
    return engine::PlayerPrefs::Store().GetInt(std::string(kSaveProject) + _key);
}

}  // namespace

StoredProgress ReadStoredProgress() {
    StoredProgress p;
    // Clamped as well as defaulted: a stored 0 or -3 also reads as day 1.
    p.level = std::max(1, Stored("CurrentLevel").value_or(1));
    // The money is stored under the project prefix alone.
    p.money = std::max(0, Stored("").value_or(MainSceneData::MainEconomyTuning().startMoney));
    const MainSceneData::MenuTuning& menu = MainSceneData::MainMenuTuning();
    for (const std::string& key : {menu.furnitureKey, menu.stikersKey})
        p.improvements[key] = std::max(0, Stored(SpawnerImprovementObjects::kSaveKeyPrefix + key).value_or(0));
    // Design 0 is already counted by the initial 1, so the loop starts at 1; with designs 2 and 4
    // stored as 1 the total is 3.
    for (int id = 1; id < CupDesignCount(); ++id)
        if (Stored(ShopManager::ItemKey(id)).value_or(0) == 1) ++p.cupsOpened;
    return p;
}

}  // namespace scenes
