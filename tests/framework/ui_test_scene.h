// The small interface scene the UI manager tests drive: a root with the manager, its fade engine and
// the root group; a main screen, two screens, three windows, a background, a blackout and a banner.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/ui/Notification.h"
#include "framework/ui/UIDefaultAnimation.h"
#include "framework/ui/UIManager.h"

#include <gtest/gtest.h>

namespace ui_test {

constexpr float kFrame = 0.05f;  // 0.2 s transitions take four advancing steps plus the first one

class UIScene : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::GameObject* root = nullptr;
    Brelk::UI::UIManager* manager = nullptr;
    Brelk::UI::UIDefaultAnimation* fade = nullptr;
    engine::GameObject* mainScreen = nullptr;
    engine::GameObject* screenA = nullptr;
    engine::GameObject* screenB = nullptr;
    engine::GameObject* window1 = nullptr;
    engine::GameObject* window2 = nullptr;
    engine::GameObject* window3 = nullptr;
    engine::GameObject* background = nullptr;
    engine::GameObject* blackout = nullptr;
    engine::GameObject* banner = nullptr;
    engine::Text* bannerText = nullptr;

    // The manager is built with showMainScreenOnStart as given (off unless a test asks for it).
    void Build(bool _showMainScreenOnStart = false) {
        root = engine.CreateObject("UI");
        root->AddComponent<engine::CanvasGroup>();
        fade = root->AddComponent<Brelk::UI::UIDefaultAnimation>();
        mainScreen = Hidden("Menu");
        screenA = Hidden("ScreenA");
        screenB = Hidden("ScreenB");
        window1 = Hidden("Window1");
        window2 = Hidden("Window2");
        window3 = Hidden("Window3");
        blackout = Hidden("Blackout");
        background = Hidden("Background");
        background->AddComponent<engine::Image>();
        banner = Hidden("Banner");
        auto* note = banner->AddComponent<Brelk::UI::Notification>();
        bannerText = banner->CreateChild("Text")->AddComponent<engine::Text>();
        note->textView = bannerText;
        manager = root->AddComponentWith<Brelk::UI::UIManager>([&](Brelk::UI::UIManager& m) {
            m.showMainScreenOnStart = _showMainScreenOnStart;
            m.mainScreen = mainScreen;
            m.background = background;
            m.blackoutWindows = blackout;
            m.notification = note;
        });
    }

    void SetUp() override { Build(); }

    // An element at rest out of view: inactive, fully transparent.
    engine::GameObject* Hidden(const char* _name) {
        engine::GameObject* go = engine.CreateObject(_name, root);
        go->AddComponent<engine::CanvasGroup>()->alpha = 0.0f;
        go->SetActive(false);
        return go;
    }

    void Step(int _frames = 1) {
        for (int i = 0; i < _frames; ++i) engine.Step(kFrame);
    }
    // Long enough for every 0.2 s transition to finish.
    void Settle() { Step(8); }

    static float Alpha(const engine::GameObject* _go) { return _go->GetComponent<engine::CanvasGroup>()->alpha; }
    // In view: active and fully opaque. Out of view: inactive and fully transparent.
    static bool Shown(const engine::GameObject* _go) { return _go->activeSelf() && Alpha(_go) == 1.0f; }
    static bool Gone(const engine::GameObject* _go) { return !_go->activeSelf() && Alpha(_go) == 0.0f; }
    bool RootInteractable() const { return root->GetComponent<engine::CanvasGroup>()->interactable; }
};

}  // namespace ui_test
