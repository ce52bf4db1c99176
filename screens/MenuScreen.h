// The menu screen, the hub between levels: start the next day, buy the next step of the two room
// improvement lines, open the cup shop, the room view and the settings, and take the gift when its
// button has slid in.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

class CameraController;
class SpawnerImprovementObjects;

// MenuScreen: a component on the menu screen's root object. Shows the two improvement lines (level,
// bar, price), takes the money for a step, and leads to the other screens and windows through the UI
// manager. It owns none of the data it shows: levels and prices are the lines', the level number the
// round controller's, the money the money currency's. Every field but the run-time ones is a borrowed
// scene reference (a missing one is skipped); the gift timer is a tween sequence bound to this
// component.
class MenuScreen : public engine::Component {
public:
    // --- scene fields, in declaration order ---
    engine::Ref<SpawnerImprovementObjects> improveStikers;
    engine::Ref<SpawnerImprovementObjects> improveFurniture;
    engine::Ref<engine::Button> buttonSettings;
    engine::Ref<engine::Button> buttonView;
    engine::Ref<engine::Button> buttonCapShop;
    engine::Ref<engine::Button> buttonStart;
    engine::Ref<engine::Button> buttonGift;
    engine::Ref<engine::Button> buttonImproveStikers;
    engine::Ref<engine::Image> barStikers;  // filled: level / steps
    engine::Ref<engine::Text> improveStikersLevel;  // "{0}/{1}"
    engine::Ref<engine::Text> improveStikersCost;
    engine::Ref<engine::GameObject> improveStikersMoneyIcon;
    engine::Ref<engine::GameObject> improveStikersFree;  // shown instead of the price when the step is free
    engine::Ref<engine::Button> buttonImproveFurniture;
    engine::Ref<engine::Image> barFurniture;
    engine::Ref<engine::Text> improveFurnitureLevel;
    engine::Ref<engine::Text> improveFurnitureCost;
    engine::Ref<engine::GameObject> improveFurnitureMoneyIcon;
    engine::Ref<engine::GameObject> improveFurnitureFree;
    engine::Ref<CameraController> cameraController;
    engine::Ref<engine::GameObject> capShopScreen;
    engine::Ref<engine::GameObject> gameScreen;
    engine::Ref<engine::GameObject> viewScreen;
    engine::Ref<engine::GameObject> settingsWindow;
    engine::Ref<engine::GameObject> giftWindow;
    engine::Ref<engine::GameObject> notEnoughMoneyWindow;
    float showingXGift = 0.0f;  // anchored x of the gift button when shown
    float hidingXGift = 0.0f;   // anchored x of the gift button when hidden
    int cooldownFirstShowGift = 10;  // seconds before the gift button first slides in
    int cooldownShowGift = 90;       // seconds before it slides in again after a use
    engine::Ref<engine::GameObject> tutorialHand;  // over the furniture button

    static constexpr float kBarTime = 0.2f;
    static constexpr float kGiftSlideTime = 0.2f;

    // Whether a gift timer is pending (the gift button waits to slide in).
    bool IsGiftPending() const { return sequenceShowGift.IsActive(); }

    // --- buttons ---
    void ButtonStart();
    void ButtonImproveStikers();
    void ButtonImproveFurniture();
    void ButtonCapShop();
    void ButtonView();
    void ButtonSettings();
    void ButtonGift();
    // The gift button slides out and comes back after cooldownShowGift seconds.
    void HideGift();
    // The gift button slides in.
    void ShowGift();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;

private:
    // The views of one improvement line, so both lines share one implementation.
    struct LineViews {
        engine::Ref<SpawnerImprovementObjects>& line;
        engine::Ref<engine::Button>& button;
        engine::Ref<engine::Image>& bar;
        engine::Ref<engine::Text>& levelLabel;
        engine::Ref<engine::Text>& costLabel;
        engine::Ref<engine::GameObject>& moneyIcon;
        engine::Ref<engine::GameObject>& freeLabel;
        int openLevel;
    };
    LineViews Stikers();
    LineViews Furniture();
    void SetUpLine(LineViews _views);
    void OnLineLevel(LineViews _views, int _level, int _maxLevel);
    void OnLineCost(LineViews _views, int _cost);
    // Takes the next step's price; true when the step was bought.
    bool Buy(LineViews _views, const char* _event);
    bool LineOpen(LineViews _views) const;
    void SlideGift(float _x);
    void StartGiftTimer(int _seconds);

    engine::Sequence sequenceShowGift;
    engine::Tween giftSlide;
};

// MenuDayLabel: a component on a label beside its Localizations. Keeps the label's text as read when
// it first becomes active as a pattern ("Day {0}") and writes it with the day to be played (the round
// controller's current level) each time it becomes active. Owns its pattern.
class MenuDayLabel : public engine::Component {
public:
    std::string pattern;  // run-time: empty until read from the label

protected:
    void OnEnable() override;
};
