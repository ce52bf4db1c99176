/*
 * Runs the main menu: two upgrade lines sold for money, buttons leading to other screens and
 * windows, and a gift button that slides in and out on a timer. Both lines share their code:
 * Stikers and Furniture bundle a line's views with its opening level, Buy sells a step, and the
 * line's notifications redraw the views through OnLineLevel and OnLineCost. The gift goes round
 * from StartGiftTimer to ShowGift and, once tapped, through HideGift back to the timer. A small
 * separate component writes the current level number into a label.
 */
#include "screens/MenuScreen.h"

#include "framework/audio/AudioManager.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/ui/UIManager.h"
#include "framework/vibrate/VibrateManager.h"
#include "gameplay/CameraController.h"
#include "gameplay/GameManager.h"
#include "gameplay/TutorialManager.h"
#include "progression/improvements/SpawnerImprovementObjects.h"
#include "services/ads/AdsManager.h"
#include "services/analytics/AnalyticsEventer.h"

#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

#include <string>

// ---------------------------------------------------------------- the two lines

MenuScreen::LineViews MenuScreen::Stikers() {
    // The values are positional and must follow the member order of LineViews. The opening level
    // is read from the TutorialManager, which must exist by the time this is called.
    return {improveStikers,      buttonImproveStikers,    barStikers,
            improveStikersLevel, improveStikersCost,      improveStikersMoneyIcon,
            improveStikersFree,  TutorialManager::Instance()->levelOpenImproveStikers};
}

MenuScreen::LineViews MenuScreen::Furniture() {
    return {improveFurniture,      buttonImproveFurniture,    barFurniture,
            improveFurnitureLevel, improveFurnitureCost,      improveFurnitureMoneyIcon,
            improveFurnitureFree,  TutorialManager::Instance()->levelOpenImproveFurniture};
}

void MenuScreen::Awake() {
    if (improveStikers) SetUpLine(Stikers());
    else engine::Log::Warning("MenuScreen: no stickers line; its button stays as the scene left it");
    if (improveFurniture) SetUpLine(Furniture());
    else engine::Log::Warning("MenuScreen: no furniture line; its button stays as the scene left it");
}

// Needs the line to be set, which Awake tests before calling. It subscribes for later changes and
// then paints the present state itself.
void MenuScreen::SetUpLine(LineViews _views) {
    SpawnerImprovementObjects* line = _views.line.Get();
    // Tells the lines apart by the address of the reference, not by its contents. This relies on
    // LineViews referring to the menu's own fields; a copied Ref would never match.
    const bool stikers = &_views.line == &improveStikers;
    // The handlers capture only the flag and build the bundle again on each notification, so they
    // keep nothing of `_views` after this call.
    line->OnUpdateLevel.Subscribe(*this, [this, stikers](int _level, int _maxLevel) {
        OnLineLevel(stikers ? Stikers() : Furniture(), _level, _maxLevel);
    });
    line->OnUpdateCost.Subscribe(*this, [this, stikers](int _cost) { OnLineCost(stikers ? Stikers() : Furniture(), _cost); });

    // A finished line has no next step to show or price, so its button goes and the labels are
    // left alone.
    if (line->IsComplete()) {
        if (engine::Button* b = _views.button.Get()) b->gameObject().SetActive(false);
        return;
    }
    if (engine::Text* t = _views.levelLabel.Get()) t->text = fmt::format("{}/{}", line->Level(), line->StepCount());
    OnLineCost(_views, line->NextCost());
    // A menu set up after the line has loaded gets no level notification before the next purchase:
    // its bar starts where the line stands.
    if (engine::Image* bar = _views.bar.Get())
        bar->fillAmount = line->StepCount() > 0 ? static_cast<float>(line->Level()) / static_cast<float>(line->StepCount()) : 0.0f;
}

