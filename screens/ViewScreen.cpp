/*
 * Wires the room view's two buttons and brackets each shared picture with a swap of scene objects.
 * ButtonShare makes the swap before it calls Share(), and RestoreObjects undoes it, either through
 * the CompleteShare signal or directly when Share() returns false. The menu button leaves those
 * objects alone.
 */
#include "screens/ViewScreen.h"

#include "framework/audio/AudioManager.h"
#include "framework/ui/UIManager.h"
#include "gameplay/CameraController.h"
#include "services/analytics/AnalyticsEventer.h"
#include "services/sharing/Sharing.h"

#include "engine/core/Log.h"

void ViewScreen::Awake() {
    if (engine::Button* b = buttonMenu.Get()) b->onClick.Subscribe(*this, [this] { ButtonMenu(); });
    if (engine::Button* b = buttonShare.Get()) b->onClick.Subscribe(*this, [this] { ButtonShare(); });
    if (Sharing* s = sharing.Get()) s->CompleteShare.Subscribe(*this, [this] { RestoreObjects(); });
    else engine::Log::Warning("ViewScreen: no sharing component; the share button only sends its analytics event");
}

void ViewScreen::ButtonMenu() {
    if (CameraController* cam = cameraController.Get()) cam->MoveToMenu();
    Brelk::UI::UIManager::ElementState money;
    money.ShowType = Brelk::UI::UIManager::EnTypeShow::SHOW;
    Brelk::UI::UIManager::ShowScreen(menuScreen.Get(), nullptr, &money, nullptr, nullptr);
    Brelk::Audio::AudioManager::Play(Brelk::Audio::AudioManager::Instance()->tapButton);
}

void ViewScreen::ButtonShare() {
    Nimb::AnalyticsEventer::AddLog("Sharing");
    Sharing* s = sharing.Get();
    if (!s) {
        engine::Log::Warning("ViewScreen: no sharing component; nothing shared");
        return;
    }
    if (s->IsSharing()) return;  // the share in progress puts the objects back
    for (const engine::Ref<engine::GameObject>& go : hideObjects)
        if (engine::GameObject* o = go.Get()) o->SetActive(false);
    for (const engine::Ref<engine::GameObject>& go : showObjects)
        if (engine::GameObject* o = go.Get()) o->SetActive(true);
    // A false result is taken as no share under way, so the objects are put back here instead of
    // waiting for CompleteShare; otherwise they would stay swapped.
    if (!s->Share()) RestoreObjects();
}

// Sets fixed states, not remembered ones, so a repeated call ends the same way. An object in both
// lists ends inactive, because showObjects is handled last.
void ViewScreen::RestoreObjects() {
    for (const engine::Ref<engine::GameObject>& go : hideObjects)
        if (engine::GameObject* o = go.Get()) o->SetActive(true);
    for (const engine::Ref<engine::GameObject>& go : showObjects)
        if (engine::GameObject* o = go.Get()) o->SetActive(false);
}
