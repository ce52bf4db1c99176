// Where interface elements end up, what is drawn in which order and what a pointer hits, after
// every kind of change a frame can bring: rectangles, anchors, pivots, parents, the screen,
// activation, components coming and going, texts and colours, made between frames or during one.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

// Runs a function in its Update: a change made in the middle of a frame.
class Hook final : public Component {
public:
    std::function<void()> fn;

protected:
    void Update() override {
        if (fn) fn();
    }
};

// A 1080 x 1920 screen (scale 1), in drawing order:
//   canvas / frame  stretched with a margin of 40: pixels 40..1040 x 40..1880 (image)
//                 / bar    the top 200 of the frame, stretched across it (image)
//                        / label  filling the bar (text)
//                 / coin   100 x 100, anchored at the frame's bottom left, centre 100 from it (image, button)
//          / other  300 x 300 at the centre (image)
struct LayoutScene {
    LayoutScene() {
        Screen::SetSize(1080, 1920);
        canvasObject = engine.CreateObject("canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        frame = Element("frame", canvasObject, {0, 0}, {1, 1}, {-80, -80});
        bar = Element("bar", frame, {0, 1}, {1, 1}, {0, 200});
        Rt(bar)->SetPivot({0.5f, 1});
        Rt(bar)->SetAnchoredPosition({0, 0});
        label = CreateUIObject(engine, "label", bar);
        Rt(label)->SetAnchors({0, 0}, {1, 1});
        Rt(label)->SetSizeDelta({0, 0});
        Rt(label)->SetAnchoredPosition({0, 0});
        text = label->AddComponent<Text>();
        text->text = "12";
        coin = Element("coin", frame, {0, 0}, {0, 0}, {100, 100});
        Rt(coin)->SetAnchoredPosition({100, 100});
        coin->AddComponent<Button>();
        other = Element("other", canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300});
        hook = engine.CreateObject("hook")->AddComponent<Hook>();
        engine.Step(0.016f);
    }
    ~LayoutScene() { Screen::SetSize(1080, 1920); }

    static RectTransform* Rt(GameObject* go) { return go->GetComponent<RectTransform>(); }

    GameObject* Element(const char* name, GameObject* parent, Vec2 aMin, Vec2 aMax, Vec2 sizeDelta) {
        GameObject* go = CreateUIObject(engine, name, parent);
        Rt(go)->SetAnchors(aMin, aMax);
        Rt(go)->SetSizeDelta(sizeDelta);
        Rt(go)->SetAnchoredPosition({0, 0});
        go->AddComponent<Image>();
        return go;
    }

    std::string Order() const {
        std::string s;
        for (const UIDrawItem& item : BuildDrawList(engine)) s += (s.empty() ? "" : " ") + item.object->Name();
        return s;
    }
    // The drawn item of an element; a failed expectation when it is not drawn.
    UIDrawItem Item(const GameObject* go) const {
        for (const UIDrawItem& item : BuildDrawList(engine))
            if (item.object == go) return item;
        ADD_FAILURE() << go->Name() << " is not drawn";
        return {};
    }
    std::string HitAt(Vec2 pixel) const {
        const GameObject* hit = EventSystem::Current()->RaycastUI(pixel);
        return hit ? hit->Name() : "nothing";
    }

    Engine engine;
    GameObject *canvasObject, *frame, *bar, *label, *coin, *other;
    Canvas* canvas;
    Text* text;
    Hook* hook;
};

void ExpectRect(const Rect& r, Rect want) {
    EXPECT_NEAR(r.x, want.x, 1e-2f);
    EXPECT_NEAR(r.y, want.y, 1e-2f);
    EXPECT_NEAR(r.width, want.width, 1e-2f);
    EXPECT_NEAR(r.height, want.height, 1e-2f);
}

struct PlaceCase {
    const char* name;
    std::function<void(LayoutScene&)> change;
    const char* element;
    Rect pixels;  // where the element is drawn after the change
};

