/*
 * Builds two cups on a table with a small interface, and runs the pouring. BuildDemoScene gives
 * the target cup three fixed layers and the player's cup an empty one, then hands that layer, its
 * top plane, the fill bar and the button to PourInput. While the key or button is held,
 * PourInput::Update passes a growing percentage to SetPercent, which resizes the layer, moves the
 * surface and fills the bar. PlaceLayer turns percentages into heights for both cups.
 */
#include "DemoScene.h"

#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextureBuilders.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace demo {

namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

constexpr float kCupRadius = 0.36f;
constexpr float kCupHeight = 0.95f;
// Smaller than the cup's radius by 0.03, so the drink's wall stays inside the glass instead of
// coinciding with it.
constexpr float kLiquidRadius = 0.33f;

std::shared_ptr<engine::Material> MakeMaterial(std::string_view shader, Color color) {
    auto m = std::make_shared<engine::Material>(engine::Shader::Find(shader));
    m->SetColor(color);
    return m;
}

// The renderer is returned for further settings, as MakeCup uses it to stop the glass from casting
// shadows.
engine::MeshRenderer* AddMesh(engine::GameObject* go, std::shared_ptr<engine::Mesh> mesh,
                              std::shared_ptr<engine::Material> material) {
    go->AddComponent<engine::MeshFilter>()->SetMesh(std::move(mesh));
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(std::move(material));
    return r;
}

// A layer of drink filling [start, end) percent of a cup of the given height.
void PlaceLayer(engine::GameObject& layer, float bottom, float height, float start, float end) {
    // The layer's mesh is one unit tall and centred, so the height goes straight into the Y scale
    // and the centre lies half a height above the lower edge. With bottom 0.04 and height 0.89,
    // the slice from 40 to 75 is 0.3115 tall and centred at 0.04 + 0.356 + 0.15575 = 0.55175. The
    // minimum of 0.0005 keeps the scale above zero for an empty slice, which is also deactivated
    // below.
    const float h = std::max(0.0005f, (end - start) / 100.0f * height);
    layer.transform().SetLocalPosition({0, bottom + start / 100.0f * height + h * 0.5f, 0});
    layer.transform().SetLocalScale({1, h, 1});
    layer.SetActive(end > start);
}

// What the layer code needs to know of a cup: its root object, owned by the scene, and the height
// in the root's local space at which the drink begins.
struct Cup {
    engine::GameObject* root;
    float bottom;
};

Cup MakeCup(engine::Engine& engine, std::string name, Vec3 at, Color tint) {
    engine::GameObject* root = engine.CreateObject(std::move(name));
    root->transform().SetLocalPosition(at);
    // Glass sides and a printed front band.
    auto glass = MakeMaterial("Cafe/CupSide", Color(0.92f, 0.95f, 1.0f, 1.0f));
    glass->SetTransparent(true);
    glass->SetFloat("_Alpha", 1.0f);
    engine::GameObject* side = root->CreateChild("Side");
    // Half the height as centre puts the lower rim at the root's own y 0.
    side->transform().SetLocalPosition({0, kCupHeight * 0.5f, 0});
    AddMesh(side, engine::MeshBuilder::Cylinder(32, kCupRadius, kCupHeight, false), glass)->castShadows = false;
    // The cup's base (opaque, so that the cup stands on the table).
    engine::GameObject* base = root->CreateChild("Base");
    // A base 0.04 thick and centred at 0.02 spans 0 to 0.04, so the drink starts at the returned
    // 0.04, on top of it.
    base->transform().SetLocalPosition({0, 0.02f, 0});
    AddMesh(base, engine::MeshBuilder::Cylinder(32, kCupRadius, 0.04f, true), MakeMaterial("Standard", tint));
    return {root, 0.04f};
}

engine::GameObject* AddLayer(Cup& cup, std::string name, std::shared_ptr<engine::Material> material, float start, float end) {
    engine::GameObject* layer = cup.root->CreateChild(std::move(name));
    AddMesh(layer, engine::MeshBuilder::Cylinder(32, kLiquidRadius, 1.0f, false), std::move(material));
    // A full drink is 0.95 - 0.06 = 0.89 tall and ends at 0.04 + 0.89 = 0.93, just below the rim
    // at 0.95. The target's top plane and PourInput's cupHeight repeat this expression; changed in
    // one place alone, surface and layer would come apart.
    PlaceLayer(*layer, cup.bottom, kCupHeight - 0.06f, start, end);
    return layer;
}

