#include "scene/MainShop.h"

#include "scene/CupLooks.h"
#include "scene/MainLayout.h"
#include "scene/MainSceneData.h"
#include "scene/SceneHelpers.h"
#include "scene/UiElements.h"

#include "effects/DecorativeTweens.h"
#include "gameplay/CameraController.h"
#include "progression/shop/ShopManager.h"
#include "screens/BackKeys.h"
#include "screens/BannerRoom.h"
#include "screens/LeftHand.h"
#include "screens/CapShopScreen.h"

#include "framework/notch/NotchClient.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
namespace L = MainLayout;
namespace C = MainLayout::colors;
namespace T = MainLayout::type;
using ui::AddButton;
using ui::AddText;
using ui::Anchored;
using ui::Fill;
using ui::Rect;
using ui::Stretched;

// ---------------------------------------------------------------- the shop's scene data

constexpr const char* kShopManager = "shop_manager";
constexpr const char* kShelf = "cup_shelf";
constexpr const char* kButtonBuy = "button_buy_cup";
constexpr const char* kButtonSelectAll = "button_select_all_cups";
constexpr const char* kButtonBack = "button_back_cup_shop";
constexpr const char* kCheckSelectAll = "check_select_all";
constexpr const char* kCostLabel = "cost";
// Cup buttons are "button_cup_0"..

constexpr int kRouletteSteps = 5;
constexpr float kRouletteTime = 3.0f;

// The shelf: two boards on the wall above the bottles, four designs on each (upper board first).
constexpr int kPerBoard = 4;
constexpr std::array<float, 2> kBoardTopY{7.45f, 6.0f};  // the boards' centres
constexpr float kShelfZ = 1.62f;
constexpr float kDesignSpacing = 0.95f;
constexpr float kDesignScale = 0.8f;  // the shelf shows the designs a little smaller than the cup
constexpr Vec3 kBoardSize{4.1f, 0.08f, 0.9f};
// The selection marker, in a design's own units: behind it (in front of the wall), and wider and
// taller than the design by the margin.
constexpr float kMarkerDepth = 0.3f;
constexpr float kMarkerMargin = 0.4f;

// The looks are in the designs' texture: the materials only carry it.
constexpr unsigned kNormalColor = 0xFFFFFF;
constexpr unsigned kLockedColor = 0xFFFFFF;
constexpr unsigned kMarkerColor = C::kUiAccent;
constexpr unsigned kCheckColor = 0x7BC96F;

// The shop screen (canvas units, from the bottom centre unless said).
constexpr Vec2 kBuyOffset{0, 48};  // above the advert banner
constexpr Vec2 kBuySize{540, 180};
constexpr Vec2 kGleamSize{36, 110};
constexpr float kGleamTurn = -18.0f;
// How far a button's corners are rounded, as a share of its height (the interface kit's buttons).
constexpr float kButtonRounding = 0.22f;
constexpr Vec2 kSelectAllOffset{0, 278};
constexpr Vec2 kSelectAllSize{540, 120};
constexpr Vec2 kTickSize{70, 70};
constexpr Vec2 kCoinSize{64, 64};
// Added to a design's button above and below; across, neighbouring buttons meet at the middle
// between their designs and never overlap.
constexpr Vec2 kCupButtonMargin{0, 30};

// ---------------------------------------------------------------- the designs

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kWall = 0.03f;

// A cup's outline: the outside from the base up to the rim, the wall's thickness, what it adds.
struct Handle {
    // Off by default, so a design written with empty braces for its handle gets none.
    bool on = false;
    float y = 0.5f, major = 0.22f, minor = 0.045f, arc = 1.4f;  // arc: half the bend, radians
    float x = 0.4f;                                              // where it meets the wall
};
struct Band {  // a raised ring around the outside (a sleeve, a grip, a thread)
    float y0, y1, radius;
};
struct Straw {  // a tube standing in the cup
    float radius = 0.0f, x = 0.0f, z = 0.0f, y0 = 0.0f, y1 = 0.0f;
};
struct Design {
    const char* name;
    std::vector<Vec2> outside;  // (radius, y), base to rim; the inside keeps the liquid's room
    float wall = kWall;
    Handle handle;
    std::vector<Band> bands;
    Straw straw;
    float saucer = 0.0f;  // the radius of the saucer it stands on (0: none)
};