// Each change is seen at once through the element's own rectangle, in the same frame through the
// draw list and pointer hits, and after the next frame.
TEST(UILayout, ElementsFollowEveryChangeOfTheirRectangleAndTheirParents) {
    const PlaceCase cases[] = {
        {"as built", [](LayoutScene&) {}, "coin", {90, 90, 100, 100}},
        {"as built: a stretched child", [](LayoutScene&) {}, "label", {40, 1680, 1000, 200}},
        {"anchors moved to the top right", [](LayoutScene& s) { s.Rt(s.coin)->SetAnchors({1, 1}, {1, 1}); }, "coin", {1090, 1930, 100, 100}},
        {"pivot at the bottom left", [](LayoutScene& s) { s.Rt(s.coin)->SetPivot({0, 0}); }, "coin", {140, 140, 100, 100}},
        {"size", [](LayoutScene& s) { s.Rt(s.coin)->SetSizeDelta({50, 20}); }, "coin", {115, 130, 50, 20}},
        {"SetSize under stretched anchors", [](LayoutScene& s) { s.Rt(s.bar)->SetSize({500, 100}); }, "bar", {290, 1780, 500, 100}},
        {"anchored position", [](LayoutScene& s) { s.Rt(s.coin)->SetAnchoredPosition({300, 50}); }, "coin", {290, 40, 100, 100}},
        {"parent narrower: its stretched child", [](LayoutScene& s) { s.Rt(s.frame)->SetSizeDelta({-280, -80}); }, "bar", {140, 1680, 800, 200}},
        {"parent narrower: its anchored child", [](LayoutScene& s) { s.Rt(s.frame)->SetSizeDelta({-280, -80}); }, "coin", {190, 90, 100, 100}},
        {"parent narrower: a grandchild", [](LayoutScene& s) { s.Rt(s.frame)->SetSizeDelta({-280, -80}); }, "label", {140, 1680, 800, 200}},
        {"parent moved", [](LayoutScene& s) { s.Rt(s.frame)->SetAnchoredPosition({10, -20}); }, "coin", {100, 70, 100, 100}},
        {"parent's anchors", [](LayoutScene& s) { s.Rt(s.frame)->SetAnchors({0, 0}, {0.5f, 1}); }, "bar", {40, 1680, 460, 200}},
        {"parent's pivot", [](LayoutScene& s) { s.Rt(s.bar)->SetPivot({0.5f, 0}); }, "label", {40, 1880, 1000, 200}},
        {"parent scaled by its Transform", [](LayoutScene& s) { s.frame->transform().SetLocalScale({0.5f, 0.5f, 1}); }, "coin", {315, 525, 50, 50}},
        {"parent turned by its Transform", [](LayoutScene& s) { s.frame->transform().SetLocalEulerAngles({0, 0, 180}); }, "coin", {890, 1730, 100, 100}},
        {"Transform moved directly", [](LayoutScene& s) { s.coin->transform().SetPosition({600, 700, 0}); }, "coin", {550, 650, 100, 100}},
        {"reparented keeping its local pose", [](LayoutScene& s) { s.coin->SetParent(s.bar, false); }, "coin", {90, 1730, 100, 100}},
        // The changed local position is taken over against the anchor point of the last layout (the
        // old parent's corner), then placed from the new parent's.
        {"reparented keeping its world pose", [](LayoutScene& s) { s.coin->SetParent(s.bar, true); }, "coin", {90, 810, 100, 100}},
        {"parent reparented keeping its local pose",
         [](LayoutScene& s) { s.bar->SetParent(s.other, false); },
         "label", {390, 910, 300, 200}},
        {"a screen of half the size", [](LayoutScene&) { Screen::SetSize(540, 960); }, "coin", {45, 45, 50, 50}},
        {"a wider screen", [](LayoutScene&) { Screen::SetSize(2160, 1920); }, "label", {40, 1680, 2080, 200}},
        {"the canvas's scale mode", [](LayoutScene& s) {
             Screen::SetSize(540, 1920);
             s.canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
         }, "coin", {90, 90, 100, 100}},
        {"the canvas's reference resolution", [](LayoutScene& s) { s.canvas->referenceResolution = {2160, 3840}; }, "coin", {45, 45, 50, 50}},
    };
    for (const auto& c : cases) {
        for (const bool midFrame : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (midFrame ? " (during a frame)" : ""));
            LayoutScene s;
            GameObject* go = s.engine.Find(c.element);
            ASSERT_NE(go, nullptr);
            std::vector<Rect> seen;
            std::string hit;
            auto check = [&] {
                c.change(s);
                seen.push_back(s.Rt(go)->PixelRect());
                seen.push_back(s.Item(go).pixelRect);
                hit = s.HitAt(c.pixels.center());
            };
            if (midFrame) {
                bool done = false;
                s.hook->fn = [&] {
                    if (!done) check();
                    done = true;
                };
                s.engine.Step(0.016f);
                s.hook->fn = nullptr;  // its captures end with this block
            } else {
                check();
            }
            ASSERT_EQ(seen.size(), 2u);
            ExpectRect(seen[0], c.pixels);
            ExpectRect(seen[1], c.pixels);
            EXPECT_EQ(hit, std::string(c.element) == "bar" ? "label" : c.element);  // the label lies on the bar
            s.engine.Step(0.016f);
            ExpectRect(s.Item(go).pixelRect, c.pixels);
            ExpectRect(s.Rt(go)->PixelRect(), c.pixels);
            s.engine.Step(0.016f);  // a frame with nothing new leaves it where it is
            ExpectRect(s.Item(go).pixelRect, c.pixels);
        }
    }
}