void MenuScreen::OnLineLevel(LineViews _views, int _level, int _maxLevel) {
    // Only a bought step puts the hand away; a report of level 0 leaves it pointing at the button.
    if (&_views.line == &improveFurniture && _level > 0)
        if (engine::GameObject* hand = tutorialHand.Get()) hand->SetActive(false);
    // Besides hiding a finished line, this returns early when both numbers are 0, which keeps the
    // division below from dividing by zero.
    if (_level >= _maxLevel) {
        if (engine::Button* b = _views.button.Get()) b->gameObject().SetActive(false);
        return;
    }
    if (engine::Text* t = _views.levelLabel.Get()) t->text = fmt::format("{}/{}", _level, _maxLevel);
    if (engine::Image* bar = _views.bar.Get()) {
        // The tween can outlast the image, so its getter and setter go through a Ref and do
        // nothing once the image is gone.
        engine::Ref<engine::Image> barRef(bar);
        // The fill runs from where it stands to the new share: level 2 of 5 ends at 0.4. Without
        // the casts the integer division would give 0.
        engine::Tweens::To<float>(
            [barRef] {
                engine::Image* b = barRef.Get();
                return b ? b->fillAmount : 0.0f;
            },
            [barRef](float _fill) {
                if (engine::Image* b = barRef.Get()) b->fillAmount = _fill;
            },
            static_cast<float>(_level) / static_cast<float>(_maxLevel), kBarTime)
            .SetTarget(&bar->gameObject());
    }
}

// A price of 0 shows the free label, a positive one the icon and the number. A negative price
// shows none of the three, in line with Buy, which refuses it.
void MenuScreen::OnLineCost(LineViews _views, int _cost) {
    if (engine::GameObject* free = _views.freeLabel.Get()) free->SetActive(_cost == 0);
    if (engine::GameObject* icon = _views.moneyIcon.Get()) icon->SetActive(_cost > 0);
    if (engine::Text* t = _views.costLabel.Get()) {
        t->gameObject().SetActive(_cost > 0);
        t->text = std::to_string(_cost);
    }
}

bool MenuScreen::LineOpen(LineViews _views) const {
    const SpawnerImprovementObjects* line = _views.line.Get();
    if (!line || line->IsComplete()) return false;
    const TutorialManager* tutorial = TutorialManager::Instance();
    // With the tutorial off a line is open from the start; with it on, the line opens at its
    // level, so with an opening level of 3 it is closed at 2 and open at 3.
    return !tutorial->enableTutorial || GameManager::Instance()->IndexCurrentLevel() >= _views.openLevel;
}

// Sells one step and returns whether it was sold. The refusals all return before AddLevel, so a
// line never rises without payment. `_event` names both the analytics event and the sound.
bool MenuScreen::Buy(LineViews _views, const char* _event) {
    SpawnerImprovementObjects* line = _views.line.Get();
    if (!line || line->IsComplete()) return false;
    // Read before AddLevel, so the analytics event reports the step being bought: a purchase made
    // at level 0 sends 0.
    const int before = line->Level();
    const int cost = line->NextCost();
    // Stops a negative price before it reaches Take.
    if (cost < 0) {
        engine::Log::Warning("MenuScreen: step {} of the '{}' line has the price {}; not sold", before, line->key, cost);
        return false;
    }
    // Without a money currency only a free step can be had.
    Brelk::Currency::Currency* money = Brelk::Currency::CurrencyManager::Money();
    const bool paid = money ? money->Take(cost) : cost == 0;
    if (!paid) {
        // Also shown when there is no money currency at all and the step is not free.
        Brelk::UI::UIManager::ShowWindow(notEnoughMoneyWindow.Get());
        return false;
    }
    Brelk::Vibrate::VibrateManager::VibratePop();
    Nimb::AnalyticsEventer::AddLog(_event, {{"Cost", std::to_string(before)}});
    Brelk::Audio::AudioManager::Play(_event);
    line->AddLevel();
    return true;
}