// Every design holds the liquid's column (radius L::kCupRadius, height L::kCupHeight) with room.
const std::vector<Design>& Designs() {
    static const std::vector<Design> designs{
        {"mug", {{0.40f, 0.0f}, {0.41f, 0.5f}, {0.41f, 1.0f}}, kWall, {true, 0.52f, 0.22f, 0.05f, 1.35f, 0.41f}, {}, {}},
        {"tall_glass", {{0.36f, 0.0f}, {0.38f, 0.7f}, {0.42f, 1.36f}}, 0.025f, {}, {}, {}},
        {"paper_cup", {{0.37f, 0.0f}, {0.42f, 0.6f}, {0.47f, 1.12f}, {0.49f, 1.14f}, {0.49f, 1.17f}}, 0.02f, {},
         {{0.34f, 0.78f, 0.47f}}, {}},
        {"tulip", {{0.37f, 0.0f}, {0.47f, 0.2f}, {0.52f, 0.45f}, {0.43f, 0.85f}, {0.42f, 1.0f}, {0.48f, 1.18f}},
         0.025f, {}, {}, {}},
        {"cappuccino", {{0.37f, 0.0f}, {0.47f, 0.18f}, {0.56f, 0.55f}, {0.60f, 0.96f}}, kWall,
         {true, 0.6f, 0.14f, 0.04f, 1.3f, 0.55f}, {}, {}, 0.64f},
        {"espresso", {{0.47f, 0.0f}, {0.47f, 0.07f}, {0.40f, 0.14f}, {0.40f, 0.9f}, {0.43f, 0.97f}}, 0.05f,
         {true, 0.55f, 0.11f, 0.035f, 1.5f, 0.40f}, {}, {}},
        {"jar", {{0.38f, 0.0f}, {0.40f, 0.05f}, {0.40f, 0.88f}, {0.36f, 1.0f}, {0.36f, 1.14f}}, kWall, {},
         {{0.99f, 1.03f, 0.38f}, {1.07f, 1.11f, 0.38f}}, {0.03f, 0.12f, 0.1f, 0.3f, 1.42f}},
        {"thermos", {{0.40f, 0.0f}, {0.40f, 1.38f}, {0.43f, 1.40f}, {0.43f, 1.48f}}, 0.035f, {},
         {{0.40f, 0.48f, 0.43f}, {0.58f, 0.66f, 0.43f}, {0.76f, 0.84f, 0.43f}}, {}},
    };
    return designs;
}

// The inside of a walled vessel: from the outside's top over the rim, down the inside to the floor.
std::vector<Vec2> InsideOutline(const Design& _d) {
    std::vector<Vec2> p{_d.outside.back()};
    for (auto it = _d.outside.rbegin(); it != _d.outside.rend(); ++it) {
        const float y = it->y < _d.wall ? _d.wall : it->y;
        p.push_back({std::max(it->x - _d.wall, 0.0f), y});
        if (it->y < _d.wall) break;
    }
    p.push_back({0.0f, _d.wall});
    return p;
}

// Appends `_part` to `_to` with its uv replaced by `_uv(vertex)` (a place in the designs' texture).
template <typename Uv>
void AppendMapped(engine::MeshBuilder& _to, const engine::MeshBuilder& _part, Uv&& _uv) {
    const std::shared_ptr<engine::Mesh> mesh = _part.Build();
    if (!mesh) return;
    const std::uint32_t first = static_cast<std::uint32_t>(_to.vertexCount());
    for (const engine::Vertex& v : mesh->vertices()) _to.AddVertex(v.position, v.normal, _uv(v));
    const auto& idx = mesh->indices();
    for (size_t i = 0; i + 2 < idx.size(); i += 3) _to.AddTriangle(first + idx[i], first + idx[i + 1], first + idx[i + 2]);
}

