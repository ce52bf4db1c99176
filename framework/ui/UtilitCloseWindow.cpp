/*
 * Connects a button at Start so that each click optionally plays the tap sound, raises closeEvent
 * and then closes the top window.
 */
#include "framework/ui/UtilitCloseWindow.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "framework/audio/AudioManager.h"
#include "framework/ui/UIManager.h"

namespace Brelk::UI {

void UtilitCloseWindow::Start() {
    engine::Button* button = buttonCloseWindow.Get();
    if (!button) {
        engine::Log::Warning("UtilitCloseWindow on '{}': no button", gameObject().Name());
        return;
    }
    button->onClick.Subscribe(*this, [this] { OnClick(); });
}

void UtilitCloseWindow::OnClick() {
    if (playTapSound) Brelk::Audio::AudioManager::Play(Brelk::Audio::AudioManager::Instance()->tapButton);
    // Handlers run before the stack is popped, so one that opens a window would have that window
    // closed instead.
    closeEvent.Raise();
    UIManager::HideWindow();
}

}  // namespace Brelk::UI