// What is drawn and in which order: hierarchy order, an object before its children.
TEST(UILayout, DrawnElementsFollowActivationComponentsAndSiblingOrder) {
    struct Case {
        const char* name;
        std::function<void(LayoutScene&)> change;
        const char* order;       // at once
        const char* afterFrame;  // after the next frame (nullptr: the same)
        const char* during = nullptr;  // at once when made during a frame (nullptr: the same)
    };
    const Case cases[] = {
        {"as built", [](LayoutScene&) {}, "frame bar label coin other", nullptr},
        {"a parent deactivated", [](LayoutScene& s) { s.bar->SetActive(false); }, "frame coin other", nullptr},
        {"deactivated and active again", [](LayoutScene& s) {
             s.bar->SetActive(false);
             s.engine.Step(0.016f);
             s.bar->SetActive(true);
         }, "frame bar label coin other", nullptr},
        {"a child of an inactive parent activated", [](LayoutScene& s) {
             s.bar->SetActive(false);
             s.engine.Step(0.016f);
             s.label->SetActive(false);
             s.engine.Step(0.016f);
             s.label->SetActive(true);
         }, "frame coin other", nullptr},
        {"a graphic disabled", [](LayoutScene& s) { s.text->SetEnabled(false); }, "frame bar coin other", nullptr},
        {"a graphic disabled and enabled again", [](LayoutScene& s) {
             s.text->SetEnabled(false);
             s.engine.Step(0.016f);
             s.text->SetEnabled(true);
         }, "frame bar label coin other", nullptr},
        {"the canvas disabled", [](LayoutScene& s) { s.canvas->SetEnabled(false); }, "", nullptr},
        {"the canvas object deactivated", [](LayoutScene& s) { s.canvasObject->SetActive(false); }, "", nullptr},
        {"a later sibling moved first", [](LayoutScene& s) { s.coin->SetSiblingIndex(0); }, "frame coin bar label other", nullptr},
        {"a subtree moved last", [](LayoutScene& s) { s.frame->SetSiblingIndex(1); }, "other frame bar label coin", nullptr},
        {"reparented", [](LayoutScene& s) { s.coin->SetParent(s.other); }, "frame bar label other coin", nullptr},
        {"destroyed at once", [](LayoutScene& s) { s.engine.DestroyImmediate(s.bar); }, "frame coin other", nullptr},
        // Between frames Destroy is carried out at once; during one, at its end.
        {"destroyed at the end of the frame", [](LayoutScene& s) { s.engine.Destroy(s.bar); }, "frame coin other", nullptr,
         "frame bar label coin other"},
        {"a graphic destroyed at once", [](LayoutScene& s) { s.engine.DestroyImmediate(s.coin->GetComponent<Image>()); }, "frame bar label other", nullptr},
        {"an element created", [](LayoutScene& s) { s.Element("new", s.bar, {0, 0}, {1, 1}, {0, 0}); }, "frame bar label new coin other", nullptr},
        {"a graphic added to an existing element", [](LayoutScene& s) { s.canvasObject->AddComponent<Image>(); }, "canvas frame bar label coin other", nullptr},
        {"a copy made", [](LayoutScene& s) { s.engine.Instantiate(*s.coin, s.other); }, "frame bar label coin other coin", nullptr},
    };
    for (const auto& c : cases) {
        for (const bool midFrame : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (midFrame ? " (during a frame)" : ""));
            LayoutScene s;
            std::string order;
            if (midFrame) {
                bool done = false;
                s.hook->fn = [&] {
                    if (done) return;
                    done = true;
                    c.change(s);
                    order = s.Order();
                };
                s.engine.Step(0.016f);
                s.hook->fn = nullptr;  // its captures end with this block
                EXPECT_EQ(order, c.during ? c.during : c.order);
                EXPECT_EQ(s.Order(), c.afterFrame ? c.afterFrame : c.order);
            } else {
                c.change(s);
                EXPECT_EQ(s.Order(), c.order);
                s.engine.Step(0.016f);
                EXPECT_EQ(s.Order(), c.afterFrame ? c.afterFrame : c.order);
            }
            s.engine.Step(0.016f);
            EXPECT_EQ(s.Order(), c.afterFrame ? c.afterFrame : c.order);
        }
    }
}

