// The consent window: at the first start, before any advert is asked for, the player says whether the
// adverts may be personalised. Two buttons answer (AdConsent, stored); the window then closes. It
// cannot be closed otherwise; should it go without an answer (the back key), it comes back once no
// other window is up.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "services/ads/AdConsent.h"

#include <optional>

// ConsentWindow: on the window's root object; borrows its buttons.
class ConsentWindow : public engine::Component {
public:
    engine::Ref<engine::Button> buttonPersonalised;
    engine::Ref<engine::Button> buttonNonPersonalised;

    void Answer(AdConsent::Answer answer);

protected:
    void Awake() override;
};

// ConsentPrompt: on an active object of the scene. While the façade asks for consent and the player
// has not answered, it shows the window whenever no other window is up; `answerForRun` (a run that
// needs no window) is stored instead, once, when nothing is stored yet.
class ConsentPrompt : public engine::Component {
public:
    engine::Ref<engine::GameObject> window;
    std::optional<AdConsent::Answer> answerForRun;

protected:
    void Update() override;
};
