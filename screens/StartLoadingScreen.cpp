/*
 * Loads the next scene in the background while a label and two filled images follow its progress.
 * Start launches one routine that holds the built scene back, moves the shown value toward the
 * load's progress once a frame, and lets the scene in after the shown value has reached 1.
 */
#include "screens/StartLoadingScreen.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Cutting rather than rounding keeps 0.999 at "99%", so "100%" appears only for a full bar.
std::string StartLoadingScreen::ProgressText(float _value) {
    return std::to_string(static_cast<int>(std::trunc(_value * 100.0f))) + "%";
}

void StartLoadingScreen::Start() {
    currentValueProgress = 0.0f;
    StartRoutine(LoadAsyncScene());
}

engine::Routine StartLoadingScreen::LoadAsyncScene() {
    co_await engine::NextFrame{};
    if (!engine().HasScene(nextSceneName)) {
        engine::Log::Error("StartLoadingScreen on {}: no scene named \"{}\"; nothing is loaded", gameObject().Path(),
                           nextSceneName);
        co_return;
    }
    const std::shared_ptr<engine::SceneLoad> load = engine().LoadSceneAsync(nextSceneName);
    // The built scene waits until the bar has shown it whole for a frame, so the player sees every
    // step up to 100 % rather than the game cutting in part way.
    load->allowSceneActivation = false;
    while (!load->isDone) {
        // Tested before this frame's step, so a bar that has just reached 1 is drawn and a frame
        // passes before the scene may replace it.
        if (currentValueProgress >= 1.0f) load->allowSceneActivation = true;
        targetValueProgress = load->progress;
        const float delta = std::clamp(targetValueProgress - currentValueProgress, -kMaxStep, kMaxStep);
        // Within one step the target is taken exactly, since a rounded sum could stop just under 1
        // and hold the scene back. From 0.35 toward 1 the value goes 0.45, 0.55 and so on to 0.95,
        // then 1.
        currentValueProgress = std::abs(targetValueProgress - currentValueProgress) <= kMaxStep
                                   ? targetValueProgress
                                   : currentValueProgress + delta;
        ShowProgress();
        co_await engine::NextFrame{};
    }
}

void StartLoadingScreen::ShowProgress() {
    if (engine::Text* label = progress.Get()) label->text = ProgressText(currentValueProgress);
    if (engine::Image* image = bar.Get()) image->fillAmount = currentValueProgress;
    if (engine::Image* image = cup.Get()) image->fillAmount = currentValueProgress;
}
