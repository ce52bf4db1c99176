#include "screens/GameScreen.h"

#include "framework/audio/AudioManager.h"
#include "framework/ui/UIManager.h"
#include "framework/vibrate/VibrateManager.h"
#include "gameplay/BottleManager.h"
#include "gameplay/CameraController.h"
#include "gameplay/GameManager.h"
#include "gameplay/TutorialManager.h"
#include "services/ads/AdsManager.h"

namespace {

// Whether the tutorial hides the menu button at this level. A tutorial without the thresholds is
// not enabled, so the button shows.
template <typename Tutorial>
bool TutorialHidesMenuButton(int _level) {
    if constexpr (requires(Tutorial& t) {
                      t.enableTutorial;
                      t.indexShowButtonMenuInGame;
                  }) {
        Tutorial* t = Tutorial::Instance();
        return t && t->enableTutorial && _level < t->indexShowButtonMenuInGame;
    } else {
        return false;
    }
}

// The clip of ordinary buttons.
void PlayTapButton() {
    Brelk::Audio::AudioManager::Play(Brelk::Audio::AudioManager::Instance()->tapButton);
}

}  // namespace

void GameScreen::Awake() {
    // The level is read by the round controller before the first frame, after this screen was
    // first enabled: the menu-button rule is taken again whenever the level is set.
    GameManager::Instance()->OnLevelChange().Subscribe(*this, [this](int) { UpdateMenuButton(); });
}

void GameScreen::Start() {
    // A screen change away from this one lets go of every held drink button.
    Brelk::UI::UIManager::Instance()->ChangeView.Subscribe(*this, [this] {
        if (Brelk::UI::UIManager::Instance()->CurrentScreen() != &gameObject()) ReleaseDrinks();
    });

    // Every handler is guarded by this screen: none runs once it is destroyed.
    if (engine::Button* b = buttonTargetDrink.Get()) b->onClick.Subscribe(*this, [this] { ButtonTargetDrink(); });
    if (engine::Button* b = buttonMenu.Get()) b->onClick.Subscribe(*this, [this] { ButtonMenu(); });

    for (size_t i = 0; i < buttonsSelectMilk.size(); ++i)
        if (engine::Button* b = buttonsSelectMilk[i].Get())
            b->onClick.Subscribe(*this, [this, i] {
                if (BottleManager* rack = bottleManager.Get()) rack->SelectMilk(static_cast<int>(i));
            });
    for (size_t i = 0; i < buttonsSelectSyrup.size(); ++i)
        if (engine::Button* b = buttonsSelectSyrup[i].Get())
            b->onClick.Subscribe(*this, [this, i] {
                if (BottleManager* rack = bottleManager.Get()) rack->SelectSyrup(static_cast<int>(i));
            });

    SubscribeDrink(buttonMilk, &GameManager::SetIsTapMilk, &BottleManager::buttonMilk);
    SubscribeDrink(buttonCoffee, &GameManager::SetIsTapCoffee, &BottleManager::buttonCoffee);
    SubscribeDrink(buttonSyrup, &GameManager::SetIsTapSyrup, &BottleManager::buttonSyrup);
}

void GameScreen::SubscribeDrink(const engine::Ref<PlayerInput>& _input, void (GameManager::*_setFlag)(bool),
                                engine::Ref<engine::GameObject> BottleManager::*_button) {
    PlayerInput* input = _input.Get();
    if (!input) return;
    // 1. the round controller's flag
    input->OnStartTap().Subscribe(*this, [_setFlag] { (GameManager::Instance()->*_setFlag)(true); });
    input->OnEndTap().Subscribe(*this, [_setFlag] { (GameManager::Instance()->*_setFlag)(false); });
    // 2. the machine button moves in and out
    input->OnStartTap().Subscribe(*this, [this, _button] {
        if (BottleManager* rack = bottleManager.Get()) rack->StartTapButton((rack->*_button).Get());
    });
    input->OnEndTap().Subscribe(*this, [this, _button] {
        if (BottleManager* rack = bottleManager.Get()) rack->StopTapButton((rack->*_button).Get());
    });
    // 3. the sound, 4. the vibration
    for (engine::Signal<>* signal : {&input->OnStartTap(), &input->OnEndTap()}) {
        signal->Subscribe(*this, [] { Brelk::Audio::AudioManager::Play("TapButtonDrink"); });
        signal->Subscribe(*this, [] { Brelk::Vibrate::VibrateManager::VibratePop(); });
    }
}

bool GameScreen::Offers(const engine::Button& _button) const {
    GameManager* gm = GameManager::Instance();
    const std::pair<const std::vector<engine::Ref<engine::Button>>*, size_t> shelves[] = {
        {&buttonsSelectMilk, gm ? gm->MilkLevelIds().size() : 0}, {&buttonsSelectSyrup, gm ? gm->SyrupLevelIds().size() : 0}};
    for (const auto& [buttons, bottles] : shelves)
        for (size_t i = 0; i < buttons->size(); ++i)
            if ((*buttons)[i].Get() == &_button) return i < bottles;
    return true;
}

void GameScreen::ReleaseDrinks() {
    for (const engine::Ref<PlayerInput>* input : {&buttonMilk, &buttonCoffee, &buttonSyrup})
        if (PlayerInput* p = input->Get()) p->Release();
}

void GameScreen::OnEnable() { UpdateMenuButton(); }

void GameScreen::UpdateMenuButton() {
    engine::Button* menu = buttonMenu.Get();
    if (!menu) return;
    const int level = GameManager::Instance()->IndexCurrentLevel();
    menu->gameObject().SetActive(!TutorialHidesMenuButton<TutorialManager>(level));
}

void GameScreen::ButtonTargetDrink() {
    if (CameraController* cam = cameraController.Get()) cam->MoveToTargetDrink();
    Brelk::UI::UIManager::ShowScreen(targetDrinkScreen.Get());
}

void GameScreen::ButtonMenu() {
    AdsManager::ShowInterstitial(false);
    Brelk::UI::UIManager::ElementState money;
    money.ShowType = Brelk::UI::UIManager::ElementState::EnTypeShow::SHOW;
    Brelk::UI::UIManager::ShowScreen(menuScreen.Get(), nullptr, &money, nullptr, nullptr);
    if (CameraController* cam = cameraController.Get()) cam->MoveToMenu();
    GameManager::Instance()->ClearLevel();
    PlayTapButton();
}