// A lathe from `_from` to `_to` (radians) whose outside wears the design's painted surface: around
// by the turn, up by the height.
void AddOutside(engine::MeshBuilder& _b, int _index, const std::vector<Vec2>& _profile, float _from, float _to, float _height) {
    engine::MeshBuilder part;
    part.AddLathe({_profile, 48, _from, _to});
    AppendMapped(_b, part, [&](const engine::Vertex& _v) {
        const float turn = (_from + _v.uv.x * (_to - _from)) / (2.0f * kPi);
        return CupLookUv(_index, CupSurface::Outside, {turn, _v.position.y / _height});
    });
}

void AddHalf(engine::MeshBuilder& _b, int _index, const Design& _d, float _from, float _to) {
    const float height = _d.outside.back().y;
    std::vector<Vec2> outside{{0.0f, 0.0f}};
    outside.insert(outside.end(), _d.outside.begin(), _d.outside.end());
    AddOutside(_b, _index, outside, _from, _to, height);
    for (const Band& band : _d.bands)
        AddOutside(_b, _index, {{band.radius - 0.03f, band.y0}, {band.radius, band.y0}, {band.radius, band.y1}, {band.radius - 0.03f, band.y1}},
                   _from, _to, height);
    engine::MeshBuilder inside;
    inside.AddLathe({InsideOutline(_d), 48, _from, _to});
    if (CupLookIsClear(_index)) {
        // Glass is the same seen from within: the outside's look at the same turn and height (clear
        // where the glass is, a lid or a rim where the outside has one).
        AppendMapped(_b, inside, [&](const engine::Vertex& _v) {
            const float turn = (_from + _v.uv.x * (_to - _from)) / (2.0f * kPi);
            return CupLookUv(_index, CupSurface::Outside, {turn, _v.position.y / height});
        });
    } else {
        const Vec2 insideUv = CupLookUv(_index, CupSurface::Inside);
        AppendMapped(_b, inside, [&](const engine::Vertex&) { return insideUv; });
    }
}

// ---------------------------------------------------------------- small builders


engine::MeshRenderer* AddMesh(GameObject* _go, std::shared_ptr<engine::Mesh> _mesh, std::shared_ptr<engine::Material> _material) {
    _go->AddComponent<engine::MeshFilter>()->SetMesh(std::move(_mesh));
    auto* r = _go->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterials({std::move(_material)});
    return r;
}



void Label(engine::Engine& _e, GameObject* _parent, const std::string& _rus, const std::string& _eng, int _size,
           unsigned _colorHex = C::kUiText) {
    GameObject* go = Stretched(_e, "label", _parent);
    AddText(go, _eng, _size, engine::TextAnchor::MiddleCenter, _colorHex);
    ui::Localize(go, _rus, _eng);
}


using ui::CoinSprite;

// How far a design reaches from its axis, on its handle's side (+X) or the other: its widest ring,
// its saucer, its handle's outer edge.
float Reach(const Design& _d, bool _handleSide) {
    float reach = _d.saucer;
    for (const Vec2& q : _d.outside) reach = std::max(reach, q.x);
    if (_handleSide && _d.handle.on)
        reach = std::max(reach, _d.handle.x - _d.handle.major * std::cos(_d.handle.arc) + _d.handle.major + _d.handle.minor);
    return reach;
}

// Where design `_index` stands (its base) and how tall it shows. A board whose end design reaches
// past its slot has its row centred on what its ends reach, so that the wide one (the cappuccino on
// its saucer) keeps clear of the picture's edge.
Vec3 DesignPlace(int _index) {
    const int board = _index / kPerBoard, slot = _index % kPerBoard;
    const auto& designs = Designs();
    const size_t first = static_cast<size_t>(board) * kPerBoard;
    const size_t last = std::min(first + kPerBoard, designs.size()) - 1;
    const float left = Reach(designs[first], false) * kDesignScale, right = Reach(designs[last], true) * kDesignScale;
    const float shift = std::max(left, right) > kDesignSpacing * 0.5f ? (left - right) * 0.5f : 0.0f;
    const float x = (static_cast<float>(slot) - (kPerBoard - 1) * 0.5f) * kDesignSpacing + shift;
    return {x, kBoardTopY[static_cast<size_t>(board % 2)] + kBoardSize.y * 0.5f, kShelfZ};
}

