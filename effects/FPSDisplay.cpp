/*
 * FrameTimeOverlay decides whether the overlay exists: on its tick it reads F3 and creates or
 * destroys an object carrying FPSDisplay. FPSDisplay then builds a separate canvas in Start,
 * smooths the frame time in Update and writes the text in OnGUI. The two objects are linked only
 * by Refs, so the component passes its own enabling, disabling and destruction on to the canvas.
 */
#include "effects/FPSDisplay.h"

#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

namespace {

const engine::Color kOverlayText{0.0f, 0.0f, 0.5f, 1.0f};

}  // namespace

std::string FPSDisplay::Format(float _deltaTime) {
    // The guard avoids dividing by zero before anything is measured. A time of 0.02 gives "20.0 ms
    // (50 fps)".
    const float fps = _deltaTime > 0.0f ? 1.0f / _deltaTime : 0.0f;
    return fmt::format("{:.1f} ms ({:.0f} fps)", _deltaTime * 1000.0f, fps);
}

void FPSDisplay::Start() {
    const int w = engine::Screen::width();
    const int h = engine::Screen::height();
    // A height of 960 gives 1920 / 100 = 19 pixels. The size is read only here, so a later resize
    // does not change the strip.
    stripHeight_ = h * 2 / 100;

    engine::GameObject* root = engine().CreateObject(gameObject().Name() + " (overlay)");
    // The canvas root is not a child of this component's object, so it must be kept across scene
    // loads in its own right.
    engine().DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->scaleMode = engine::CanvasScaleMode::ConstantPixelSize;  // canvas units are pixels
    canvas->constantScaleFactor = 1;
    canvas->sortingOrder = kOverlaySortingOrder;
    engine::GameObject* strip = engine::CreateUIObject(engine(), "label", root);
    auto* rect = strip->GetComponent<engine::RectTransform>();
    rect->SetAnchors({0, 1}, {0, 1});
    rect->SetPivot({0, 1});
    rect->SetSizeDelta({static_cast<float>(w), static_cast<float>(stripHeight_)});
    rect->SetAnchoredPosition({0, 0});
    auto* text = strip->AddComponent<engine::Text>();
    text->alignment = engine::TextAnchor::UpperLeft;
    text->fontSize = stripHeight_;
    text->color = kOverlayText;
    text->wordWrap = false;
    text->raycastTarget = false;
    text->text = Format(deltaTime_);
    overlay_ = engine::Ref<engine::GameObject>(root);
    label_ = engine::Ref<engine::Text>(text);
}

// The average starts at 0 and needs some frames to settle: with steady 20 ms frames it reads 2,
// 3.8, then 5.42 ms, so the first rates shown are too high.
void FPSDisplay::Update() { deltaTime_ += (engine().time().unscaledDeltaTime - deltaTime_) * kSmoothing; }

void FPSDisplay::OnGUI() {
    if (engine::Text* text = label_.Get()) text->text = Format(deltaTime_);
}

void FPSDisplay::OnEnable() {
    // Does nothing while overlay_ is empty, as it is until Start has built the canvas.
    if (engine::GameObject* root = overlay_.Get()) root->SetActive(true);
}

void FPSDisplay::OnDisable() {
    if (engine::GameObject* root = overlay_.Get()) root->SetActive(false);
}

void FPSDisplay::OnDestroy() {
    if (engine::GameObject* root = overlay_.Get()) engine().Destroy(root);
}

FPSDisplay* FrameTimeOverlay::display() const { return shown ? display_.Get() : nullptr; }

void FrameTimeOverlay::Tick(engine::FramePhase _phase, const engine::Time& /*_time*/) {
    // After Update the frame's keys are known; an overlay made here starts in the next frame.
    if (_phase != engine::FramePhase::AfterUpdate) return;
    if (engine::Input::GetKeyDown(engine::KeyCode::F3)) shown = !shown;
    // Compares the wanted state with the live component instead of reacting to the key itself, so
    // setting `shown` from code works as well, and an overlay destroyed elsewhere is rebuilt here.
    FPSDisplay* display = display_.Get();
    if (shown && !display) {
        engine::Engine& e = engine::Engine::Get();
        engine::GameObject* go = e.CreateObject("fps_display");
        e.DontDestroyOnLoad(go);
        display_ = engine::Ref<FPSDisplay>(go->AddComponent<FPSDisplay>());
    } else if (!shown && display) {
        engine::Engine::Get().Destroy(&display->gameObject());
        display_ = nullptr;
    }
}
