// The window that ends a level at its first failed cup: it offers to skip the cup after a rewarded
// advert, or to give the level up and go back to the menu.
#pragma once

#include "screens/OfferButtons.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

class CameraController;

// LoseWindow: scene component on the window's object. Every field is a borrowed scene reference (a
// missing one is skipped). Owns nothing; each showing answers one choice, skip or menu, and ignores
// whatever comes after it (a second tap, an advert reward reported late).
class LoseWindow : public engine::Component {
public:
    engine::Ref<engine::Button> buttonSkip;
    engine::Ref<engine::Button> buttonMenu;
    engine::Ref<CameraController> cameraController;
    engine::Ref<engine::GameObject> menuScreen;

    // Analytics "Skip", then a rewarded advert; once it is earned the window closes and the failed
    // cup counts 100 (the round controller goes on, or wins the level after its last cup).
    void ButtonSkip();
    // Analytics "LoseReward", an interstitial, the menu; the level is cleared and its number kept, so
    // the same level is played again from its first cup. Pays nothing.
    void ButtonMenu();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    bool answered = false;  // this showing has been answered
    OfferPair buttons;
};
