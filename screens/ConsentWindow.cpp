/*
 * The window's two buttons lead to Answer, which stores the choice and closes the window, while
 * ConsentPrompt checks every frame whether the window has to be shown.
 */
#include "screens/ConsentWindow.h"

#include "framework/audio/AudioManager.h"
#include "framework/ui/UIManager.h"
#include "services/ads/AdsManager.h"

void ConsentWindow::Awake() {
    // The handlers look the window up through this Ref at each click and do nothing if it is
    // empty.
    engine::Ref<ConsentWindow> self(this);
    if (engine::Button* b = buttonPersonalised.Get())
        b->onClick.Subscribe(*this, [self] {
            if (ConsentWindow* w = self.Get()) w->Answer(AdConsent::Answer::Personalised);
        });
    if (engine::Button* b = buttonNonPersonalised.Get())
        b->onClick.Subscribe(*this, [self] {
            if (ConsentWindow* w = self.Get()) w->Answer(AdConsent::Answer::NonPersonalised);
        });
}

void ConsentWindow::Answer(AdConsent::Answer answer) {
    Brelk::Audio::AudioManager::Play("CheckBox");
    AdConsent::Set(answer);
    // Only this window: another one shown over it stays.
    auto* ui = Brelk::UI::UIManager::Instance();
    if (ui && !ui->WindowStack().empty() && ui->WindowStack().back().Get() == &gameObject())
        Brelk::UI::UIManager::HideWindow();
}

void ConsentPrompt::Update() {
    if (answerForRun) {
        // A stored answer wins over the preset one, which is dropped either way.
        if (!AdConsent::Answered()) AdConsent::Set(*answerForRun);
        answerForRun.reset();
    }
    if (!AdsManager::WaitsForConsent()) return;
    engine::GameObject* w = window.Get();
    auto* ui = Brelk::UI::UIManager::Instance();
    // Waiting for an empty stack also keeps this window from being shown again each frame while it
    // is up.
    if (!w || !ui || ui->GetCountWindowInStack() > 0) return;
    Brelk::UI::UIManager::ShowWindow(w);
}