// The shelf's scale is included, so this matches what is seen there: the mug is 1.0 high and shows
// as 0.8.
float DesignHeight(int _index) {
    const auto& outside = Designs()[static_cast<size_t>(_index)].outside;
    return outside.back().y * kDesignScale;
}

}  // namespace

int CupDesignCount() { return static_cast<int>(Designs().size()); }

engine::Vec3 CupShelfTop() {
    float top = 0.0f;
    for (int i = 0; i < CupDesignCount(); ++i)
        top = std::max(top, DesignPlace(i).y + (Designs()[static_cast<size_t>(i)].outside.back().y + kMarkerMargin * 0.5f) * kDesignScale);
    return {0.0f, top, kShelfZ};
}

CupDesignMeshes BuildCupDesign(int _index) {
    if (_index < 0 || _index >= CupDesignCount()) {
        engine::Log::Warning("BuildCupDesign: there is no design {}; design 0 is built", _index);
        _index = 0;
    }
    const Design& d = Designs()[static_cast<size_t>(_index)];
    CupDesignMeshes meshes;
    engine::MeshBuilder back, front;
    AddHalf(back, _index, d, 0.0f, kPi);
    AddHalf(front, _index, d, kPi, 2.0f * kPi);
    if (d.handle.on) {
        engine::MeshBuilder handle;
        handle.AddTorusArc({d.handle.major, d.handle.minor, -d.handle.arc, d.handle.arc, 14, 10},
                           {d.handle.x - d.handle.major * std::cos(d.handle.arc), d.handle.y, 0.0f});
        const Vec2 uv = CupLookUv(_index, CupSurface::Handle);
        AppendMapped(back, handle, [&](const engine::Vertex&) { return uv; });
    }
    if (d.straw.radius > 0) {
        // Standing in the far half, so that it shows through a see-through front.
        engine::MeshBuilder straw;
        straw.AddLathe({{{d.straw.radius, d.straw.y0}, {d.straw.radius, d.straw.y1}, {0.0f, d.straw.y1}}, 12},
                       {d.straw.x, 0.0f, d.straw.z});
        const Vec2 uv = CupLookUv(_index, CupSurface::Extra);
        AppendMapped(back, straw, [&](const engine::Vertex&) { return uv; });
    }
    if (d.saucer > 0) {
        // A whole plate in the far half, so that it stays under the cup while the front is faded:
        // out along its foot, up over its raised rim and in again down to the well the cup stands in.
        const float r = d.saucer;
        engine::MeshBuilder saucer;
        saucer.AddLathe({{{0.0f, 0.0f}, {0.62f * r, 0.0f}, {0.9f * r, 0.025f}, {0.99f * r, 0.05f}, {r, 0.065f},
                          {0.95f * r, 0.068f}, {0.78f * r, 0.042f}, {0.6f * r, 0.022f}, {0.0f, 0.02f}},
                         64});
        AppendMapped(back, saucer, [&](const engine::Vertex& _v) {
            return CupLookUv(_index, CupSurface::Saucer, {std::hypot(_v.position.x, _v.position.z) / r, 0.5f});
        });
    }
    meshes.back = back.Build(std::string(d.name) + " back");
    meshes.front = front.Build(std::string(d.name) + " front");
    return meshes;
}

