// The scene "Main": the café room, the coffee machine with its rack, cups, tray and camera views, the
// interface with the game screen, the target-drink screen and the windows, and every manager.
#include "scene/MainAds.h"
#include "scene/MainAnnouncer.h"
#include "scene/MainWindows.h"
#include "scene/MainLayout.h"
#include "scene/UiElements.h"
#include "scene/MainMenu.h"
#include "scene/MainTutorial.h"
#include "scene/TurnPhone.h"
#include "scene/MainResultWindows.h"
#include "scene/MainTopBar.h"
#include "scene/MainView.h"
#include "scene/MainSceneData.h"
#include "scene/MainTranslations.h"
#include "scene/SceneHelpers.h"
#include "effects/ScreenFade.h"
#include "scene/SaveNotice.h"
#include "scene/SoundBank.h"
#include "scene/Scenes.h"

#include "framework/access/TextScaler.h"
#include "framework/audio/AudioManager.h"
#include "framework/save/SaveManager.h"
#include "framework/ui/UIDefaultAnimation.h"
#include "framework/ui/Notification.h"
#include "framework/ui/UIManager.h"
#include "gameplay/BottleManager.h"
#include "gameplay/CameraController.h"
#include "gameplay/ViewFraming.h"
#include "gameplay/CoffeeController.h"
#include "gameplay/CommonInput.h"
#include "gameplay/GameManager.h"
#include "gameplay/KeyboardInput.h"
#include "gameplay/MachineController.h"
#include "framework/notch/NotchClient.h"
#include "gameplay/PlayerInput.h"
#include "gameplay/TrayController.h"
#include "progression/shop/ShopManager.h"
#include "scene/MainImprovements.h"
#include "scene/MainShop.h"
#include "screens/BackKeys.h"
#include "screens/BannerRoom.h"
#include "screens/KeyFocus.h"
#include "screens/LeftHand.h"
#include "screens/CompleteWindow.h"
#include "screens/DrinkHelpView.h"
#include "screens/FinishWindowAnimation.h"
#include "screens/GameScreen.h"
#include "screens/LoseWindow.h"
#include "screens/TargetDrinkScreen.h"
#include "screens/WinWindow.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace scenes {

namespace {

// Stops the sounds' worker when the game quits before "Main" is built (a run that ends on the
// loading screen): the build will not finish, and the worker would only keep a core busy while
// the process tears down.
class StopSynthesisOnQuit final : public engine::EngineSystem {
public:
    // Held weakly because this system can outlive the build. The strong pointer lives in the build
    // coroutine, so once that is gone lock() gives nullptr and quitting has nothing left to stop.
    std::weak_ptr<SoundBank::Synthesis> running;
    void OnQuit() override {
        if (const auto synthesis = running.lock()) synthesis->Stop();
    }
};

// Canvas units between the drink buttons' captions.
constexpr float kDrinkCaptionGap = 32.0f;
// Small enough that the three usually set at one size; a longer word shrinks to fit.
constexpr int kDrinkCaptionSize = MainLayout::type::kSmall;
// The colour-blind help's badge on a drink button (canvas units; about 28 px on a 390 px wide phone).
constexpr engine::Vec2 kDrinkBadgeSize{64, 64};

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
namespace L = MainLayout;
namespace C = MainLayout::colors;
namespace T = MainLayout::type;


// A mesh shifted so that its origin is at the bottom (bottles stand on their slot's origin).
std::shared_ptr<engine::Mesh> StandingCylinder(float _radius, float _height) {
    // The cylinder comes centred on its origin, so raising each vertex by half the height puts the
    // base at y = 0. The cake, 0.18 high, is moved up 0.09 and then spans 0 to 0.18.
    auto mesh = engine::MeshBuilder::Cylinder(24, _radius, _height);
    std::vector<engine::Vertex> v = mesh->vertices();
    for (auto& vertex : v) vertex.position.y += _height * 0.5f;
    mesh->SetVertices(std::move(v));
    return mesh;
}

// The materials fill the renderer's slots in list order, so a caller that later swaps a material
// by slot depends on the order it passed here. The renderer is returned for settings such as
// castShadows.
engine::MeshRenderer* AddMesh(GameObject* _go, std::shared_ptr<engine::Mesh> _mesh,
                              std::vector<std::shared_ptr<engine::Material>> _materials) {
    _go->AddComponent<engine::MeshFilter>()->SetMesh(std::move(_mesh));
    auto* r = _go->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterials(_materials);
    return r;
}

// The position is set with SetPosition after parenting, so it is a world position even for a
// nested object. Callers therefore pass scene coordinates for children too, or overwrite them
// afterwards with SetLocalPosition.
GameObject* Object(engine::Engine& _e, const std::string& _name, GameObject* _parent, const Vec3& _position) {
    GameObject* go = _e.CreateObject(_name, _parent);
    go->transform().SetPosition(_position);
    return go;
}

// The size goes into the mesh and not into the object's scale, so children attached to a box are
// not stretched by it. The centre is a world position, as in Object.
GameObject* Box(engine::Engine& _e, const std::string& _name, GameObject* _parent, const Vec3& _center,
                const Vec3& _size, std::shared_ptr<engine::Material> _material) {
    GameObject* go = Object(_e, _name, _parent, _center);
    AddMesh(go, engine::MeshBuilder::Box(_size), {std::move(_material)});
    return go;
}

// Position and angles are both in world space. The same helper places things that are seen or
// shine, such as the camera and the sun, and empty markers that only hold a pose for the camera
// controller.
GameObject* View(engine::Engine& _e, const std::string& _name, GameObject* _parent, const L::Pose& _pose) {
    GameObject* go = Object(_e, _name, _parent, _pose.position);
    go->transform().SetEulerAngles(_pose.euler);
    return go;
}

// --- interface helpers ---

using ui::AddButton;
using ui::Anchored;
using ui::Fill;
using ui::Rect;
using ui::Stretched;

// An element centred at a reference-screen pixel, anchored at the canvas centre: the canvas fits the
// reference frame inside the screen as the camera does (a fixed vertical field of view on wider
// screens, a fixed width on narrower ones), so it stays over the same spot of the picture.
GameObject* Centered(engine::Engine& _e, const std::string& _name, GameObject* _parent, Vec2 _pixel, Vec2 _size) {
    // Subtracting half the reference resolution turns a pixel of the reference picture into an
    // offset from the canvas centre. A pixel exactly in the middle of the picture gives the offset
    // (0, 0).
    GameObject* go = engine::CreateUIObject(_e, _name, _parent);
    Rect(go)->SetSizeDelta(_size);
    Rect(go)->SetAnchoredPosition(_pixel - L::kReferenceResolution * 0.5f);
    return go;
}


// A label in both languages: its Localizations puts the text of the language in force before the
// first frame.
void Label(engine::Engine& _e, GameObject* _parent, const MainTranslations::LabelText& _text, int _size,
           engine::TextAnchor _align = engine::TextAnchor::MiddleCenter, unsigned _colorHex = C::kUiText) {
    GameObject* go = Stretched(_e, "label", _parent);
    ui::AddText(go, _text.eng, _size, _align, _colorHex);
    ui::Localize(go, _text.rus, _text.eng);
}


// A pixel rectangle around the projection of a box (centre, size) seen from the game view.
void ProjectedRect(const Vec3& _center, const Vec3& _halfExtent, Vec2& _pixel, Vec2& _size) {
    // The bounds start inverted, so the first corner replaces both. The three low bits of i choose
    // the sign on each axis: i = 5 is binary 101 and gives +x, -y, +z. Perspective makes the near
    // face larger than the far one, so the rectangle has to come from all eight corners. The box
    // is aligned to the world axes and given by half its size.
    Vec2 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner = _center + Vec3((i & 1) ? _halfExtent.x : -_halfExtent.x,
                                           (i & 2) ? _halfExtent.y : -_halfExtent.y,
                                           (i & 4) ? _halfExtent.z : -_halfExtent.z);
        const Vec3 p = L::ProjectAtReference(L::kGameView, corner);
        lo = glm::min(lo, Vec2(p));
        hi = glm::max(hi, Vec2(p));
    }
    // The results are the middle and the full size of the bounds. With lo = (100, 200) and hi =
    // (160, 240), the pixel is (130, 220) and the size (60, 40), which is the form Centered
    // expects.
    _pixel = (lo + hi) * 0.5f;
    _size = hi - lo;
}