// ---------------------------------------------------------------- the frame

void MenuScreen::Start() {
    // Pairs a button with its handler so that one loop can subscribe them all; a missing button is
    // skipped there.
    struct Click {
        engine::Ref<engine::Button>& button;
        void (MenuScreen::*handler)();
    };
    const Click clicks[] = {
        {buttonSettings, &MenuScreen::ButtonSettings},
        {buttonView, &MenuScreen::ButtonView},
        {buttonCapShop, &MenuScreen::ButtonCapShop},
        {buttonStart, &MenuScreen::ButtonStart},
        {buttonGift, &MenuScreen::ButtonGift},
        {buttonImproveStikers, &MenuScreen::ButtonImproveStikers},
        {buttonImproveFurniture, &MenuScreen::ButtonImproveFurniture},
    };
    // The handler is copied into the lambda because the table is gone once Start returns.
    for (const Click& c : clicks)
        if (engine::Button* b = c.button.Get()) b->onClick.Subscribe(*this, [this, h = c.handler] { (this->*h)(); });

    // The first gift waits for the tutorial's gift level; the decision is taken once per menu.
    const TutorialManager* tutorial = TutorialManager::Instance();
    // With the tutorial on and a gift level of 3, a menu started at level 2 sets no timer here,
    // and one started at level 3 does.
    const bool early = tutorial->enableTutorial && GameManager::Instance()->IndexCurrentLevel() < tutorial->indexShowGiftLevel;
    if (!early && !IsGiftPending()) StartGiftTimer(cooldownFirstShowGift);
}

// Decides again at each showing what is open, because the level may have risen and lines may have
// been finished since the last one.
void MenuScreen::OnEnable() {
    const bool furnitureOpen = LineOpen(Furniture());
    if (engine::Button* b = buttonImproveFurniture.Get()) b->gameObject().SetActive(furnitureOpen);
    if (engine::Button* b = buttonImproveStikers.Get()) b->gameObject().SetActive(LineOpen(Stikers()));
    const TutorialManager* tutorial = TutorialManager::Instance();
    if (engine::Button* b = buttonCapShop.Get())
        b->gameObject().SetActive(!tutorial->enableTutorial ||
                                  GameManager::Instance()->IndexCurrentLevel() >= tutorial->levelOpenShop);
    if (engine::GameObject* hand = tutorialHand.Get()) {
        const SpawnerImprovementObjects* furniture = improveFurniture.Get();
        // The hand points at the furniture button only in the tutorial, while that line is open
        // and nothing has been bought from it.
        hand->SetActive(furnitureOpen && furniture && furniture->Level() == 0 && tutorial->enableTutorial);
    }
}

// ---------------------------------------------------------------- buttons

void MenuScreen::ButtonStart() {
    GameManager* gm = GameManager::Instance();
    gm->ClearCompletedLevelsData();
    gm->CreateDrink();
    if (CameraController* cam = cameraController.Get()) cam->MoveToGame();
    Brelk::UI::UIManager::ShowScreen(gameScreen.Get());
    Brelk::Audio::AudioManager::Play("Start");
}

void MenuScreen::ButtonImproveStikers() { Buy(Stikers(), "BuyStiker"); }

void MenuScreen::ButtonImproveFurniture() {
    // A refused purchase leaves the hand in place, so it goes on pointing at the button.
    if (!Buy(Furniture(), "BuyFurniture")) return;
    if (engine::GameObject* hand = tutorialHand.Get()) hand->SetActive(false);
}

void MenuScreen::ButtonCapShop() {
    if (CameraController* cam = cameraController.Get()) cam->MoveToCapShop();
    Brelk::UI::UIManager::ElementState money;
    money.ShowType = Brelk::UI::UIManager::EnTypeShow::SHOW;
    Brelk::UI::UIManager::ShowScreen(capShopScreen.Get(), nullptr, &money, nullptr, nullptr);
    Brelk::Audio::AudioManager::Play(Brelk::Audio::AudioManager::Instance()->tapButton);
}