std::shared_ptr<engine::Texture> CupDesignLooks(bool _locked) {
    // Both painted together when a cup or a shelf first draws either, once per process; each then
    // takes its own pixels from the pair, which keeps none.
    static CupLookTextures painted;
    static bool paintedOnce = false;
    const auto take = [](bool _lockedOne) {
        if (!paintedOnce) {
            paintedOnce = true;
            std::vector<CupLookShape> shapes;
            for (const Design& d : Designs()) {
                float radius = 0.0f;
                for (const Vec2& q : d.outside) radius += q.x / static_cast<float>(d.outside.size());
                shapes.push_back({d.outside.back().y, radius});
            }
            painted = PaintCupLooks(shapes);
        }
        return std::exchange(_lockedOne ? painted.locked : painted.open, nullptr);
    };
    static const std::shared_ptr<engine::Texture> open = engine::Texture::Deferred(0, 0, "cup looks", [take] { return take(false); });
    static const std::shared_ptr<engine::Texture> locked =
        engine::Texture::Deferred(0, 0, "cup looks locked", [take] { return take(true); });
    return _locked ? locked : open;
}

ShopManager* BuildShop(engine::Engine& _e, GameObject* _room, engine::MeshFilter* _back, engine::MeshFilter* _front) {
    GameObject* shelf = _e.CreateObject(kShelf, _room);
    auto boardMaterial = NewMaterial("cup shelf", C::kShelf, "Standard");
    for (size_t b = 0; b < kBoardTopY.size(); ++b) {
        GameObject* board = _e.CreateObject("board_" + std::to_string(b), shelf);
        board->transform().SetPosition({0.0f, kBoardTopY[b], kShelfZ});
        // No sun shadow (a wall-sized slab at this sun's angle): a soft shade under the board instead.
        AddMesh(board, engine::MeshBuilder::Box(kBoardSize), boardMaterial)->castShadows = false;
        WallShade(_e, shelf, {0.0f, kBoardTopY[b] - kBoardSize.y * 0.5f, L::kWallCenter.z - L::kWallSize.z * 0.5f}, kBoardSize.x,
                  0.45f);
    }
    auto normal = NewMaterial("cup design", kNormalColor, "Cafe/ShopHighlight");
    normal->SetMainTexture(CupDesignLooks(false));
    auto locked = NewMaterial("cup design locked", kLockedColor, "Cafe/ShopHighlight");
    locked->SetMainTexture(CupDesignLooks(true));
    auto marker = NewMaterial("cup design selected", kMarkerColor, "Unlit");
    const auto markerMesh = engine::MeshBuilder::Disc(40, 0.5f);

    return _e.CreateObject(kShopManager)->AddComponentWith<ShopManager>([&](ShopManager& _s) {
        _s.lockedView = locked;
        _s.normalView = normal;
        _s.countStepInAnimation = kRouletteSteps;
        _s.animationTime = kRouletteTime;
        _s.costLevels = MainSceneData::MainEconomyTuning().cupCostLevels;
        _s.backSideCup = _back;
        _s.frontSideCup = _front;
        // The far half of the player's cup: painted like the design, or glass where the design is
        // clear (so that the room shows through the glass above the drink).
        if (auto* backRenderer = _back ? _back->gameObject().GetComponent<engine::MeshRenderer>() : nullptr) {
            auto glass = NewMaterial("cup back glass", C::kCup, "Cafe/CupSide");
            glass->SetFloat("_Alpha", L::kGlassAlpha);
            glass->SetMainTexture(CupDesignLooks(false));
            for (int i = 0; i < CupDesignCount(); ++i)
                _s.backSideViews.push_back(CupLookIsClear(i) ? glass : backRenderer->sharedMaterial());
        }
        for (int i = 0; i < CupDesignCount(); ++i) {
            const CupDesignMeshes meshes = BuildCupDesign(i);
            GameObject* design = _e.CreateObject("cup_design_" + std::to_string(i), shelf);
            design->transform().SetPosition(DesignPlace(i));
            design->transform().SetLocalScale(Vec3(kDesignScale));
            ShopManager::Item item;
            item.meshBack = AddMesh(_e.CreateObject("back", design), meshes.back, normal);
            item.meshFront = AddMesh(_e.CreateObject("front", design), meshes.front, normal);
            // The marker is a glowing oval standing behind the design and facing the room, so that it
            // shows around the design from below the upper board as well as from above the lower one.
            const auto& outside = Designs()[static_cast<size_t>(i)].outside;
            const float height = outside.back().y;
            float widest = 0.0f;
            for (const Vec2& q : outside) widest = std::max(widest, q.x);
            GameObject* selected = _e.CreateObject(ShopManager::kSelectedMarker, design);
            selected->transform().SetLocalPosition({0.0f, height * 0.5f, kMarkerDepth});
            selected->transform().SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});
            selected->transform().SetLocalScale({widest * 2.0f + kMarkerMargin, 1.0f, height + kMarkerMargin});
            AddMesh(selected, markerMesh, marker)->castShadows = false;
            selected->SetActive(false);
            _s.items.push_back(item);
        }
    });
}

