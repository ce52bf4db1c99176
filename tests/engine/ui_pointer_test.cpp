/*
 * Taps a small nested interface through simulated touches and the mouse, and checks which element
 * receives the pointer and when a press becomes a click. PointerScene builds the elements and lets
 * the two buttons append their names to one string, so a test reads the outcome of a whole gesture
 * from that string. Input is static, so a test changes the pointer first and then steps the
 * engine, which turns the change into down, up and click. The first test varies groups and
 * activation under one tap, and the other two change the scene between down and up.
 */
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// A 1080 x 1920 screen with, in drawing order:
//   canvas / back (full-screen image and button)
//          / panel (400 x 400 image at the centre, with a canvas group)
//                / ok (200 x 100 image and button at the centre, with its own canvas group)
//          / overlay (100 x 100 image at the centre, inactive unless a case turns it on)
struct PointerScene {
    // Elements are created in drawing order, because a later sibling covers an earlier one. At
    // scale 1 the panel covers pixels 340..740 x 760..1160 and ok covers 440..640 x 910..1010, so
    // 540, 960 lies on all of them.
    PointerScene() {
        Screen::SetSize(1080, 1920);
        canvas = engine.CreateObject("canvas");
        canvas->AddComponent<Canvas>();
        back = Element("back", canvas, {0, 0}, {1, 1}, {0, 0});
        backButton = back->AddComponent<Button>();
        panel = Element("panel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400});
        panelGroup = panel->AddComponent<CanvasGroup>();
        ok = Element("ok", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100});
        okGroup = ok->AddComponent<CanvasGroup>();
        okButton = ok->AddComponent<Button>();
        overlay = Element("overlay", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
        overlay->SetActive(false);
        // The trailing space keeps order and repeats readable: two clicks on ok would give "ok ok
        // ". Both handlers capture this, so the scene must stay where it was built.
        backButton->onClick.Subscribe([this] { clicks += "back "; });
        okButton->onClick.Subscribe([this] { clicks += "ok "; });
        engine.Step(0.016f);
    }

    // With equal anchors the size is the element's own; with anchors 0..1 it is added to the
    // parent's, so zero fills the parent.
    GameObject* Element(const char* name, GameObject* parent, Vec2 aMin, Vec2 aMax, Vec2 size) {
        GameObject* go = CreateUIObject(engine, name, parent);
        auto* rt = go->GetComponent<RectTransform>();
        rt->SetAnchors(aMin, aMax);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition({0, 0});
        go->AddComponent<Image>();
        return go;
    }

    // Down and up get a frame of their own, so the press is handled before the release arrives.
    void Tap(Vec2 p) {
        Input::BeginTouch(0, p);
        engine.Step(0.016f);
        Input::EndTouch(0, p);
        engine.Step(0.016f);
    }

    Engine engine;
    GameObject *canvas, *back, *panel, *ok, *overlay;
    CanvasGroup *panelGroup, *okGroup;
    Button *backButton, *okButton;
    std::string clicks;
};

TEST(UIPointer, TopmostElementTakesTheTapUnderNestedGroups) {
    struct Case {
        const char* name;
        std::function<void(PointerScene&)> setup;
        const char* hit;     // topmost element at the centre
        // Empty when the hit element has no button or refuses the click; the tap does not fall
        // through to the button behind it.
        const char* clicks;  // buttons clicked by a tap there
    };
    const Case cases[] = {
        {"child over its parent", [](PointerScene&) {}, "ok", "ok "},
        {"later sibling on top", [](PointerScene& t) { t.overlay->SetActive(true); }, "overlay", ""},
        {"non-interactable group refuses and still blocks", [](PointerScene& t) { t.panelGroup->interactable = false; }, "ok", ""},
        {"a group ignoring its parents is interactable again",
         [](PointerScene& t) {
             t.panelGroup->interactable = false;
             // Only ok's own group counts now, so the panel's refusal no longer reaches the
             // button.
             t.okGroup->ignoreParentGroups = true;
         },
         "ok", "ok "},
        {"group blocking no raycasts lets the touch through", [](PointerScene& t) { t.panelGroup->blocksRaycasts = false; }, "back", "back "},
        {"inactive element ignored", [](PointerScene& t) { t.ok->SetActive(false); }, "panel", ""},
        {"disabled group counts for nothing",
         [](PointerScene& t) {
             t.panelGroup->blocksRaycasts = false;
             // While enabled, this group would let the tap through to back, as in the case above.
             t.panelGroup->SetEnabled(false);
         },
         "ok", "ok "},
        {"button flag off", [](PointerScene& t) { t.okButton->interactable = false; }, "ok", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PointerScene s;
        c.setup(s);
        // No frame has run since the setup, so the ray cast has to see the change at once.
        GameObject* hit = EventSystem::Current()->RaycastUI({540, 960});
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->Name(), c.hit);
        s.Tap({540, 960});
        EXPECT_EQ(s.clicks, c.clicks);
    }
}

TEST(UIPointer, ClickNeedsDownAndUpOnTheSameElementAndUpAlwaysReachesThePress) {
    PointerScene s;
    Engine& engine = s.engine;
    // Capturing starts before the first gesture, so the single click record at the end also shows
    // that the two cancelled gestures traced none.
    TraceCapture trace;
    // Down on ok, slide to the back, lift: ok gets its up, nothing is clicked.
    Input::BeginTouch(1, {540, 960});
    engine.Step(0.016f);
    EXPECT_TRUE(s.okButton->isPressed());
    EXPECT_EQ(EventSystem::Current()->PressedObject(1), s.ok);
    // This point is outside the panel and on back, which has a button too: an up alone must not
    // click it.
    Input::MoveTouch(1, {100, 100});
    engine.Step(0.016f);
    Input::EndTouch(1);
    engine.Step(0.016f);
    EXPECT_FALSE(s.okButton->isPressed());
    EXPECT_EQ(s.clicks, "");

    // A group turning non-interactable while pressed: the up still arrives, the click does not.
    Input::BeginTouch(2, {540, 960});
    engine.Step(0.016f);
    // Changed after the down was handled and before the up, so the press has begun on an
    // interactable button.
    s.panelGroup->interactable = false;
    Input::EndTouch(2);
    engine.Step(0.016f);
    EXPECT_FALSE(s.okButton->isPressed());
    EXPECT_EQ(s.clicks, "");

    // An ordinary tap, with the mouse this time, is traced.
    s.panelGroup->interactable = true;
    Input::SetMousePosition({540, 960});
    Input::PressMouseButton(0);
    engine.Step(0.016f);
    EXPECT_TRUE(EventSystem::Current()->IsPointerOverUI(EventSystem::kMousePointerId));
    Input::ReleaseMouseButton(0);
    engine.Step(0.016f);
    EXPECT_EQ(s.clicks, "ok ");
    const auto records = trace.Of("click");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["name"], "ok");
}

TEST(UIPointer, DestroyingThePressedElementLeavesNoDanglingPress) {
    PointerScene s;
    Engine& engine = s.engine;
    Input::BeginTouch(0, {540, 960});
    engine.Step(0.016f);
    // The finger is still down on ok, so the release below arrives for an element that is gone.
    engine.Destroy(s.ok);
    Input::EndTouch(0);
    engine.Step(0.016f);
    engine.Step(0.016f);
    EXPECT_EQ(s.clicks, "");
    EXPECT_EQ(EventSystem::Current()->PressedObject(0), nullptr);
    EXPECT_EQ(EventSystem::Current()->RaycastUI({540, 960})->Name(), "panel");
}

}  // namespace
}  // namespace engine
