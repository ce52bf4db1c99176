// The window that ends a level whose cups all passed: it shows the money earned, pays it (or double
// after a rewarded advert), then starts the next level at once during the tutorial's first levels or
// returns to the menu.
#pragma once

#include "gameplay/GameManager.h"
#include "screens/OfferButtons.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <vector>

class CameraController;

// WinWindow: scene component on the window's object. Every field is a borrowed scene reference (a
// missing one is skipped). Owns the reward of the level last handed to Init; it pays that reward at
// most once, whichever button (or late advert reward) asks.
class WinWindow : public engine::Component {
public:
    engine::Ref<engine::Button> buttonGetMoney;
    engine::Ref<engine::Text> rewardView;
    engine::Ref<engine::GameObject> spawnPoint;  // where the plain reward's coins start flying
    engine::Ref<engine::Button> buttonGetMoneyX2;
    engine::Ref<engine::Text> rewardX2View;
    engine::Ref<engine::GameObject> spawnPointX2;  // where the double reward's coins start flying
    engine::Ref<CameraController> cameraController;
    engine::Ref<engine::GameObject> menuScreen;

    // The reward is the sum of the first three cups' percents (an unplayed cup, below 0, counts 0);
    // the two labels show it and its double.
    void Init(const std::vector<GameManager::TotalLevelData>& _completedLevelsData);

    // Takes the plain reward: analytics "GetMoney", an interstitial past the tutorial's levels in a
    // row, the payment, then Continue.
    void ButtonGetMoney();
    // Asks for a rewarded advert; once it is earned, pays double and continues. Nothing changes when
    // no reward is earned: both buttons stay usable.
    void ButtonGetMoneyX2();
    // Closes the window, clears the level, then starts the next level's first cup (tutorial levels in
    // a row) or shows the menu.
    void Continue();

    int RewardMoney() const { return rewardMoney; }

protected:
    void Awake() override;
    // The double reward is paid by an advert: without a provider it is not offered.
    void OnEnable() override;

private:
    // Pays `_amount` once: immediately at level 2 (the tutorial's second day), else as coins flying
    // from `_start`. Returns false (nothing paid) when the reward was already taken.
    bool Pay(int _amount, engine::GameObject* _start);

    int rewardMoney = 0;
    bool rewardTaken = false;
    OfferPair buttons;
};