// A change of structure builds again only the subtree where it is found; everything drawn before
// and after it, in its canvas and in a later one, is still laid out where its own rectangle says and
// still follows later moves, colours and texts.
TEST(UILayout, ElementsAroundAChangeOfStructureStayLaidOutAndFollowLaterChanges) {
    struct Case {
        const char* name;
        std::function<void(LayoutScene&)> change;
    };
    const Case cases[] = {
        {"nothing", [](LayoutScene&) {}},
        {"a subtree deactivated", [](LayoutScene& s) { s.bar->SetActive(false); }},
        {"an element created in the middle", [](LayoutScene& s) { s.Element("new", s.bar, {0, 0}, {1, 1}, {0, 0}); }},
        {"two created in one place", [](LayoutScene& s) {
             s.Element("new", s.frame, {0, 0}, {1, 1}, {-10, -10});
             s.Element("newer", s.frame, {0, 0}, {0.5f, 0.5f}, {0, 0});
         }},
        {"an element destroyed", [](LayoutScene& s) { s.engine.DestroyImmediate(s.bar); }},
        {"a graphic disabled", [](LayoutScene& s) { s.text->SetEnabled(false); }},
        {"a group added", [](LayoutScene& s) { s.bar->AddComponent<CanvasGroup>()->alpha = 0.5f; }},
        {"reparented", [](LayoutScene& s) { s.coin->SetParent(s.other, false); }},
        {"reordered", [](LayoutScene& s) { s.coin->SetSiblingIndex(0); }},
        {"copied", [](LayoutScene& s) { s.engine.Instantiate(*s.bar, s.other); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutScene s;
        GameObject* later = s.engine.CreateObject("later canvas");
        later->AddComponent<Canvas>();
        GameObject* far = s.Element("far", later, {0, 0}, {0, 0}, {50, 50});
        // Each its own colour; after the change each takes the one the element before it had, so an
        // item compared with another's last colour would keep a stale one.
        const Ref<Text> text(s.text);
        std::vector<Ref<Graphic>> graphics;  // some are destroyed by the change
        for (GameObject* go : {s.frame, s.bar, s.label, s.coin, s.other, far}) graphics.emplace_back(go->GetComponent<Graphic>());
        for (size_t k = 0; k < graphics.size(); ++k) graphics[k]->color = Color(0.1f * static_cast<float>(k + 1), 0, 0, 1);
        s.engine.Step(0.016f);
        auto expectLaidOut = [&s] {
            for (const UIDrawItem& item : BuildDrawList(s.engine)) {
                SCOPED_TRACE(item.object->Name());
                ExpectRect(item.pixelRect, item.object->GetComponent<RectTransform>()->PixelRect());
                EXPECT_EQ(item.group, CanvasGroup::Effective(*item.object));
                EXPECT_FLOAT_EQ(item.color.r, item.graphic->color.r);
            }
        };
        c.change(s);
        s.engine.Step(0.016f);
        expectLaidOut();
        std::uint64_t before = 0, after = 0;
        CurrentDrawList(s.engine, &before);
        s.engine.Step(0.016f);
        CurrentDrawList(s.engine, &after);
        EXPECT_EQ(after, before) << "nothing changed since";
        s.Rt(s.other)->SetAnchoredPosition({20, 30});
        s.Rt(far)->SetAnchoredPosition({200, 300});
        std::vector<Color> colours;
        for (const Ref<Graphic>& g : graphics) colours.push_back(g ? g->color : Color::White());
        for (size_t k = 1; k < graphics.size(); ++k)
            if (Graphic* g = graphics[k].Get()) g->color = colours[k - 1];
        graphics[0]->color = Color(0.9f, 0, 0, 1);
        if (Text* t = text.Get()) t->text = "after";
        s.engine.Step(0.016f);
        expectLaidOut();
        ExpectRect(s.Item(far).pixelRect, {175, 275, 50, 50});
        EXPECT_FLOAT_EQ(s.Item(far).color.r, 0.5f);  // the other's
        EXPECT_EQ(s.Order().substr(s.Order().size() - 3), "far");
        if (Text* t = text.Get(); t && t->isActiveAndEnabled()) {
            EXPECT_EQ(s.Item(s.label).text->text, "after");
        }
    }
}

// Colours, group alpha and texts reach the drawn items, between frames and during one.
TEST(UILayout, ColoursGroupsAndTextsReachTheDrawnItems) {
    LayoutScene s;
    CanvasGroup* group = s.frame->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    s.coin->GetComponent<Image>()->color = Color(1, 0, 0, 0.5f);
    EXPECT_FLOAT_EQ(s.Item(s.coin).effectiveAlpha, 0.25f);
    EXPECT_FLOAT_EQ(s.Item(s.coin).color.r, 1);
    EXPECT_FLOAT_EQ(s.Item(s.label).effectiveAlpha, 0.5f);
    EXPECT_FLOAT_EQ(s.Item(s.other).effectiveAlpha, 1);
    s.engine.Step(0.016f);
    EXPECT_FLOAT_EQ(s.Item(s.coin).color.a, 0.25f);

    group->alpha = 1;
    s.engine.Step(0.016f);
    EXPECT_FLOAT_EQ(s.Item(s.coin).effectiveAlpha, 0.5f);
    group->SetEnabled(false);  // counts for nothing
    group->alpha = 0;
    EXPECT_FLOAT_EQ(s.Item(s.label).effectiveAlpha, 1);
    group->SetEnabled(true);
    EXPECT_FLOAT_EQ(s.Item(s.label).effectiveAlpha, 0);
    s.bar->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(s.Item(s.label).effectiveAlpha, 1);
    EXPECT_FLOAT_EQ(s.Item(s.coin).effectiveAlpha, 0);

    s.text->text = "345";
    ASSERT_NE(s.Item(s.label).text, nullptr);
    EXPECT_EQ(s.Item(s.label).text->text, "345");
    s.engine.Step(0.016f);
    EXPECT_EQ(s.Item(s.label).text->text, "345");
}

// The topmost raycast target under the pointer, after the scene changed under it.
TEST(UILayout, PointerHitsFollowMovedHiddenAndDisabledElements) {
    struct Case {
        const char* name;
        std::function<void(LayoutScene&)> change;
        const char* atCoin;  // hit at the coin's first place, 140, 140
        Vec2 probe;          // a second pixel
        const char* atProbe;
    };
    const Vec2 inOther{640, 1100};
    const Vec2 aboveOther{640, 1300};
    const Case cases[] = {
        {"as built", [](LayoutScene&) {}, "coin", inOther, "other"},
        {"as built, above the other", [](LayoutScene&) {}, "coin", aboveOther, "frame"},
        {"moved", [](LayoutScene& s) { s.Rt(s.coin)->SetAnchoredPosition({600, 1260}); }, "frame", aboveOther, "coin"},
        {"moved by its Transform", [](LayoutScene& s) { s.coin->transform().SetLocalPosition({100, 340, 0}); }, "frame", aboveOther, "coin"},
        {"moved under another parent", [](LayoutScene& s) { s.coin->SetParent(s.other, false); }, "frame", {490, 910}, "coin"},
        {"its parent moved", [](LayoutScene& s) { s.Rt(s.frame)->SetAnchoredPosition({500, 1000}); }, "nothing", {640, 1140}, "coin"},
        {"hidden", [](LayoutScene& s) { s.coin->SetActive(false); }, "frame", inOther, "other"},
        {"graphic disabled", [](LayoutScene& s) { s.coin->GetComponent<Image>()->SetEnabled(false); }, "frame", inOther, "other"},
        {"not a raycast target", [](LayoutScene& s) { s.coin->GetComponent<Image>()->raycastTarget = false; }, "frame", inOther, "other"},
        {"under a group blocking no raycasts", [](LayoutScene& s) { s.frame->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, "nothing", inOther, "other"},
        {"destroyed at once", [](LayoutScene& s) { s.engine.DestroyImmediate(s.coin); }, "frame", inOther, "other"},
        {"a later sibling moved over it", [](LayoutScene& s) { s.Rt(s.other)->SetAnchoredPosition({-400, -820}); }, "other", inOther, "frame"},
        {"then drawn first", [](LayoutScene& s) {
             s.Rt(s.other)->SetAnchoredPosition({-400, -820});
             s.HitAt({140, 140});
             s.other->SetSiblingIndex(0);
         }, "coin", inOther, "frame"},
        {"the screen half the size", [](LayoutScene&) { Screen::SetSize(540, 960); }, "frame", inOther, "nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutScene s;
        s.HitAt({140, 140});  // an earlier ray cast must not leave a stale answer
        c.change(s);
        EXPECT_EQ(s.HitAt({140, 140}), c.atCoin);
        EXPECT_EQ(s.HitAt(c.probe), c.atProbe);
        s.engine.Step(0.016f);
        EXPECT_EQ(s.HitAt({140, 140}), c.atCoin);
        EXPECT_EQ(s.HitAt(c.probe), c.atProbe);
    }
}

// The draw list's version: the same for as long as nothing drawn changed (so a frontend keeps what it
// made of the list), a new one as soon as anything did, whatever the kind of change.
TEST(UILayout, DrawListVersionChangesExactlyWhenTheInterfaceDoes) {
    struct Case {
        const char* name;
        std::function<void(LayoutScene&)> change;
        bool changes;
    };
    const Case cases[] = {
        {"nothing", [](LayoutScene&) {}, false},
        {"a ray cast", [](LayoutScene& s) { s.HitAt({140, 140}); }, false},
        {"a value set to what it was", [](LayoutScene& s) { s.Rt(s.coin)->SetAnchoredPosition({100, 100}); }, false},
        {"an element's size only", [](LayoutScene& s) { s.Rt(s.coin)->SetSizeDelta({100, 90}); }, true},
        {"an element moved", [](LayoutScene& s) { s.coin->transform().SetLocalPosition({0, 0, 0}); }, true},
        {"an element turned", [](LayoutScene& s) { s.coin->transform().SetLocalEulerAngles({0, 0, 10}); }, true},
        {"a parent resized", [](LayoutScene& s) { s.Rt(s.bar)->SetSizeDelta({0, 300}); }, true},
        {"a colour", [](LayoutScene& s) { s.coin->GetComponent<Image>()->color = Color(0, 1, 0, 1); }, true},
        {"an alpha", [](LayoutScene& s) { s.coin->GetComponent<Image>()->color.a = 0.5f; }, true},
        {"a text", [](LayoutScene& s) { s.text->text = "13"; }, true},
        {"an element hidden", [](LayoutScene& s) { s.coin->SetActive(false); }, true},
        {"an element's graphic disabled", [](LayoutScene& s) { s.coin->GetComponent<Image>()->SetEnabled(false); }, true},
        {"an element created", [](LayoutScene& s) { CreateUIObject(s.engine, "empty", s.bar); }, true},
        {"siblings reordered", [](LayoutScene& s) { s.other->SetSiblingIndex(0); }, true},
        {"the screen", [](LayoutScene&) { Screen::SetSize(1080, 1080); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutScene s;
        std::uint64_t before = 0, steady = 0, after = 0;
        CurrentDrawList(s.engine, &before);
        EXPECT_NE(before, 0u);
        s.engine.Step(0.016f);
        const std::vector<UIDrawItem> was = CurrentDrawList(s.engine, &steady);
        EXPECT_EQ(steady, before);
        c.change(s);
        const std::vector<UIDrawItem>& now = CurrentDrawList(s.engine, &after);
        EXPECT_EQ(after != before, c.changes);
        s.engine.Step(0.016f);
        std::uint64_t next = 0;
        CurrentDrawList(s.engine, &next);
        EXPECT_EQ(next, after) << "a frame with nothing new";
        if (!c.changes) {
            ASSERT_EQ(now.size(), was.size());
            for (size_t i = 0; i < now.size(); ++i) {
                EXPECT_EQ(now[i].object, was[i].object);
                EXPECT_EQ(now[i].pixelRect, was[i].pixelRect);
                EXPECT_EQ(now[i].color, was[i].color);
            }
        }
    }
    // A group's alpha, once the group is there.
    LayoutScene s;
    CanvasGroup* group = s.frame->AddComponent<CanvasGroup>();
    std::uint64_t v1 = 0, v2 = 0;
    CurrentDrawList(s.engine, &v1);
    group->alpha = 0.25f;
    EXPECT_FLOAT_EQ(s.Item(s.coin).effectiveAlpha, 0.25f);
    CurrentDrawList(s.engine, &v2);
    EXPECT_NE(v2, v1);
    // Two engines never hand out the same version for different lists.
    LayoutScene t;
    std::uint64_t v3 = 0;
    CurrentDrawList(t.engine, &v3);
    EXPECT_NE(v3, v2);
    EXPECT_NE(v3, v1);
}

// Root canvases draw by sorting order, ties in scene order.
TEST(UILayout, CanvasesDrawBySortingOrderThenSceneOrder) {
    LayoutScene s;
    GameObject* second = s.engine.CreateObject("second");
    Canvas* secondCanvas = second->AddComponent<Canvas>();
    s.Element("popup", second, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
    EXPECT_EQ(s.Order(), "frame bar label coin other popup");
    EXPECT_EQ(s.HitAt({540, 960}), "popup");
    secondCanvas->sortingOrder = -1;
    EXPECT_EQ(s.Order(), "popup frame bar label coin other");
    EXPECT_EQ(s.HitAt({540, 960}), "other");
    s.engine.Step(0.016f);
    EXPECT_EQ(s.Order(), "popup frame bar label coin other");
    secondCanvas->sortingOrder = 0;
    second->SetSiblingIndex(0);  // now first in the scene
    EXPECT_EQ(s.Order(), "popup frame bar label coin other");
    s.engine.Step(0.016f);
    // A canvas moved under another one is an element of it.
    second->SetParent(s.bar, false);
    EXPECT_EQ(s.Order(), "frame bar label popup coin other");
    secondCanvas->SetEnabled(false);
    EXPECT_EQ(s.Order(), "frame bar label popup coin other");
}

// Root canvases: the lower sorting order first; at equal orders the active scene's before the
// persistent scene's (the overlay kept across scene loads draws over the scene), then scene order.
TEST(UILayout, RootCanvasesAtEqualOrdersKeepTheScenesUnderThePersistentOverlay) {
    struct Case {
        const char* name;
        bool persistent;      // the second canvas survives scene loads
        bool createdFirst;    // made before the scene's canvas is moved after it
        int sortingOrder;
        const char* order;
    };
    const Case cases[] = {
        {"a later scene canvas", false, false, 0, "frame bar label coin other popup"},
        {"a persistent overlay made after", true, false, 0, "frame bar label coin other popup"},
        {"a persistent overlay made before", true, true, 0, "frame bar label coin other popup"},
        {"a persistent canvas ordered lower", true, false, -1, "popup frame bar label coin other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutScene s;
        GameObject* second = s.engine.CreateObject("second");
        second->AddComponent<Canvas>()->sortingOrder = c.sortingOrder;
        s.Element("popup", second, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
        if (c.createdFirst) second->SetSiblingIndex(0);
        if (c.persistent) s.engine.DontDestroyOnLoad(second);
        EXPECT_EQ(s.Order(), c.order);
        s.engine.Step(0.016f);
        EXPECT_EQ(s.Order(), c.order);
    }
}

// Opacities are read within 0 and 1 before they multiply: more than 1 under a group at a half draws
// at a half, less than 0 draws nothing.
TEST(UILayout, AlphasOutsideZeroAndOneAreReadAtTheNearestEnd) {
    struct Case {
        const char* name;
        float imageAlpha;
        float innerGroupAlpha;  // a group on the coin itself
        float drawn;
    };
    const Case cases[] = {
        {"an image above 1", 1.5f, 1.0f, 0.5f},
        {"a group above 1", 1.0f, 3.0f, 0.5f},
        {"an image below 0", -0.5f, 1.0f, 0.0f},
        {"a group below 0", 1.0f, -2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutScene s;
        s.frame->AddComponent<CanvasGroup>()->alpha = 0.5f;
        s.coin->AddComponent<CanvasGroup>()->alpha = c.innerGroupAlpha;
        s.coin->GetComponent<Image>()->color = Color(1, 1, 1, c.imageAlpha);
        s.engine.Step(0.016f);
        EXPECT_FLOAT_EQ(s.Item(s.coin).effectiveAlpha, c.drawn);
    }
}

// Without a canvas above, an element's pixels are its world units, and a child is still laid out in
// its parent's rectangle.
TEST(UILayout, ElementsWithoutACanvasAreLaidOutInWorldUnits) {
    Engine engine;
    GameObject* loose = CreateUIObject(engine, "loose", nullptr);
    loose->GetComponent<RectTransform>()->SetSizeDelta({100, 50});
    loose->transform().SetPosition({10, 20, 0});
    GameObject* child = CreateUIObject(engine, "child", loose);
    auto* rt = child->GetComponent<RectTransform>();
    rt->SetAnchors({0.5f, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    ExpectRect(loose->GetComponent<RectTransform>()->PixelRect(), {-40, -5, 100, 50});
    ExpectRect(rt->PixelRect(), {10, -5, 50, 50});
    loose->GetComponent<RectTransform>()->SetSizeDelta({200, 50});
    ExpectRect(rt->PixelRect(), {10, -5, 100, 50});
    EXPECT_TRUE(BuildDrawList(engine).empty());
}

}  // namespace
}  // namespace engine