// One cup: holder > cup (CoffeeController) > layers, liquid surface and glass.
CoffeeController* BuildCup(engine::Engine& _e, GameObject* _holder, const std::string& _name, GameObject* _template,
                           const MainSceneData::Tuning& _tuning, bool _hiddenSides) {
    GameObject* cupObject = _e.CreateObject(_name, _holder);
    auto* cup = cupObject->AddComponentWith<CoffeeController>([&](CoffeeController& _c) {
        GameObject* layers = _e.CreateObject("Layers", cupObject);
        layers->transform().SetLocalPosition({0, L::kCupHeight * 0.5f, 0});
        layers->transform().SetLocalScale({L::kCupRadius * 2, L::kCupHeight, L::kCupRadius * 2});
        _c.parentView = layers;
        _c.meshTemplate = _template;
        _c.shaderOneColor = engine::Shader::Find("Cafe/Layer");
        _c.shaderTwoColor = engine::Shader::Find("Cafe/LayerTwo");
        _c.shaderTopOneColor = engine::Shader::Find("Cafe/TopPlane");
        _c.shaderTopTwoColor = engine::Shader::Find("Cafe/TopPlaneTwo");
        _c.offset = {0, 0, 0};
        _c.height = L::kCupHeight;
        _c.animationTime = _tuning.cupAnimationTime;

        GameObject* top = _e.CreateObject("Top", cupObject);
        top->transform().SetLocalScale({L::kCupRadius * 1.96f, 1, L::kCupRadius * 1.96f});
        AddMesh(top, engine::MeshBuilder::Disc(32, 0.5f), {NewMaterial("cup top", 0xFFFFFF, "Cafe/TopPlane")});
        top->SetActive(false);
        _c.topPlane = top;

        GameObject* glass = _e.CreateObject("Glass", cupObject);
        glass->transform().SetLocalPosition({0, L::kCupHeight * 0.5f, 0});
        auto* side = AddMesh(glass, engine::MeshBuilder::Cylinder(32, L::kCupRadius * 1.06f, L::kCupHeight * 1.04f, false),
                             {NewMaterial("cup side", C::kCup, "Cafe/CupSide", 0.25f)});
        side->castShadows = false;
        // The glass sides stay invisible while a cup is poured; they fade in as it leaves. The
        // player's cup wears a design whose own walls are its sides: there the plain tube is never
        // drawn (clear, whatever its fade), which would show as a second glass inside a glass design.
        if (_hiddenSides) {
            side->material()->SetFloat("_Alpha", 0.0f);
            side->material()->SetColor(Color::FromHex(C::kCup, 0.0f));
        }
        _c.hidenSidesCup.push_back(side);
        // The design's front: its painted surface where it covers (glaze, paper, metal), glass where
        // it is clear (at _Alpha); the transparent one fades in from nothing as a cup leaves.
        const auto looks = CupDesignLooks(false);
        _c.normalMaterial = NewMaterial("cup normal", C::kCup, "Cafe/CupSide", 0.25f);
        _c.normalMaterial->SetColor(Color::FromHex(C::kCup));
        _c.normalMaterial->SetFloat("_Alpha", L::kGlassAlpha);
        _c.normalMaterial->SetMainTexture(looks);
        _c.transparentMaterial = NewMaterial("cup transparent", C::kCup, "Cafe/CupSide", 0.0f);
        _c.transparentMaterial->SetFloat("_Alpha", L::kGlassAlpha);
        _c.transparentMaterial->SetMainTexture(looks);
        if (_hiddenSides) {
            // The design's two halves, which the cup shop dresses: design 0 until it does.
            const CupDesignMeshes design = BuildCupDesign(0);
            auto backMaterial = NewMaterial("cup back", C::kCup);
            backMaterial->SetMainTexture(looks);
            AddMesh(_e.CreateObject(kCupBack, cupObject), design.back, {backMaterial});
            // The front starts as it is while pouring (transparent); it fades in as a finished cup leaves.
            AddMesh(_e.CreateObject(kCupFront, cupObject), design.front, {_c.transparentMaterial})->castShadows = false;
        }
        GameObject* base = Box(_e, "Saucer", cupObject, {0, 0, 0}, {L::kCupRadius * 3.2f, 0.03f, L::kCupRadius * 3.2f},
                               NewMaterial("saucer", C::kCup));
        base->transform().SetLocalPosition({0, 0.015f, 0});
    });
    return cup;
}

