// The tutorial of the first levels: the prepared cups of days 1 and 2, the pointing hands shown over
// the buttons to hold next, and the level thresholds at which the other features open.
#pragma once

#include "framework/Singleton.h"

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

#include <vector>

class BottleManager;
class GameScreen;

// TutorialManager: the single instance of the scene (TutorialManager::Instance()). Replaces the
// targets of the cups of days 1 and 2 by fixed lessons (through the round controller's target
// building) and points its hands at the elements to press next. Owns nothing: the hands, the rack,
// the game screen and the drink buttons are borrowed scene references (a missing one is skipped).
// The thresholds are read by the screens whenever they open.
class TutorialManager : public Brelk::Singleton<TutorialManager> {
public:
    // Catalogue ids the lessons pour.
    static constexpr int kLessonCoffee = 0;
    static constexpr int kLessonMilk = 1;
    static constexpr int kLessonSecondMilk = 2;
    static constexpr int kLessonSyrup = 10;

    // --- scene fields, in declaration order ---
    bool enableTutorial = true;
    int indexShowGiftLevel = 4;
    int indexShowButtonMenuInGame = 3;
    int levelsInRow = 2;
    int levelOpenImproveFurniture = 3;
    int levelOpenImproveStikers = 4;
    int levelOpenShop = 5;
    // The hand pointers (at least two), each with a TutorialHandAnimation, in the coordinate space of
    // the buttons whose anchored positions they copy.
    std::vector<engine::Ref<engine::RectTransform>> hands;
    engine::Ref<BottleManager> bottleManager;
    engine::Ref<GameScreen> gameScreen;
    engine::Ref<engine::RectTransform> buttonMilk;
    engine::Ref<engine::RectTransform> buttonCoffee;
    engine::Ref<engine::RectTransform> buttonSyrup;

    // --- run-time state ---
    bool lastHandShowState = false;
    int lastCountHands = 0;

    // For days 1 and 2 with the tutorial on: builds this cup's lesson on the round controller and
    // returns true (the cup is then a tutorial cup). False, building nothing, otherwise.
    bool CheckTutorialCup(int _day, int _cup);
    // Called every frame of a cup: shows the hands for the next layer (state true) or hides them.
    void UpdateHandShow(bool _state);
    // Puts hand i over the element that pours id i of the next layer.
    void UpdateHandPosition();

private:
    void ShowHands(bool _state, int _count);
    // The element that pours `_id` now (a drink button) or after a swap (a shelf button), or none.
    engine::RectTransform* ElementFor(int _id) const;
};