void MenuScreen::ButtonView() {
    Nimb::AnalyticsEventer::AddLog("ButtonView");
    if (CameraController* cam = cameraController.Get()) cam->MoveToView();
    Brelk::UI::UIManager::ShowScreen(viewScreen.Get());
    Brelk::Audio::AudioManager::Play(Brelk::Audio::AudioManager::Instance()->tapButton);
}

void MenuScreen::ButtonSettings() { Brelk::UI::UIManager::ShowWindow(settingsWindow.Get()); }

void MenuScreen::ButtonGift() {
    // The tap alone hides the gift and starts the cooldown, whether or not the advert is then
    // watched.
    Nimb::AnalyticsEventer::AddLog("TapButtonGift");
    Brelk::UI::UIManager::ShowWindow(giftWindow.Get());
    HideGift();
}

// ---------------------------------------------------------------- the gift button

void MenuScreen::SlideGift(float _x) {
    engine::Button* gift = buttonGift.Get();
    engine::RectTransform* rect = gift ? gift->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return;
    // An earlier slide still running would go on writing x against the new one, so it is stopped
    // first.
    giftSlide.Kill();
    engine::Ref<engine::RectTransform> target(rect);
    // Starts from wherever the button is now, so a slide cut short turns round without a jump.
    // Only x is driven; y is read afresh at each step, so a change made to it meanwhile is kept.
    giftSlide = engine::Tweens::To<float>(
                    [target] {
                        engine::RectTransform* r = target.Get();
                        return r ? r->anchoredPosition().x : 0.0f;
                    },
                    [target](float _value) {
                        if (engine::RectTransform* r = target.Get()) r->SetAnchoredPosition({_value, r->anchoredPosition().y});
                    },
                    _x, kGiftSlideTime)
                    .SetEase(engine::Ease::Linear)
                    .SetTarget(&gift->gameObject());
}

void MenuScreen::StartGiftTimer(int _seconds) {
    // Replaces a wait already running, so there is at most one and ShowGift is not called twice.
    sequenceShowGift.Kill();
    sequenceShowGift = engine::Tweens::Sequence()
                           .AppendInterval(static_cast<float>(_seconds))
                           .AppendCallback([this] { ShowGift(); })
                           .SetTarget(this);
}

void MenuScreen::HideGift() {
    // The cooldown starts together with the slide, so it counts from the tap and not from when the
    // button is out of view.
    SlideGift(hidingXGift);
    StartGiftTimer(cooldownShowGift);
}

void MenuScreen::ShowGift() {
    // The gift is paid by an advert: without a provider it stays out of view and is looked at again
    // after the cooldown.
    if (!AdsManager::CanOfferRewarded()) {
        // This retry keeps the cycle alive: without it a provider that registers later would never
        // bring the gift in.
        StartGiftTimer(cooldownShowGift);
        return;
    }
    SlideGift(showingXGift);
    // The wait is over, so its handle is emptied; no timer is held while the gift is in view, and
    // the next one starts from HideGift.
    sequenceShowGift = engine::Sequence();
}

// ---------------------------------------------------------------- the day label

void MenuDayLabel::OnEnable() {
    engine::Text* label = gameObject().GetComponent<engine::Text>();
    if (!label) return;
    // The pattern is taken from the label before its text is overwritten below. Without this copy
    // the second showing would find no placeholder left and the number would stay at its first
    // value.
    if (pattern.empty()) pattern = label->text;
    const std::string day = std::to_string(GameManager::Instance()->IndexCurrentLevel());
    std::string out = pattern;
    // Replaces the first placeholder, three characters long: "Day {0}" at level 7 becomes "Day 7".
    // A pattern without one is shown unchanged.
    if (const size_t at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, day);
    label->text = out;
}