// One kind of bottle on the rack: the pouring home, the shelf slots, the bottles and the waypoints.
void BuildKind(engine::Engine& _e, GameObject* _rack, bool _milk, BottleManager& _m) {
    // The references below point at the manager's own fields, so filling them fills the component
    // directly. The same steps serve both kinds, and milk and syrup differ just in the constants
    // and fields chosen by _milk.
    const std::string kind = _milk ? "milk" : "syrup";
    auto& bottles = _milk ? _m.milks : _m.syrups;
    auto& home = _milk ? _m.milkDefaultParent : _m.syrupDefaultParent;
    auto& slots = _milk ? _m.milkParents : _m.syrupParents;
    home = Object(_e, kind + "_home", _rack, _milk ? L::kMilkHome : L::kSyrupHome);
    // The slots must be made before the bottles, which are parented to them by index. A slot's
    // index is also the index of its shelf button in the interface.
    for (int k = 0; k < L::kShelfSlots; ++k)
        slots.push_back(Object(_e, kind + "_slot_" + std::to_string(k), _rack,
                               {L::kShelfX[static_cast<size_t>(k)], _milk ? L::kShelfMilkY : L::kShelfSyrupY, L::kShelfZ}));
    // Bottle 0 starts in the pouring home and bottle i in slot i - 1, so bottle 3 stands in slot
    // 2. This needs at least kBottlesPerKind - 1 shelf slots; with fewer, the index would run past
    // the end of the vector.
    for (int i = 0; i < L::kBottlesPerKind; ++i) {
        GameObject* parent = i == 0 ? home.Get() : slots[static_cast<size_t>(i - 1)].Get();
        GameObject* bottle = _e.CreateObject("bottle_" + kind + "_" + std::to_string(i), parent);
        std::vector<std::shared_ptr<engine::Material>> mats;
        mats.reserve(2);
        // The materials are made inside the loop, one set for each bottle. Slot 0 is the glass for
        // both kinds; slot 1, the label, exists for syrup alone, so code that sets a label colour
        // must not expect it on milk.
        mats.push_back(NewMaterial(kind + " glass", 0xFFFFFF, "Cafe/Bottle", 0.9f));
        if (!_milk) mats.push_back(NewMaterial(kind + " label", 0xFFFFFF, "Cafe/Bottle"));
        bottles.push_back(AddMesh(bottle, StandingCylinder(L::kBottleRadius, L::kBottleHeight), mats));
    }
    (_milk ? _m.milkPoint0 : _m.syrupPoint0) = Object(_e, kind + "_point_0", _rack, _milk ? L::kMilkPoint0 : L::kSyrupPoint0);
    (_milk ? _m.milkPoint1 : _m.syrupPoint1) = Object(_e, kind + "_point_1", _rack, _milk ? L::kMilkPoint1 : L::kSyrupPoint1);
}

// The ring round the focused button (KeyFocus): on a root canvas of its own over everything, a dark
// band with a light one inside it, so it reads on light and dark buttons alike; nothing of it takes
// touches. Hidden until the keys move the focus.
KeyFocus* BuildFocusRing(engine::Engine& _e, GameObject* _ui) {
    constexpr float kOuter = 14, kInner = 8;  // canvas units of the bands
    GameObject* canvasObject = _e.CreateObject(L::kFocusRingCanvas);
    auto* canvas = canvasObject->AddComponentWith<engine::Canvas>([](engine::Canvas& _c) {
        _c.referenceResolution = L::kReferenceResolution;
        _c.scaleMode = engine::CanvasScaleMode::MatchWidthOrHeight;
        _c.matchWidthOrHeight = 1.0f;
        _c.sortingOrder = 100;
    });
    GameObject* ring = Anchored(_e, L::kFocusRing, canvasObject, {0, 0}, {0, 0}, {100, 100}, {0, 0});
    const auto band = [&](const char* _name, float _inset, float _width, unsigned _hex) {
        // Four sides, each a strip along one edge of the ring, `_inset` in from it.
        const Vec2 mins[4] = {{0, 1}, {0, 0}, {0, 0}, {1, 0}}, maxs[4] = {{1, 1}, {1, 0}, {0, 1}, {1, 1}};
        const Vec2 pivots[4] = {{0.5f, 1}, {0.5f, 0}, {0, 0.5f}, {1, 0.5f}};
        for (int i = 0; i < 4; ++i) {
            GameObject* side = engine::CreateUIObject(_e, std::string(_name) + "_" + std::to_string(i), ring);
            auto* r = Rect(side);
            r->SetAnchors(mins[i], maxs[i]);
            r->SetPivot(pivots[i]);
            const bool across = i < 2;  // top and bottom run across the ring
            r->SetSizeDelta(across ? Vec2(-2 * _inset, _width) : Vec2(_width, -2 * _inset));
            r->SetAnchoredPosition(across ? Vec2(0, i == 0 ? -_inset : _inset) : Vec2(i == 2 ? _inset : -_inset, 0));
            Fill(side, Color::FromHex(_hex), false);
        }
    };
    band("dark", 0, kOuter, C::kUiBar);
    band("light", kOuter - kInner, kInner, C::kUiText);
    ring->SetActive(false);
    auto* focus = _ui->AddComponentWith<KeyFocus>([&](KeyFocus& _k) {
        _k.ring = Rect(ring);
        _k.ringCanvas = canvas;
    });
    return focus;
}

}  // namespace