// Both anchors are the same point, so size is the element's full size and pos its offset from that
// point. The object must already have a RectTransform, as those from CreateUIObject do.
engine::RectTransform* Rect(engine::GameObject* go, Vec2 anchor, Vec2 size, Vec2 pos) {
    auto* rt = go->GetComponent<engine::RectTransform>();
    rt->SetAnchors(anchor, anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

engine::Text* Label(engine::Engine& engine, engine::GameObject* parent, std::string text, int size, Color color) {
    engine::GameObject* go = engine::CreateUIObject(engine, "Label", parent);
    auto* rt = go->GetComponent<engine::RectTransform>();
    // Anchors in opposite corners with a zero size delta stretch the label over its parent, so the
    // text is centred in the whole panel or button.
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    auto* t = go->AddComponent<engine::Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->color = color;
    t->alignment = engine::TextAnchor::MiddleCenter;
    return t;
}

}  // namespace

void PourInput::SetPercent(float p) {
    // The stored value stays within 0 to 100, so the heights and fractions below need no checks of
    // their own. Each borrowed object that is gone is skipped, and the others are still updated.
    percent_ = std::clamp(p, 0.0f, 100.0f);
    if (auto* l = layer.Get()) {
        PlaceLayer(*l, cupBottom, cupHeight, 0, percent_);
        // The texture spans a full cup, so the tiling follows the fill: at 60 percent the layer
        // shows 0.6 of it instead of squeezing in the whole gradient.
        if (auto* r = l->GetComponent<engine::MeshRenderer>())
            if (auto m = r->material()) m->SetFloat("_TilingY", percent_ / 100.0f);
    }
    if (auto* s = surface.Get()) {
        // An empty cup shows no surface. Otherwise the disc sits on the layer's upper edge: at 50
        // percent, with the demo's cup, at 0.04 + 0.5 * 0.89 = 0.485.
        s->SetActive(percent_ > 0);
        s->transform().SetLocalPosition({0, cupBottom + percent_ / 100.0f * cupHeight, 0});
        if (auto* r = s->GetComponent<engine::MeshRenderer>())
            if (auto m = r->material()) m->SetFloat("_Offset", percent_ / 100.0f - 0.5f);
    }
    if (auto* bar = fillBar.Get()) bar->fillAmount = percent_ / 100.0f;
}

void PourInput::Update() {
    bool held = engine::Input::GetKey(engine::KeyCode::Alpha1);
    // A touch counts in every phase except Ended and Canceled, so a resting finger keeps pouring.
    // Key and touches set one flag, so using several at once does not pour faster.
    if (auto* b = button.Get())
        if (auto* rt = b->GetComponent<engine::RectTransform>())
            for (const engine::Touch& t : engine::Input::touches())
                if (t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled && rt->ContainsPixel(t.position))
                    held = true;
    // Scaling by the frame time makes the speed independent of the frame rate: at 60 percent a
    // second, a frame of 1/60 s adds 1. A last step past 100 is clamped by SetPercent, and a full
    // cup is then left alone.
    if (held && percent_ < 100) SetPercent(percent_ + ratePercentPerSecond * engine().time().deltaTime);
}

DemoScene BuildDemoScene(engine::Engine& engine) {
    DemoScene s;
    const Color coffee = Color::FromHex(kCoffeeHex);
    const Color milk = Color::FromHex(0xF1E3C8);
    const Color syrup = Color::FromHex(0xC0392B);

    engine::GameObject* camGo = engine.CreateObject("Main Camera");
    camGo->transform().SetPosition({0, 1.75f, -3.3f});
    camGo->transform().SetEulerAngles({22, 0, 0});
    s.camera = camGo->AddComponent<engine::Camera>();
    s.camera->isMain = true;
    s.camera->fieldOfView = 50;
    s.camera->backgroundColor = Color::FromHex(0xE9CFA7);  // the café's warm wall

    engine::GameObject* lightGo = engine.CreateObject("Sun");
    lightGo->transform().SetEulerAngles({55, -35, 0});
    s.light = lightGo->AddComponent<engine::Light>();
    s.light->color = Color::FromHex(0xFFF1DC);
    s.light->intensity = 0.9f;
    s.light->shadows = engine::LightShadows::Soft;

    engine::GameObject* table = engine.CreateObject("Table");
    // Centred at -0.1 and 0.2 thick, the table has its top at y 0, the height at which both cups
    // are placed.
    table->transform().SetPosition({0, -0.1f, 0.3f});
    AddMesh(table, engine::MeshBuilder::Box({4.0f, 0.2f, 2.2f}), MakeMaterial("Standard", Color::FromHex(0x9A6A43)));

    // Whole-cup drink textures: each layer shows its slice of these.
    auto coffeeTex = engine::TextureBuilders::VerticalGradient(4, 64, Lerp(coffee, Color::Black(), 0.25f), Lerp(coffee, Color::White(), 0.15f));
    auto milkTex = engine::TextureBuilders::VerticalGradient(4, 64, Lerp(milk, coffee, 0.1f), milk);
    auto syrupTex = engine::TextureBuilders::Solid(4, 4, syrup);

    // The target: coffee, then milk and syrup poured together, then milk.
    Cup target = MakeCup(engine, "TargetCup", {-0.55f, 0, 0.2f}, Color::FromHex(0xF5F0E6));
    auto l1 = MakeMaterial("Cafe/Layer", Color::White());
    l1->SetMainTexture(coffeeTex);
    // Tiling is the layer's share of the cup and offset its start, both as fractions of the range
    // given to AddLayer: 40 to 75 gives 0.35 and 0.4 for the next layer. A changed range needs
    // both values changed, or the slices no longer join.
    l1->SetFloat("_TilingY", 0.4f);
    l1->SetFloat("_OffsetY", 0.0f);
    AddLayer(target, "Layer0", l1, 0, 40);
    auto l2 = MakeMaterial("Cafe/LayerTwo", Color::White());
    l2->SetTexture("_FirstTex", milkTex);
    l2->SetTexture("_SecondTex", syrupTex);
    l2->SetFloat("_TilingY", 0.35f);
    l2->SetFloat("_OffsetY", 0.4f);
    AddLayer(target, "Layer1", l2, 40, 75);
    auto l3 = MakeMaterial("Cafe/Layer", Color::White());
    l3->SetMainTexture(milkTex);
    l3->SetFloat("_TilingY", 0.25f);
    l3->SetFloat("_OffsetY", 0.75f);
    AddLayer(target, "Layer2", l3, 75, 100);
    engine::GameObject* targetTop = target.root->CreateChild("TopPlane");
    // The upper edge of the last layer, which ends at 100 percent.
    targetTop->transform().SetLocalPosition({0, target.bottom + kCupHeight - 0.06f, 0});
    auto topMat = MakeMaterial("Cafe/TopPlane", Color::White());
    topMat->SetMainTexture(milkTex);
    // The value SetPercent gives a full cup: 100 / 100 - 0.5.
    topMat->SetFloat("_Offset", 0.5f);
    AddMesh(targetTop, engine::MeshBuilder::Disc(32, kLiquidRadius), topMat);
    s.targetCup = target.root;

    // The player's cup: empty until coffee is poured.
    Cup player = MakeCup(engine, "PlayerCup", {0.55f, 0, 0.2f}, Color::FromHex(0xF5F0E6));
    auto pl = MakeMaterial("Cafe/Layer", Color::White());
    pl->SetMainTexture(coffeeTex);
    // The range 0 to 0 leaves the layer inactive until the first SetPercent above zero shows it.
    engine::GameObject* playerLayer = AddLayer(player, "Coffee", pl, 0, 0);
    engine::GameObject* playerTop = player.root->CreateChild("TopPlane");
    auto ptMat = MakeMaterial("Cafe/TopPlane", Color::White());
    ptMat->SetMainTexture(coffeeTex);
    AddMesh(playerTop, engine::MeshBuilder::Disc(32, kLiquidRadius), ptMat);
    // SetPercent does not run while the scene is built, so the empty state is set by hand, here
    // and in the fill bar's zero fillAmount.
    playerTop->SetActive(false);
    s.playerCup = player.root;

    // The interface.
    engine::GameObject* canvasGo = engine.CreateObject("Canvas");
    canvasGo->AddComponent<engine::Canvas>();
    engine::GameObject* panel = engine::CreateUIObject(engine, "TopPanel", canvasGo);
    Rect(panel, {0.5f, 1}, {1000, 220}, {0, -150});
    panel->AddComponent<engine::Image>()->color = Color::FromHex(0x3B2418, 0.85f);
    panel->AddComponent<engine::CanvasGroup>()->alpha = 0.95f;
    s.title = Label(engine, panel, "Кофейня — Café", 84, Color::FromHex(0xFFF3E0));

    engine::GameObject* barBack = engine::CreateUIObject(engine, "FillBack", canvasGo);
    Rect(barBack, {0.5f, 0}, {700, 40}, {0, 420});
    barBack->AddComponent<engine::Image>()->color = Color::FromHex(0x3B2418, 0.6f);
    engine::GameObject* bar = engine::CreateUIObject(engine, "Fill", barBack);
    // Same size as its parent and centred on it, so a full bar covers the background exactly.
    Rect(bar, {0.5f, 0.5f}, {700, 40}, {0, 0});
    s.fillBar = bar->AddComponent<engine::Image>();
    s.fillBar->color = coffee;
    // The Filled type lets fillAmount decide how much of the image is drawn; SetPercent writes it
    // as a fraction from 0 to 1.
    s.fillBar->type = engine::ImageType::Filled;
    s.fillBar->fillAmount = 0;

    engine::GameObject* buttonGo = engine::CreateUIObject(engine, "CoffeeButton", canvasGo);
    Rect(buttonGo, {0.5f, 0}, {420, 200}, {0, 200});
    s.button = buttonGo->AddComponent<engine::Image>();
    s.button->color = Lerp(coffee, Color::White(), 0.1f);
    buttonGo->AddComponent<engine::Button>();
    Label(engine, buttonGo, "1  Кофе", 72, Color::White());

    engine::GameObject* pourGo = engine.CreateObject("Pour");
    s.pour = pourGo->AddComponent<PourInput>();
    s.pour->layer = playerLayer;
    s.pour->surface = playerTop;
    s.pour->fillBar = s.fillBar;
    // Update tests touches against this object's rectangle and does not use the Button's click,
    // since pouring lasts as long as the press.
    s.pour->button = buttonGo;
    // These must match the cup that holds the layer. With the defaults 0 and 1 the drink would
    // start inside the base and rise above the 0.95 rim.
    s.pour->cupBottom = player.bottom;
    s.pour->cupHeight = kCupHeight - 0.06f;
    return s;
}

}  // namespace demo