// Looks among active objects, so a manager on a deactivated object is not found.
ShopManager* FindShop(engine::Engine& _e) { return _e.FindFirstActive<ShopManager>(); }

GameObject* BuildCapShopScreen(engine::Engine& _e, GameObject* _uiRoot, CameraController* _camera, GameObject* _menuScreen,
                               GameObject* _notEnoughMoneyWindow, GameObject* _blackout) {
    if (!_uiRoot) {
        engine::Log::Warning("BuildCapShopScreen: no interface root; the shop screen is not built");
        return nullptr;
    }
    ShopManager* shop = FindShop(_e);
    if (!shop) engine::Log::Warning("BuildCapShopScreen: no shop manager in the scene; the shop's buttons do nothing");
    else shop->notEnoughMoneyWindow = _notEnoughMoneyWindow;

    GameObject* screen = Stretched(_e, L::menu::kCupShopScreen, _uiRoot);
    screen->SetActive(false);  // its components wake when it is first shown
    screen->AddComponent<engine::CanvasGroup>();
    if (_blackout && screen->parent() == _blackout->parent()) screen->SetSiblingIndex(_blackout->GetSiblingIndex());

    // A clear button over each design on the shelf, as the shop's camera sees it.
    std::vector<engine::Ref<engine::Button>> cups;
    for (int i = 0; i < CupDesignCount(); ++i) {
        const Vec3 base = DesignPlace(i);
        const float h = DesignHeight(i);
        const Vec3 lo = L::ProjectAtReference(L::kCupShopView, base + Vec3(-kDesignSpacing * 0.5f, 0.0f, 0.0f));
        const Vec3 hi = L::ProjectAtReference(L::kCupShopView, base + Vec3(kDesignSpacing * 0.5f, h, 0.0f));
        const Vec2 size = Vec2(hi - lo) + kCupButtonMargin;
        const Vec2 centre = Vec2(lo + hi) * 0.5f;
        GameObject* go = engine::CreateUIObject(_e, "button_cup_" + std::to_string(i), screen);
        Rect(go)->SetSizeDelta(size);
        Rect(go)->SetAnchoredPosition(centre - L::kReferenceResolution * 0.5f);
        cups.push_back(AddButton(go, Fill(go, Color(1, 1, 1, 0))));
    }

    // The bottom buttons keep clear of the home bar and a cut-out.
    GameObject* safeArea = Stretched(_e, "safe_area", screen);
    safeArea->AddComponent<Brelk::Notch::NotchClient>();
    safeArea->AddComponent<BannerRoom>();
    GameObject* selectAll = Anchored(_e, kButtonSelectAll, safeArea, {0.5f, 0.0f}, kSelectAllOffset, kSelectAllSize);
    engine::Button* buttonSelectAll = AddButton(selectAll, Fill(selectAll, Color::FromHex(C::kUiPanel)));
    GameObject* tickBox = Anchored(_e, "tick_box", selectAll, {0.0f, 0.5f}, {50, 0}, kTickSize, {0.0f, 0.5f});
    Fill(tickBox, Color::FromHex(C::kUiBar), false)->shape = engine::ImageShape::Rounded;
    GameObject* tick = Anchored(_e, kCheckSelectAll, tickBox, {0.5f, 0.5f}, {0, 0}, kTickSize - Vec2(20));
    Fill(tick, Color::FromHex(kCheckColor), false)->sprite = icons::Make(icons::Icon::Tick, 64);
    GameObject* selectAllText = Anchored(_e, "text", selectAll, {0.5f, 0.5f}, {45, 0}, {kSelectAllSize.x - 150, 100});
    Label(_e, selectAllText, "Все чашки", "All cups", T::kHeading);

    GameObject* buy = Anchored(_e, kButtonBuy, safeArea, {0.5f, 0.0f}, kBuyOffset, kBuySize);
    engine::Button* buttonBuy = AddButton(buy, Fill(buy, Color::FromHex(C::kUiAccent)));
    // A slanted gleam sweeps across the buy button now and then, on the flat of its face: short enough
    // to pass between its rounded corners, and turned back before its tips reach them.
    GameObject* gleam = Anchored(_e, "flare", buy, {0.5f, 0.5f}, {0, 0}, kGleamSize);
    Fill(gleam, Color(1, 1, 1, 0.35f), false);
    gleam->transform().SetLocalEulerAngles({0, 0, kGleamTurn});
    const float turn = std::abs(kGleamTurn) * std::numbers::pi_v<float> / 180.0f;
    const float gleamReach = 0.5f * (kGleamSize.x * std::cos(turn) + kGleamSize.y * std::sin(turn)) +
                             kBuySize.y * kButtonRounding;
    buy->AddComponentWith<FlareMove>([&](FlareMove& _f) {
        _f.flare = Rect(gleam);
        _f.minX = -kBuySize.x * 0.5f + gleamReach;
        _f.maxX = kBuySize.x * 0.5f - gleamReach;
        _f.moveTime = 0.8f;
        _f.interval = 2.2f;
    });
    // Espresso on the caramel button, as on the other caramel buttons (cream would be lost on it).
    Label(_e, Anchored(_e, "title", buy, {0.5f, 1.0f}, {0, -12}, {kBuySize.x - 40, 70}), "Новая чашка", "New cup", T::kHeading, C::kUiPanel);
    GameObject* coin = Anchored(_e, "coin", buy, {0.5f, 0.0f}, {-50, 24}, kCoinSize, {1.0f, 0.0f});
    coin->AddComponentWith<engine::Image>([](engine::Image& _i) {
        _i.sprite = CoinSprite();
        _i.raycastTarget = false;
    });
    // Figures only: the same in both languages, written by the screen.
    engine::Text* cost = AddText(Anchored(_e, kCostLabel, buy, {0.5f, 0.0f}, {-30, 20}, {240, 72}, {0.0f, 0.0f}), "0", T::kFigure,
                                 engine::TextAnchor::MiddleLeft, C::kUiPanel);
    cost->font = ui::kFiguresFont;

    // Above the advert banner, as the other screens' bottom buttons.
    GameObject* back = Anchored(_e, kButtonBack, safeArea, {0.0f, 0.0f},
                                {L::kCornerMargin, L::kCornerMargin}, L::kBackButtonSize);
    back->AddComponent<LeftHandMirror>();
    engine::Button* buttonBack = AddButton(back, Fill(back, Color::FromHex(C::kUiPanel)));
    Label(_e, back, "Назад", "Back", T::kHeading);
    ui::AddIcon(_e, back, icons::Icon::Back);
    screen->AddComponentWith<BackButton>([&](BackButton& _b) { _b.button = buttonBack; });

    screen->AddComponentWith<CapShopScreen>([&](CapShopScreen& _s) {
        _s.buttonBack = buttonBack;
        _s.buttonBuy = buttonBuy;
        _s.costView = cost;
        _s.buttonSelectAll = buttonSelectAll;
        _s.checkSelectAll = tick;
        _s.buttonsCups = cups;
        _s.shopManager = shop;
        _s.cameraController = _camera;
        _s.menuScreen = _menuScreen;
    });
    return screen;
}

}  // namespace scenes