engine::SceneBuild BuildMainSceneSteps(engine::Engine& _e) {
    const MainSceneData::Tuning& tuning = MainSceneData::MainTuning();

    // The save store first: the round controller reads the saved level before the first frame.
    _e.CreateObject("save_manager")->AddComponentWith<Brelk::Save::SaveManager>(
        [](Brelk::Save::SaveManager& _s) { _s.nameProject = kSaveProject; });
    // The language setting and the translation table, before any label.
    MainTranslations::BuildLocalisation(_e);

    // The audio manager; its clips are synthesized on a worker while the other steps run (and the
    // loading screen is drawn), and handed to it at the end of the last step, before anything in
    // the scene wakes: the first sound (the music, at the round controller's start) always finds
    // them, on the same frame in every run. A build abandoned before its end stops the worker.
    const auto sounds = std::make_shared<SoundBank::Synthesis>();
    _e.GetOrAddSystem<StopSynthesisOnQuit>().running = sounds;
    const engine::Ref<Brelk::Audio::AudioManager> audio =
        _e.CreateObject("audio_manager")->AddComponent<Brelk::Audio::AudioManager>();

    co_yield "room, machine, cups, tray and rack";

    // ---------------------------------------------------------------- camera, light, room
    GameObject* cameraObject = View(_e, L::kMainCamera, nullptr, L::kGameView);
    auto* camera = cameraObject->AddComponentWith<engine::Camera>([](engine::Camera& _c) {
        _c.isMain = true;
        _c.fieldOfView = L::kFieldOfView;
        _c.minAspect = L::kReferenceResolution.x / L::kReferenceResolution.y;  // taller screens see more above and below
        _c.nearClipPlane = 0.1f;
        _c.farClipPlane = 100.0f;
        _c.backgroundColor = Color::FromHex(C::kBackground);
    });
    GameObject* sun = View(_e, "light_sun", nullptr, {{2, 8, -6}, {50, -30, 0}});
    sun->AddComponentWith<engine::Light>([](engine::Light& _l) {
        _l.color = Color::FromHex(C::kLight);
        _l.intensity = 1.05f;
        _l.shadows = engine::LightShadows::Soft;
    });
    Object(_e, "light_lamp", nullptr, {-2.5f, 5.5f, -2.0f})->AddComponentWith<engine::Light>([](engine::Light& _l) {
        _l.type = engine::LightType::Point;
        _l.color = Color::FromHex(0xFFC98A);
        _l.intensity = 0.6f;
        _l.range = 9.0f;
    });

    GameObject* room = _e.CreateObject("room");
    Box(_e, "counter", room, L::kCounterCenter, L::kCounterSize, NewMaterial("counter", C::kCounter));
    Box(_e, "wall", room, L::kWallCenter, L::kWallSize, NewMaterial("wall", C::kWall));
    // The rest of the counter and the wall around those: they take shadows but cast none, so the
    // sun's shadow map stays fitted to the middle of the room however far the room reaches.
    {
        const Vec3 c = L::kCounterCenter, cs = L::kCounterSize * 0.5f, w = L::kWallCenter, ws = L::kWallSize * 0.5f;
        const float side = L::kRoomHalfWidth - cs.x, wallSide = L::kRoomHalfWidth - ws.x;
        const float below = (c.y - cs.y) - L::kRoomBottom, above = L::kRoomTop - (w.y + ws.y);
        const struct {
            const char* name;
            Vec3 centre, size;
            bool counter;
        } pieces[] = {
            {"counter_left", {-cs.x - side * 0.5f, c.y, c.z}, {side, cs.y * 2, cs.z * 2}, true},
            {"counter_right", {cs.x + side * 0.5f, c.y, c.z}, {side, cs.y * 2, cs.z * 2}, true},
            {"counter_below", {0, c.y - cs.y - below * 0.5f, c.z}, {L::kRoomHalfWidth * 2, below, cs.z * 2}, true},
            {"wall_left", {-ws.x - wallSide * 0.5f, (L::kRoomTop + L::kRoomBottom) * 0.5f, w.z}, {wallSide, L::kRoomTop - L::kRoomBottom, ws.z * 2}, false},
            {"wall_right", {ws.x + wallSide * 0.5f, (L::kRoomTop + L::kRoomBottom) * 0.5f, w.z}, {wallSide, L::kRoomTop - L::kRoomBottom, ws.z * 2}, false},
            {"wall_above", {0, w.y + ws.y + above * 0.5f, w.z}, {ws.x * 2, above, ws.z * 2}, false},
        };
        for (const auto& piece : pieces)
            Box(_e, piece.name, room, piece.centre, piece.size,
                piece.counter ? NewMaterial("counter", C::kCounter) : NewMaterial("wall", C::kWall))
                ->GetComponent<engine::MeshRenderer>()
                ->castShadows = false;
    }
    // The boards cast no sun shadow: at this sun a board's shadow is a slab on the wall as tall as the
    // board is deep. A soft shade under each grounds it instead.
    const float wallFace = L::kWallCenter.z - L::kWallSize.z * 0.5f;
    for (float y : {L::kShelfMilkY, L::kShelfSyrupY}) {
        Box(_e, "shelf_board", room, {0, y - 0.04f, L::kShelfZ}, L::kShelfBoardSize, NewMaterial("shelf", C::kShelf))
            ->GetComponent<engine::MeshRenderer>()
            ->castShadows = false;
        WallShade(_e, room, {0, y - 0.04f - L::kShelfBoardSize.y * 0.5f, wallFace}, L::kShelfBoardSize.x, 0.4f);
    }

    // ---------------------------------------------------------------- camera views
    GameObject* views = _e.CreateObject("camera_views");
    auto* cameraController = _e.CreateObject("camera_controller")->AddComponentWith<CameraController>([&](CameraController& _c) {
        _c.cam = cameraObject;
        _c.menuTransform = View(_e, "view_menu", views, L::kMenuView);
        _c.gameTransform = View(_e, "view_game", views, L::kGameView);
        _c.targetDrinkTransform = View(_e, "view_target_drink", views, L::kTargetDrinkView);
        _c.capShopTransform = View(_e, "view_cup_shop", views, L::kCupShopView);
        _c.viewTransform = View(_e, "view_room", views, L::kRoomView);
    });

    // ---------------------------------------------------------------- the machine
    GameObject* machineRoot = _e.CreateObject("machine");
    auto bodyMaterial = NewMaterial("machine body", C::kMachine);
    auto lampDefault = NewMaterial("lamp default", C::kLampDefault, "Unlit");
    auto lampCurrent = NewMaterial("lamp current", C::kLampCurrent, "Unlit");
    auto lampComplete = NewMaterial("lamp complete", C::kLampComplete, "Unlit");
    GameObject* body = Object(_e, "machine_body", machineRoot, L::kMachineBodyCenter);
    auto* bodyRenderer = AddMesh(body, engine::MeshBuilder::Box(L::kMachineBodySize),
                                 {bodyMaterial, lampDefault, lampDefault, lampDefault});
    // The body's box is one surface: drawn with its four slots it would wear the last light's colour.
    // The slots only carry the lights (IndicatorLamps shows them); a shell of its own is what shows.
    bodyRenderer->SetEnabled(false);
    {
        // The shell: the body's box less the cup's bay, as four blocks (above, left, right, behind).
        const Vec3 lo = L::kMachineBodyCenter - L::kMachineBodySize * 0.5f, hi = L::kMachineBodyCenter + L::kMachineBodySize * 0.5f;
        const float w = L::kMachineBayHalfWidth, top = L::kMachineBayTop, back = L::kMachineBayBackZ;
        GameObject* shell = _e.CreateObject("machine_body_shell", body);
        auto block = [&](const char* _name, const Vec3& _lo, const Vec3& _hi, const std::shared_ptr<engine::Material>& _m) {
            Box(_e, _name, shell, (_lo + _hi) * 0.5f, _hi - _lo, _m);
        };
        block("shell_top", {lo.x, top, lo.z}, hi, bodyMaterial);
        block("shell_left", lo, {-w, top, hi.z}, bodyMaterial);
        block("shell_right", {w, lo.y, lo.z}, {hi.x, top, hi.z}, bodyMaterial);
        block("shell_bay", {-w, lo.y, back}, {w, top, hi.z}, NewMaterial("machine bay", C::kMachineHead));
    }
    Box(_e, "machine_head", machineRoot, L::kMachineHeadCenter, L::kMachineHeadSize, NewMaterial("machine head", C::kMachineHead));
    Box(_e, "drip_tray", machineRoot, L::kDripTrayCenter, L::kDripTraySize, NewMaterial("metal", C::kMetal));
    GameObject* spout = Object(_e, "spout", machineRoot, L::kSpout + Vec3(0, 0.05f, 0));
    AddMesh(spout, engine::MeshBuilder::Cylinder(16, 0.09f, 0.2f), {NewMaterial("metal", C::kMetal)});

    auto* lamps = machineRoot->AddComponentWith<IndicatorLamps>([&](IndicatorLamps& _l) {
        _l.source = bodyRenderer;
        for (size_t i = 0; i < 3; ++i) {
            GameObject* lamp = Box(_e, "lamp_" + std::to_string(i), machineRoot,
                                   {L::kLampX[i], L::kLampY, L::kLampZ}, {0.2f, 0.12f, 0.04f}, lampDefault);
            _l.lamps[i] = lamp->GetComponent<engine::MeshRenderer>();
        }
    });
    (void)lamps;

    GameObject* panel = View(_e, "machine_buttons", machineRoot, L::kButtonPanel);
    auto buttonDefault = NewMaterial("button default", C::kButton);
    auto buttonLocked = NewMaterial("button locked", C::kButtonLocked);
    const char* buttonNames[3] = {L::kButtonMilk, L::kButtonCoffee, L::kButtonSyrup};
    GameObject* buttons3d[3] = {};
    for (size_t i = 0; i < 3; ++i) {
        GameObject* b = _e.CreateObject(buttonNames[i], panel);
        b->transform().SetLocalPosition({L::kButtonPanelX[i], 0, tuning.defaultButtonPosZ});
        AddMesh(b, engine::MeshBuilder::Box(L::kButtonSize), {buttonDefault});
        b->AddComponent<engine::BoxCollider>()->size = L::kButtonSize;
        // A raised cap in the drink's colour on the button's face, so the three tell themselves apart
        // and look pressable. It has no collider: the button's own box takes the rays.
        GameObject* cap = Object(_e, std::string(buttonNames[i]) + "_cap", b, b->transform().position());
        cap->transform().SetLocalPosition({0, 0, L::kButtonSize.z * 0.5f + 0.012f});
        cap->transform().SetLocalEulerAngles({90, 0, 0});
        AddMesh(cap, engine::MeshBuilder::Cylinder(28, L::kButtonCapRadius, 0.024f), {NewMaterial("button cap", L::kButtonCapColors[i])})
            ->castShadows = false;
        buttons3d[i] = b;
    }

    GameObject* dial = Object(_e, "machine_dial", machineRoot, L::kArrowDial + Vec3(0.75f, 0, 0));
    AddMesh(dial, engine::MeshBuilder::Cylinder(24, 0.22f, 0.03f), {NewMaterial("dial", 0xFFF8EC)})->castShadows = false;
    dial->transform().SetEulerAngles({90, 0, 0});
    GameObject* arrow = Object(_e, "machine_arrow", machineRoot, L::kArrowDial + Vec3(0.75f, 0, -0.03f));
    arrow->transform().SetEulerAngles({0, 0, L::kArrowMinAngle});
    Box(_e, "arrow_needle", arrow, arrow->transform().position() + Vec3(0, 0.09f, 0), {0.03f, 0.18f, 0.01f},
        NewMaterial("needle", 0x3A2A20));

    GameObject* stream = Object(_e, "pouring", machineRoot, {L::kSpout.x, L::kStreamDownY, L::kSpout.z});
    auto pouringMaterial = NewMaterial("pouring", 0xFFFFFF, "Cafe/Pouring");
    GameObject* column = _e.CreateObject("pouring_column", stream);
    AddMesh(column, engine::MeshBuilder::Cylinder(12, 0.5f, 1.0f, false), {pouringMaterial})->castShadows = false;
    stream->AddComponentWith<StreamColumn>([&](StreamColumn& _s) {
        _s.column = column;
        _s.topY = L::kSpout.y;
        _s.width = 0.1f;
    });
    auto* effect = _e.CreateObject("pouring_splash", stream)->AddComponent<engine::ParticleSystem>();
    auto* effectColor = _e.CreateObject("pouring_drops", stream)->AddComponent<engine::ParticleSystem>();

    auto* machine = machineRoot->AddComponentWith<MachineController>([&](MachineController& _m) {
        _m.machine = bodyRenderer;
        _m.indicatorDefault = lampDefault;
        _m.indicatorCurrent = lampCurrent;
        _m.indicatorComplete = lampComplete;
        _m.arrow = arrow;
        _m.minAngle = L::kArrowMinAngle;
        _m.maxAngle = L::kArrowMaxAngle;
        _m.upPositionY = L::kStreamUpY;
        _m.downPositionY = L::kStreamDownY;
        _m.pouring = stream;
        _m.pouringMaterial = pouringMaterial;
        _m.effect = effect;
        _m.effectWithColor = effectColor;
    });

    // ---------------------------------------------------------------- cups
    GameObject* layerTemplate = _e.CreateObject("layer_template");
    AddMesh(layerTemplate, engine::MeshBuilder::Cylinder(32, 0.5f, 1.0f), {NewMaterial("layer", 0xFFFFFF, "Cafe/Layer")});
    layerTemplate->SetActive(false);

    GameObject* targetHolder = Object(_e, "cup_target_holder", nullptr, L::kTargetCupPlace);
    CoffeeController* targetCup = BuildCup(_e, targetHolder, L::kTargetCup, layerTemplate, tuning, false);
    GameObject* cupHolder = Object(_e, L::kCupHolder, nullptr, L::kPlayerCupPlace);
    CoffeeController* playerCup = BuildCup(_e, cupHolder, L::kPlayerCup, layerTemplate, tuning, true);
    GameObject* cupPlace = Object(_e, "cup_default_place", nullptr, L::kPlayerCupPlace);

    // ---------------------------------------------------------------- tray
    GameObject* trayRig = _e.CreateObject("tray_rig");
    GameObject* trayObject = Object(_e, "tray", trayRig, L::kTrayOut);
    Box(_e, "tray_board", trayObject, L::kTrayOut + Vec3(0, L::kTraySize.y * 0.5f, 0), L::kTraySize, NewMaterial("tray", C::kTray));
    GameObject* trayCupPlace = _e.CreateObject("tray_cup_place", trayObject);
    trayCupPlace->transform().SetLocalPosition({0, L::kTraySize.y, 0});
    GameObject* cake = Object(_e, "cake", trayObject, L::kTrayOut + Vec3(0.4f, L::kTraySize.y, 0.1f));
    BuildCake(_e, cake, 0.0f, 0.55f);  // the cake stand's cake, smaller
    cake->SetActive(false);
    trayObject->SetActive(false);
    auto* tray = trayRig->AddComponentWith<TrayController>([&](TrayController& _t) {
        _t.trayObject = trayObject;
        _t.cake = cake;
        _t.position0 = Object(_e, "tray_in", trayRig, L::kTrayIn);
        _t.position1 = Object(_e, "tray_out", trayRig, L::kTrayOut);
    });

    // ---------------------------------------------------------------- rack
    GameObject* rackObject = _e.CreateObject(L::kRack);
    auto* rack = rackObject->AddComponentWith<BottleManager>([&](BottleManager& _m) {
        _m.animationTime = tuning.rackAnimationTime;
        _m.coffeeView = cupHolder;
        BuildKind(_e, rackObject, true, _m);
        BuildKind(_e, rackObject, false, _m);
        _m.buttonMilk = buttons3d[0];
        _m.buttonCoffee = buttons3d[1];
        _m.buttonSyrup = buttons3d[2];
        _m.defaultButtonPosZ = tuning.defaultButtonPosZ;
        _m.tapButtonPosZ = tuning.tapButtonPosZ;
        _m.defaultButtonsView = buttonDefault;
        _m.lockButtonsView = buttonLocked;
    });

    GameObject& playerCupObject = playerCup->gameObject();
    auto holder = [&](const char* _name) {
        GameObject* go = playerCupObject.FindChild(_name);
        return go ? go->GetComponent<engine::MeshFilter>() : nullptr;
    };
    ShopManager* shop = BuildShop(_e, room, holder(kCupBack), holder(kCupFront));

    co_yield "interface and menu";

    // ---------------------------------------------------------------- interface
    GameObject* ui = _e.CreateObject("ui_root");
    ui->AddComponentWith<engine::Canvas>([](engine::Canvas& _c) {
        _c.referenceResolution = L::kReferenceResolution;
        // The reference frame fits inside any screen, as the camera's picture does: an element
        // centred on a point of the picture stays on it, and anchored ones reach the screen's edges.
        _c.scaleMode = engine::CanvasScaleMode::FitInside;
    });
    ui->AddComponent<engine::CanvasGroup>();
    ui->AddComponent<Brelk::UI::UIDefaultAnimation>();
    // The menu's view on a tall screen: the cup shelf below the title, the counter under the cards.
    if (GameObject* menuView = cameraController->menuTransform.Get())
        menuView->AddComponentWith<ViewFraming>([&](ViewFraming& _f) {
            _f.camera = camera;
            _f.canvas = ui->GetComponent<engine::Canvas>();
            _f.basePosition = L::kMenuView.position;
            _f.goal.top = CupShelfTop();
            _f.goal.topClear = L::menu::kShelfBelowTop;
            _f.goal.bottom = {0.0f, L::kCounterCenter.y + L::kCounterSize.y * 0.5f, L::kCounterCenter.z - L::kCounterSize.z * 0.5f};
        });
    // A finger finds every button within at least this many points around its middle.
    _e.GetOrAddSystem<engine::EventSystem>().minHitPoints = L::kMinTouchPoints;
    ui->AddComponent<Brelk::Access::TextScaler>();  // large text, when the player asks for it

    GameObject* background = Stretched(_e, "ui_background", ui);
    Fill(background, Color::FromHex(C::kBackground, 0.0f), false);

    // Game screen: the drink buttons over the machine's 3D buttons, the shelf buttons over the shelf
    // slots, the target-drink and menu buttons.
    GameObject* gameScreenObject = Stretched(_e, L::kGameScreen, ui);
    gameScreenObject->AddComponent<engine::CanvasGroup>();
    const char* uiNames[3] = {L::kUiButtonMilk, L::kUiButtonCoffee, L::kUiButtonSyrup};
    const MainTranslations::LabelText drinkLabels[3] = {MainTranslations::kMilk, MainTranslations::kCoffee,
                                                        MainTranslations::kSyrup};
    PlayerInput* inputs[3] = {};
    engine::Image* badges[3] = {};
    Vec2 pixels[3], sizes[3];
    for (size_t i = 0; i < 3; ++i) ProjectedRect(buttons3d[i]->transform().position(), L::kButtonSize * 0.5f, pixels[i], sizes[i]);
    // Each caption keeps to its own button's column, a gap from its neighbours' (it shrinks to fit).
    const float captionWidth = std::abs(pixels[1].x - pixels[0].x) - kDrinkCaptionGap;
    for (size_t i = 0; i < 3; ++i) {
        GameObject* element = Centered(_e, uiNames[i], gameScreenObject, pixels[i], sizes[i] + Vec2(L::kDrinkButtonMargin));
        Fill(element, Color(1, 1, 1, 0));
        inputs[i] = element->AddComponent<PlayerInput>();
        GameObject* caption = Anchored(_e, "caption", element, {0.5f, 1.0f}, {0, 40}, {captionWidth, 50});
        Label(_e, caption, drinkLabels[i], kDrinkCaptionSize);
        // The colour-blind help's badge on the button: the symbol of the drink it pours now.
        GameObject* badge = ui::Node(_e, "badge", element, {0, 0}, kDrinkBadgeSize);
        badges[i] = badge->AddComponentWith<engine::Image>([](engine::Image& _i) { _i.raycastTarget = false; });
        badge->SetActive(false);
    }

    std::vector<engine::Ref<engine::Button>> shelfMilk, shelfSyrup;
    for (int kind = 0; kind < 2; ++kind) {
        const bool milk = kind == 0;
        for (int k = 0; k < L::kShelfSlots; ++k) {
            const Vec3 slot{L::kShelfX[static_cast<size_t>(k)], milk ? L::kShelfMilkY : L::kShelfSyrupY, L::kShelfZ};
            Vec2 pixel, size;
            ProjectedRect(slot + Vec3(0, L::kBottleHeight * 0.5f, 0),
                          Vec3(L::kBottleRadius, L::kBottleHeight * 0.5f, L::kBottleRadius), pixel, size);
            // No taller than the shelves are apart on the screen: the two rows never overlap.
            Vec2 below, unused;
            ProjectedRect(Vec3(slot.x, L::kShelfSyrupY, slot.z), Vec3(0), below, unused);
            Vec2 above;
            ProjectedRect(Vec3(slot.x, L::kShelfMilkY, slot.z), Vec3(0), above, unused);
            // No wider than the slots are apart on the screen: neighbours on a shelf never overlap.
            Vec2 here, next;
            ProjectedRect(slot, Vec3(0), here, unused);
            ProjectedRect(slot + Vec3(L::kShelfX[1] - L::kShelfX[0], 0, 0), Vec3(0), next, unused);
            Vec2 buttonSize = glm::max(size + Vec2(40), L::kShelfButtonSize);
            buttonSize.y = std::min(buttonSize.y, std::abs(above.y - below.y));
            buttonSize.x = std::min(buttonSize.x, std::abs(next.x - here.x));
            GameObject* element = Centered(_e, L::ShelfButtonName(milk, k), gameScreenObject, pixel, buttonSize);
            (milk ? shelfMilk : shelfSyrup).push_back(AddButton(element, Fill(element, Color(1, 1, 1, 0))));
        }
    }

    // The corner buttons keep clear of a display cut-out, of the home bar and of the advert banner below.
    GameObject* gameSafeArea = Stretched(_e, "safe_area", gameScreenObject);
    gameSafeArea->AddComponent<Brelk::Notch::NotchClient>();
    gameSafeArea->AddComponent<BannerRoom>();
    GameObject* targetButton = Anchored(_e, L::kButtonTargetDrink, gameSafeArea, {0.0f, 0.0f},
                                        {L::kCornerMargin, L::kCornerMargin}, L::kTargetDrinkButtonSize);
    engine::Button* buttonTargetDrink = AddButton(targetButton, Fill(targetButton, Color::FromHex(C::kUiAccent)));
    targetButton->AddComponent<LeftHandMirror>();
    // Espresso words on the caramel buttons.
    Label(_e, targetButton, MainTranslations::kOrder, T::kHeading, engine::TextAnchor::MiddleCenter, C::kUiPanel);
    GameObject* menuButton = Anchored(_e, L::kButtonMenu, gameSafeArea, {0.0f, 1.0f},
                                      {L::kCornerMargin, -L::kCornerMargin}, L::kMenuButtonSize);
    engine::Button* buttonMenu = AddButton(menuButton, Fill(menuButton, Color::FromHex(C::kUiPanel)));
    Label(_e, menuButton, MainTranslations::kMenu, T::kHeading);

    // Target-drink screen.
    GameObject* targetScreenObject = Stretched(_e, L::kTargetDrinkScreen, ui);
    targetScreenObject->AddComponent<engine::CanvasGroup>();
    GameObject* targetSafeArea = Stretched(_e, "safe_area", targetScreenObject);
    targetSafeArea->AddComponent<Brelk::Notch::NotchClient>();
    targetSafeArea->AddComponent<BannerRoom>();
    GameObject* backButton = Anchored(_e, L::kButtonBack, targetSafeArea, {0.0f, 0.0f},
                                      {L::kCornerMargin, L::kCornerMargin}, L::kBackButtonSize);
    backButton->AddComponent<LeftHandMirror>();
    engine::Button* buttonBack = AddButton(backButton, Fill(backButton, Color::FromHex(C::kUiAccent)));
    Label(_e, backButton, MainTranslations::kBack, T::kHeading, engine::TextAnchor::MiddleCenter, C::kUiPanel);
    ui::AddIcon(_e, backButton, icons::Icon::Back, ui::IconPlace::Before, Color::FromHex(C::kUiPanel));

    GameObject* blackout = Stretched(_e, "ui_blackout", ui);
    Fill(blackout, Color(0, 0, 0, 0.55f));
    blackout->AddComponent<engine::CanvasGroup>();

    // The menu with its improvement lines and the screens and windows it opens.
    const MenuParts menuParts = BuildMenu(_e, ui, gameScreenObject, cameraController, room, blackout);
    GameObject* menuScreen = menuParts.menuScreen;

    co_yield "windows, screens, top bar, input and round controller";

    const ResultWindowParts results = BuildResultWindows(_e, ui, menuScreen, cameraController);
    // The corner buttons step aside while the day's result card is up.
    engine::CanvasGroup* cornerButtons = gameSafeArea->AddComponent<engine::CanvasGroup>();
    gameSafeArea->AddComponentWith<StepAsideUnder>([&](StepAsideUnder& _s) {
        _s.group = cornerButtons;
        _s.windows = {engine::Ref<GameObject>(results.winObject), engine::Ref<GameObject>(results.loseObject)};
    });

    for (GameObject* hidden : {targetScreenObject, blackout})
        hidden->SetActive(false);

    // The screen components, now that every element exists.
    auto* gameScreen = gameScreenObject->AddComponentWith<GameScreen>([&](GameScreen& _g) {
        _g.bottleManager = rack;
        _g.cameraController = cameraController;
        _g.buttonTargetDrink = buttonTargetDrink;
        _g.targetDrinkScreen = targetScreenObject;
        _g.buttonMenu = buttonMenu;
        _g.menuScreen = menuScreen;
        _g.buttonsSelectMilk = shelfMilk;
        _g.buttonsSelectSyrup = shelfSyrup;
        _g.buttonMilk = inputs[0];
        _g.buttonCoffee = inputs[1];
        _g.buttonSyrup = inputs[2];
    });
    // The tutorial's hands over the game screen's buttons.
    BuildTutorial(_e, gameScreenObject, gameScreen, &inputs[0]->gameObject(), &inputs[1]->gameObject(),
                  &inputs[2]->gameObject(), rack);
    // The buttons Escape and a phone's Back key press on these screens.
    gameScreenObject->AddComponentWith<BackButton>([&](BackButton& _b) {
        _b.button = buttonMenu;
        _b.padB = false;  // B pours syrup there
    });
    targetScreenObject->AddComponentWith<BackButton>([&](BackButton& _b) { _b.button = buttonBack; });
    targetScreenObject->AddComponentWith<TargetDrinkScreen>([&](TargetDrinkScreen& _t) {
        _t.buttonBack = buttonBack;
        _t.cameraController = cameraController;
        _t.gameScreen = gameScreenObject;
    });
    ui->AddComponentWith<Brelk::UI::UIManager>([&](Brelk::UI::UIManager& _u) {
        // The game opens on the cup the round controller prepares; the menu comes between days.
        _u.showMainScreenOnStart = false;
        _u.mainScreen = menuScreen;
        _u.background = background;
        _u.blackoutWindows = blackout;
    });
    ui->AddComponent<BackKeys>();
    if (KeyFocus* focus = BuildFocusRing(_e, ui)) {
        engine::Ref<GameScreen> screen(gameScreen);
        focus->worthFocus = [screen](const engine::Button& _b) {
            const GameScreen* s = screen.Get();
            return !s || s->Offers(_b);
        };
    }
    // The top bar last: it and the flying coins draw over every screen and window.
    const TopBarParts topBar = BuildTopBar(_e, ui);
    // The share panel over even the top bar; the top bar stays out of the shared picture.
    FinishView(_e, ui, menuParts.viewScreen, topBar.topBar);
    // The notification banner over everything, shown when progress stops being saved.
    ui->GetComponent<Brelk::UI::UIManager>()->notification = BuildSaveNotice(_e, ui);
    // The loading screen's cream over everything at first, fading into play.
    GameObject* curtain = Stretched(_e, "ui_curtain", ui);
    Fill(curtain, Color::FromHex(C::kBackground), false);
    curtain->AddComponent<ScreenFade>();
    // Sideways on a phone, the picture asking to turn it upright covers all of that.
    BuildTurnPhonePrompt(_e);
    // The advert façade and the scene's provider, and the consent window they wait for.
    BuildAds(_e);
    // Among the windows, first: one shown over it is drawn over it too, as the window stack says.
    if (AskConsent())
        if (GameObject* consent = BuildConsentWindow(_e, ui, ConsentAnswerForRun()))
            consent->SetSiblingIndex(blackout->GetSiblingIndex() + 1);

    // ---------------------------------------------------------------- input
    GameObject* input = _e.CreateObject("input");
    input->AddComponentWith<CommonInput>([&](CommonInput& _c) {
        _c.cam = camera;
        _c.playerInputMilk = inputs[0];
        _c.playerInputCoffee = inputs[1];
        _c.playerInputSyrup = inputs[2];
    });
    input->AddComponentWith<KeyboardInput>([&](KeyboardInput& _k) {
        _k.playerInputMilk = inputs[0];
        _k.playerInputCoffee = inputs[1];
        _k.playerInputSyrup = inputs[2];
        _k.gameScreen = gameScreenObject;
    });

    // ---------------------------------------------------------------- the round controller
    GameManager* gameManager = _e.CreateObject(L::kGameManager)->AddComponentWith<GameManager>([&](GameManager& _g) {
        MainSceneData::Apply(_g);
        _g.gameScreen = gameScreenObject;
        _g.completeWindow = results.completeWindow;
        _g.winWindow = results.winObject;
        _g.loseWindow = results.loseWindow;
        _g.bottleManager = rack;
        _g.machineController = machine;
        _g.trayController = tray;
        _g.cameraController = cameraController;
        _g.shopManager = shop;
        _g.targetCoffee = targetCup;
        _g.currentCoffee = playerCup;
        _g.defaultCoffePosition = cupPlace;
        _g.trayCoffeePosition = trayCupPlace;
    });
    // What a screen reader hears through the day.
    BuildAnnouncer(ui, gameManager, results.winObject, results.loseObject);

    // The colour-blind help: the drinks' textures follow the switch, the buttons' badges the rack.
    gameScreenObject->AddComponentWith<DrinkHelpView>([&](DrinkHelpView& _v) {
        _v.rack = rack;
        for (size_t i = 0; i < 3; ++i) _v.badges[i] = badges[i];
        for (const MainSceneData::DrinkSpec& d : MainSceneData::Drinks()) _v.badgeSprites.push_back(MainSceneData::DrinkBadge(d));
        _v.paint = [gm = engine::Ref<GameManager>(gameManager)](bool _help) {
            if (GameManager* g = gm.Get()) MainSceneData::PaintDrinkCatalogue(g->layers, _help);
        };
    });

    // ---------------------------------------------------------------- the sounds (see the first step)
    const SoundBank::Bank bank = sounds->Take();
    if (auto* manager = audio.Get()) SoundBank::Apply(bank, *manager);
}

}  // namespace scenes
