/*
 * Prepares the guided cups and points hands at the buttons they need. CheckTutorialCup looks a cup
 * up in a fixed table and has GameManager build its rack and target. During such a cup
 * UpdateHandShow takes the first remaining layer, ShowHands turns on a hand for each of its ids as
 * far as there are hands, and UpdateHandPosition puts them over the elements found by ElementFor.
 * The last state and count are remembered so that repeated calls change nothing.
 */
#include "gameplay/TutorialManager.h"

#include "gameplay/BottleManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/TutorialHandAnimation.h"
#include "screens/GameScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <memory>

namespace {

// One layer of a lesson: the ids poured together over [start, end).
struct LessonLayer {
    std::vector<int> ids;
    int start;
    int end;
};

// One prepared cup: the target (bottom first) and the rack's lists (first id in pouring position).
// `random` cups get a generated target with two milks and two syrups instead.
struct Lesson {
    // In the table below days count from 1 and cups from 0.
    int day;
    int cup;
    bool random;
    std::vector<LessonLayer> layers;
    std::vector<int> milks;
    std::vector<int> syrups;
};

const std::vector<Lesson>& Lessons() {
    constexpr int C = TutorialManager::kLessonCoffee;
    constexpr int M = TutorialManager::kLessonMilk;
    constexpr int M2 = TutorialManager::kLessonSecondMilk;
    constexpr int S = TutorialManager::kLessonSyrup;
    static const std::vector<Lesson> lessons = {
        {1, 0, false, {{{C}, 0, 100}}, {}, {}},
        {1, 1, false, {{{C}, 0, 50}, {{M}, 50, 100}}, {M}, {}},
        {1, 2, false, {{{C}, 0, 33}, {{M}, 33, 66}, {{S}, 66, 100}}, {M}, {S}},
        {2, 0, false, {{{C}, 0, 33}, {{M}, 33, 66}, {{M2}, 66, 100}}, {M, M2}, {}},
        {2, 1, false, {{{C}, 0, 50}, {{M, S}, 50, 100}}, {M}, {S}},
        {2, 2, true, {}, {}, {}},
    };
    return lessons;
}

// One of each kind moves from the shelf to the rack, so two is the least that leaves the target a
// milk and a syrup to draw.
constexpr int kRandomLessonMilks = 2;
constexpr int kRandomLessonSyrups = 2;

}  // namespace

// True means that the cup has been set up here, not just recognised; false means that nothing was
// changed and the cup still needs its drinks.
bool TutorialManager::CheckTutorialCup(int _day, int _cup) {
    if (!enableTutorial) return false;
    const auto& lessons = Lessons();
    const auto it = std::find_if(lessons.begin(), lessons.end(),
                                 [&](const Lesson& _l) { return _l.day == _day && _l.cup == _cup; });
    if (it == lessons.end()) return false;

    GameManager* gm = GameManager::Instance();
    if (it->random) {
        gm->CreateDefaultDrink(kRandomLessonMilks, kRandomLessonSyrups);
        return true;
    }
    std::vector<CoffeeController::CoffeeLayer> target;
    target.reserve(it->layers.size());
    for (const LessonLayer& layer : it->layers)
        target.emplace_back(std::make_shared<IdList>(layer.ids), layer.start, layer.end);
    // The lists are copied because CreateSpecificDrink removes the front ids from the shelves,
    // while the table serves every later call. Day 2, cup 0 puts M on the rack and leaves M2 on
    // the shelf for the top layer.
    gm->CreateSpecificDrink(target, std::make_shared<IdList>(it->milks), std::make_shared<IdList>(it->syrups));
    return true;
}

void TutorialManager::UpdateHandShow(bool _state) {
    GameManager* gm = GameManager::Instance();
    if (!gm->IsTutorialCup()) {
        // Hands left up by a tutorial cup that ended while they showed go away with it.
        if (lastHandShowState) ShowHands(false, 0);
        return;
    }
    const auto& remaining = gm->RemainingLayers();
    const int count = remaining.empty() ? 0 : static_cast<int>(remaining.front().Ids().size());
    // Going on would restart the flip on every call. A new layer with as many ids also ends here,
    // so moving the hands for it takes a call to UpdateHandPosition.
    if (_state == lastHandShowState && count == lastCountHands) return;
    ShowHands(_state, count);
    if (_state) UpdateHandPosition();
}

void TutorialManager::ShowHands(bool _state, int _count) {
    lastHandShowState = _state;
    lastCountHands = _count;
    for (size_t i = 0; i < hands.size(); ++i) {
        engine::RectTransform* hand = hands[i].Get();
        if (!hand) continue;
        const bool active = _state && static_cast<int>(i) < _count;
        hand->gameObject().SetActive(active);
        if (!active) continue;
        if (auto* animation = hand->gameObject().GetComponent<TutorialHandAnimation>()) animation->RestartAnimation();
    }
}

void TutorialManager::UpdateHandPosition() {
    GameManager* gm = GameManager::Instance();
    if (!gm->IsTutorialCup() || gm->RemainingLayers().empty()) return;
    const IdList& ids = gm->RemainingLayers().front().Ids();
    // Hand i belongs to id i of the layer; an id without an element leaves its hand where it was.
    for (size_t i = 0; i < ids.size() && i < hands.size(); ++i) {
        engine::RectTransform* hand = hands[i].Get();
        engine::RectTransform* element = ElementFor(ids[i]);
        if (hand && element) hand->SetAnchoredPosition(element->anchoredPosition());
    }
}

// The rack is asked first: a drink in pouring position has its pour button, while one still on a
// shelf has to be selected, so its hand goes to the select button.
engine::RectTransform* TutorialManager::ElementFor(int _id) const {
    if (BottleManager* rack = bottleManager.Get()) {
        if (_id == rack->MilkId()) return buttonMilk.Get();
        if (_id == rack->CoffeeId()) return buttonCoffee.Get();
        if (_id == rack->SyrupId()) return buttonSyrup.Get();
    }
    GameScreen* screen = gameScreen.Get();
    if (!screen) return nullptr;
    GameManager* gm = GameManager::Instance();
    auto shelfButton = [](const IdList& _shelf, const std::vector<engine::Ref<engine::Button>>& _buttons,
                          int _wanted) -> engine::RectTransform* {
        const auto slot = std::find(_shelf.begin(), _shelf.end(), _wanted);
        if (slot == _shelf.end()) return nullptr;
        // Shelf order and button order must match: the drink in slot 0 is selected by button 0.
        const size_t k = static_cast<size_t>(slot - _shelf.begin());
        engine::Button* button = k < _buttons.size() ? _buttons[k].Get() : nullptr;
        return button ? button->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    };
    if (engine::RectTransform* r = shelfButton(gm->MilkLevelIds(), screen->buttonsSelectMilk, _id)) return r;
    // A null from shelfButton means either that the id is not on the shelf or that its slot has no
    // usable button; this search tells the two apart.
    const bool onMilkShelf =
        std::find(gm->MilkLevelIds().begin(), gm->MilkLevelIds().end(), _id) != gm->MilkLevelIds().end();
    if (onMilkShelf) return nullptr;  // on the milk shelf, but the scene has no button for that slot
    return shelfButton(gm->SyrupLevelIds(), screen->buttonsSelectSyrup, _id);
}
