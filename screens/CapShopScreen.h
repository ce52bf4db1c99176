// The cup shop's screen: over the shelf of cup designs, one button per design to choose it, a
// select-all button with its tick (every cup then wears a random open design), the buy button with
// the next price, and the way back to the menu.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <vector>

class CameraController;
class ShopManager;

// CapShopScreen: a component on the shop screen's root object. Owns only the flag `buyCup` (a
// purchase was tried during this visit, so leaving shows an interstitial); the designs, prices and
// selection are the shop manager's. Every field is a borrowed scene reference (a missing one is
// skipped).
class CapShopScreen : public engine::Component {
public:
    // --- scene fields, in declaration order ---
    engine::Ref<engine::Button> buttonBack;
    engine::Ref<engine::Button> buttonBuy;
    engine::Ref<engine::Text> costView;  // the next price, a decimal number
    engine::Ref<engine::Button> buttonSelectAll;
    engine::Ref<engine::GameObject> checkSelectAll;  // shown while every open design is chosen
    std::vector<engine::Ref<engine::Button>> buttonsCups;  // one per design, in the shop's order
    engine::Ref<ShopManager> shopManager;
    engine::Ref<CameraController> cameraController;
    engine::Ref<engine::GameObject> menuScreen;

    bool BuyCup() const { return buyCup; }

    // --- buttons ---
    void ButtonCup(int _index);
    void ButtonSelectAll();
    void ButtonBuy();
    void ButtonBack();
    // Shows or hides the back, buy and select-all buttons together (hidden while the roulette runs).
    void SetActiveButtons(bool _state);

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowCheck();
    bool NoPriceLeft(int _countOpened) const;

    bool buyCup = false;
};
