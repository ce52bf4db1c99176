// The top bar's part of the scene "Main": the money panel (coin icon and amount) at the top right, the
// day label at the top left, the money currency with its manager, and the layer the earned coins fly
// on.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

class UpBar;

namespace Brelk::Currency {
class Currency;
class CurrencyAnimation;
class CurrencyManager;
}  // namespace Brelk::Currency

namespace scenes {

// What the top bar's builder made.
struct TopBarParts {
    engine::GameObject* topBar = nullptr;  // "top_bar", the strip carrying UpBar
    UpBar* upBar = nullptr;
    engine::GameObject* moneyPanel = nullptr;  // "money_panel", the coins' destination
    engine::GameObject* coinIcon = nullptr;    // the panel's coin, pulsed by each arrival
    engine::GameObject* coinLayer = nullptr;   // "coin_layer", above everything; coins fly here
    Brelk::Currency::CurrencyManager* currencyManager = nullptr;
    Brelk::Currency::Currency* money = nullptr;
    Brelk::Currency::CurrencyAnimation* coins = nullptr;
};

// Builds the top strip and the coin layer as the last children of `_uiRoot` (so both draw over the
// screens and windows built before), and the currency manager with the money currency (start value
// 100) as a root object of its own. Call it after the screens and windows, and after the save store.
TopBarParts BuildTopBar(engine::Engine& _e, engine::GameObject* _uiRoot);

}  // namespace scenes
