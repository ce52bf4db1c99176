/*
 * Connects a button to the return to the main screen: a tap plays a sound, starts the transition
 * and raises completeEvent when the main screen's show transition completes.
 */
#include "framework/ui/UtilitBackToMainScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "framework/audio/AudioManager.h"
#include "framework/ui/UIManager.h"

namespace Brelk::UI {

void UtilitBackToMainScreen::Start() {
    engine::Button* button = buttonBackToMainScreen.Get();
    if (!button) {
        engine::Log::Warning("UtilitBackToMainScreen on '{}': no button", gameObject().Name());
        return;
    }
    button->onClick.Subscribe(*this, [this] { OnClick(); });
}

void UtilitBackToMainScreen::OnClick() {
    Brelk::Audio::AudioManager::Play(Brelk::Audio::AudioManager::Instance()->tapButton);
    // The callback runs later, so it holds a reference it can test instead of a raw this; if the
    // component is gone by then, no event is raised.
    engine::Ref<UtilitBackToMainScreen> self(this);
    UIManager::BackToMainScreen([self] {
        if (UtilitBackToMainScreen* s = self.Get()) s->completeEvent.Raise();
    });
}

}  // namespace Brelk::UI
