#include "scene/MainImprovements.h"

#include "scene/MainSceneData.h"
#include "scene/SceneHelpers.h"

#include "progression/improvements/SpawnerImprovementObjects.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// ---------------------------------------------------------------- layout and content
// The room: the counter's top is y = 0 (x from -4 to 4, z from -1.6 to 2), the floor in front of it
// y = -1.2, the wall's face z = 2.1. The machine and the shelves take the middle (|x| < 1.7); the
// menu's side buttons sit over the wall at y = 1.6..2.4 near both edges and its cards over the
// counter, so pieces meant to show in the menu's view stand tall or hang on the wall at the sides.
constexpr float kFloorY = -1.2f;
// Serves as the root z of the wall shelf and the clock. It must agree with MainLayout: the wall's
// centre at z = 2.2 less half its thickness of 0.2 gives 2.1.
constexpr float kWallZ = 2.1f;
// The gap of 0.01 keeps the stickers out of the wall's own plane, where the two surfaces would
// flicker through each other.
constexpr float kStickerZ = 2.09f;  // just in front of the wall

// Café colours. The bursts take the strong ones: on the cream wall the light ones hardly show.
constexpr unsigned kCaramel = 0xE8A65A;
constexpr unsigned kRose = 0xF4A3B4;
constexpr unsigned kGold = 0xF2C14E;
constexpr unsigned kTeal = 0x2A9D8F;
constexpr unsigned kDeepCaramel = 0xE08A1E;
constexpr unsigned kBerry = 0xD64541;
constexpr float kBurstSeconds = 1.2f;
constexpr float kWallPlantScale = 0.65f;  // the plant on its wall ledge
constexpr float kLampStandZ = 1.5f;       // the floor lamp, in front of the wall (its glow is on it)

// Materials of the pieces.
constexpr unsigned kTerracotta = 0xC0643C;
constexpr unsigned kSoil = 0x4A3020;
constexpr unsigned kLeaf = 0x5E9C4A;
constexpr unsigned kLeafLight = 0x7DB85E;
constexpr unsigned kWalnut = 0x7A4E33;
constexpr unsigned kDarkMetal = 0x3A2A20;
constexpr unsigned kBrass = 0xC9A25A;
constexpr unsigned kShade = 0xF6E2B3;
constexpr unsigned kBulb = 0xFFE9A8;
constexpr unsigned kMarble = 0xF3EDE4;
constexpr unsigned kCushionRed = 0xC8553D;
constexpr unsigned kCushionMint = 0x6FB59B;
constexpr unsigned kClockFace = 0xFFF8EC;
constexpr unsigned kCopper = 0xB87333;

// Sticker colours.
constexpr unsigned kInk = 0x5A3A28;  // the printed outline
constexpr unsigned kPaper = 0xFFFDF8;  // the sticker's white border

// One piece: its object's name, where its root stands, its burst (colour, size, offset from the
// root) and how it is built under its root. Its price is the scene data's (MainSceneData).
struct PieceDesign {
    const char* name;
    // In world space, whereas the build functions place their parts relative to it.
    Vec3 position;
    unsigned burstColor;
    // Becomes the uniform scale of the effect's object in Burst.
    float burstScale;
    Vec3 burstOffset;
    void (*build)(engine::Engine&, GameObject*);
};

// ---------------------------------------------------------------- building blocks


// A part of a piece: a mesh with one material at a local position and rotation (degrees).
GameObject* Part(engine::Engine& _e, GameObject* _parent, const std::string& _name, std::shared_ptr<engine::Mesh> _mesh,
                 std::shared_ptr<engine::Material> _material, const Vec3& _position, const Vec3& _euler = {}) {
    GameObject* go = _e.CreateObject(_name, _parent);
    // Local to the piece's root, so a piece can be moved by its table row alone.
    go->transform().SetLocalPosition(_position);
    go->transform().SetLocalEulerAngles(_euler);
    go->AddComponent<engine::MeshFilter>()->SetMesh(std::move(_mesh));
    // Parts given the same pointer share one material, so a later change to it shows on all of
    // them.
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({std::move(_material)});
    return go;
}

std::shared_ptr<engine::Mesh> Box(float _x, float _y, float _z) { return engine::MeshBuilder::Box({_x, _y, _z}); }
// A turned shape: the profile (radius, height) swept about Y.
std::shared_ptr<engine::Mesh> Turned(std::vector<Vec2> _profile, int _segments = 28) {
    return engine::MeshBuilder::Lathe({std::move(_profile), _segments});
}
// A ball of radius `_r` standing on its lowest point.
std::shared_ptr<engine::Mesh> Ball(float _r, int _segments = 16) {
    std::vector<Vec2> p;
    for (int i = 0; i <= 8; ++i) {
        const float a = glm::radians(-90.0f + 22.5f * static_cast<float>(i));
        // At the poles cos is a hair below 0 in float: the radius is held at the axis.
        p.push_back({std::max(std::cos(a) * _r, 0.0f), _r + std::sin(a) * _r});
    }
    return Turned(p, _segments);
}

// A leaf: a tapered blade `_length` long and `_width` wide growing along +Y from its stem end and
// bending towards +Z by `_bend` degrees over its length, folded a little along its midrib; both sides
// drawn. uv: u across (0..1), v along (0 at the stem).
std::shared_ptr<engine::Mesh> Leaf(float _length, float _width, float _bend) {
    constexpr int kSteps = 10;
    engine::MeshBuilder b;
    const float bend = glm::radians(_bend);
    for (int side = 0; side < 2; ++side) {
        const float facing = side == 0 ? 1.0f : -1.0f;  // the upper side faces -Z at the stem, the other +Z
        const std::uint32_t first = static_cast<std::uint32_t>(b.vertexCount());
        for (int i = 0; i <= kSteps; ++i) {
            const float t = static_cast<float>(i) / kSteps;
            const float a = bend * t;
            // The midrib's point and its frame: along it, and the blade's normal.
            const float r = bend > 1e-4f ? _length / bend : 0.0f;
            const Vec3 mid = bend > 1e-4f ? Vec3(0, std::sin(a) * r, (1 - std::cos(a)) * r) : Vec3(0, t * _length, 0);
            const Vec3 normal(0, -std::sin(a), std::cos(a));  // the blade's +Z side
            const float half = 0.5f * _width * std::pow(std::sin(glm::pi<float>() * std::min(t * 1.08f, 1.0f)), 0.75f);
            const float fold = half * 0.25f;  // the edges sit a little forward of the midrib
            const Vec3 n = -normal * facing;
            for (int k = 0; k < 3; ++k) {
                const float x = (static_cast<float>(k) - 1.0f) * half;
                const Vec3 pos = mid + Vec3(x, 0, 0) + normal * (k == 1 ? 0.0f : -fold);
                const Vec3 tilt = glm::normalize(n + Vec3(k == 0 ? -0.3f : k == 2 ? 0.3f : 0.0f, 0, 0) * facing);
                b.AddVertex(pos, tilt, {static_cast<float>(k) * 0.5f, t});
            }
        }
        for (int i = 0; i < kSteps; ++i)
            for (int k = 0; k < 2; ++k) {
                const std::uint32_t a0 = first + static_cast<std::uint32_t>(i * 3 + k), a1 = a0 + 1, b0 = a0 + 3, b1 = a0 + 4;
                if (side == 0) b.AddQuad(a0, b0, b1, a1);
                else b.AddQuad(a0, a1, b1, b0);
            }
    }
    return b.Build("leaf");
}

// A leaf's colours: green darkening to its edges, a light midrib and side veins.
std::shared_ptr<engine::Texture> LeafTexture(unsigned _green) {
    auto tex = std::make_shared<engine::Texture>(32, 64);
    const Color base = Color::FromHex(_green), rib = Color::FromHex(0xCFE3A0);
    for (int y = 0; y < tex->height(); ++y)
        for (int x = 0; x < tex->width(); ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / 32.0f, v = (static_cast<float>(y) + 0.5f) / 64.0f;
            const float across = std::abs(u - 0.5f) * 2;  // 0 at the midrib, 1 at the edge
            Color c = engine::Lerp(base, Color(base.r * 0.72f, base.g * 0.78f, base.b * 0.7f), across * across);
            const float vein = std::abs(std::fmod(v * 7.0f - across * 1.2f + 10.0f, 1.0f) - 0.5f);
            if (vein < 0.07f && across > 0.08f && across < 0.85f) c = engine::Lerp(c, rib, 0.35f);
            if (across < 0.07f) c = engine::Lerp(c, rib, 0.75f);
            tex->SetPixel(x, y, c);
        }
    tex->name = "leaf";
    tex->Apply();
    return tex;
}

std::shared_ptr<engine::Material> TexturedMaterial(const std::string& _name, std::shared_ptr<engine::Texture> _texture) {
    auto m = std::make_shared<engine::Material>(engine::Shader::Find("Standard"), _name);
    m->SetMainTexture(std::move(_texture));
    return m;
}
std::shared_ptr<engine::Mesh> Cyl(float _radius, float _height, int _segments = 20) {
    return engine::MeshBuilder::Cylinder(_segments, _radius, _height);
}

// A warm glow for a wall: a radial fade, transparent, unlit.
std::shared_ptr<engine::Material> GlowMaterial() {
    constexpr int kSize = 64;
    auto tex = std::make_shared<engine::Texture>(kSize, kSize, Color(1, 0.89f, 0.65f, 0));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
            const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            const float a = 0.6f * (1 - r) * (1 - r);
            tex->SetPixel(x, y, Color(1.0f, 0.95f, 0.78f, a));
        }
    tex->name = "lamp glow";
    tex->Apply();
    auto m = std::make_shared<engine::Material>(engine::Shader::Find("Unlit"), "lamp glow");
    m->SetMainTexture(tex);
    m->SetTransparent(true);
    return m;
}

// ---------------------------------------------------------------- furniture

// A potted plant on a small ledge of its own on the wall: up where the menu's cards leave the room
// in sight, so the first piece a player buys appears in front of them.
void BuildPlant(engine::Engine& _e, GameObject* _root) {
    Part(_e, _root, "ledge", Box(0.9f, 0.07f, 0.5f), NewMaterial("plant ledge", kWalnut), {0, -0.035f, 0.1f});
    GameObject* plant = _e.CreateObject("plant", _root);
    plant->transform().SetLocalScale(Vec3(kWallPlantScale));
    _root = plant;
    Part(_e, _root, "pot", Cyl(0.28f, 0.5f), NewMaterial("plant pot", kTerracotta), {0, 0.25f, 0});
    Part(_e, _root, "pot_rim", Cyl(0.32f, 0.09f), NewMaterial("plant pot rim", 0xA85432), {0, 0.5f, 0});
    Part(_e, _root, "soil", engine::MeshBuilder::Disc(20, 0.27f), NewMaterial("plant soil", kSoil), {0, 0.55f, 0});
    // Curved leaves on stems, out of the soil in a loose ring, two greens, the inner ones taller.
    auto leaf = TexturedMaterial("plant leaf", LeafTexture(kLeaf));
    auto leafLight = TexturedMaterial("plant leaf light", LeafTexture(kLeafLight));
    auto stem = NewMaterial("plant stem", 0x4F7A36);
    for (int i = 0; i < 7; ++i) {
        const float yaw = 51.4f * static_cast<float>(i) + 10.0f;
        const bool inner = i % 2 == 0;
        const float stemLength = inner ? 0.42f : 0.26f, tilt = inner ? 14.0f : 30.0f;
        GameObject* shoot = _e.CreateObject("shoot", _root);
        shoot->transform().SetLocalPosition({0, 0.53f, 0});
        shoot->transform().SetLocalEulerAngles({tilt, yaw, 0});
        Part(_e, shoot, "stem", Cyl(0.025f, stemLength, 8), stem, {0, stemLength * 0.5f, 0});
        Part(_e, shoot, "leaf", Leaf(inner ? 0.75f : 0.6f, inner ? 0.34f : 0.3f, inner ? 70.0f : 85.0f), inner ? leaf : leafLight,
             {0, stemLength - 0.02f, 0});
    }
}

void BuildWallShelf(engine::Engine& _e, GameObject* _root) {
    auto wood = NewMaterial("wall shelf wood", kWalnut);
    // The root lies on the wall's face, so a board 0.42 deep is centred at z = -0.21 to touch the
    // wall with its back edge; the brackets, 0.3 deep, sit at -0.15 likewise.
    Part(_e, _root, "board", Box(1.7f, 0.07f, 0.42f), wood, {0, 0, -0.21f});
    for (float x : {-0.6f, 0.6f}) Part(_e, _root, "bracket", Box(0.06f, 0.3f, 0.3f), wood, {x, -0.18f, -0.15f});
    struct Jar {
        float x, height;
        unsigned content;
    };
    const Jar jars[] = {{-0.5f, 0.42f, 0x6B3E26}, {0.0f, 0.34f, 0xF5F0E6}, {0.5f, 0.46f, 0xA8C66C}};
    auto lid = NewMaterial("jar lid", kCopper);
    int i = 0;
    for (const Jar& j : jars) {
        const std::string n = "jar_" + std::to_string(i++);
        // 0.035 is half the board's thickness, its top surface. The first jar, 0.42 high, is
        // centred at 0.245 and ends at 0.455, where its lid begins.
        Part(_e, _root, n, Cyl(0.15f, j.height), NewMaterial(n + " content", j.content), {j.x, 0.035f + j.height * 0.5f, -0.21f});
        Part(_e, _root, n + "_lid", Cyl(0.16f, 0.06f), lid, {j.x, 0.035f + j.height + 0.03f, -0.21f});
    }
}

void BuildFloorLamp(engine::Engine& _e, GameObject* _root) {
    auto metal = NewMaterial("lamp metal", kDarkMetal);
    auto brass = NewMaterial("lamp brass", kBrass);
    Part(_e, _root, "base", Turned({{0, 0}, {0.3f, 0}, {0.3f, 0.03f}, {0.22f, 0.08f}, {0.05f, 0.1f}, {0, 0.1f}}), metal, {});
    Part(_e, _root, "pole", Cyl(0.035f, 2.7f, 10), brass, {0, 1.43f, 0});
    Part(_e, _root, "collar", Turned({{0, 2.7f}, {0.07f, 2.72f}, {0.07f, 2.8f}, {0, 2.82f}}, 12), brass, {});
    // A cone of a shade, open at both ends: cream outside, lit warm inside, a caramel trim at its hem.
    const std::vector<Vec2> outside{{0.46f, 2.74f}, {0.4f, 2.95f}, {0.3f, 3.28f}};
    Part(_e, _root, "shade", Turned(outside, 32), NewMaterial("lamp shade", kShade), {});
    Part(_e, _root, "shade_inside", Turned({{0.29f, 3.27f}, {0.39f, 2.95f}, {0.45f, 2.75f}}, 32),
         NewMaterial("lamp shade lit", 0xFFE2A6, "Unlit"), {});
    Part(_e, _root, "shade_hem", Turned({{0.455f, 2.72f}, {0.475f, 2.72f}, {0.475f, 2.78f}, {0.455f, 2.78f}}, 32),
         NewMaterial("lamp band", kCaramel), {});
    Part(_e, _root, "bulb", Ball(0.1f, 14), NewMaterial("lamp bulb", kBulb, "Unlit"), {0, 2.74f, 0});
    // Its light on the wall behind it: a warm glow, brightest by the shade.
    GameObject* glow = Part(_e, _root, "glow", engine::MeshBuilder::Plane(2.4f, 2.0f), GlowMaterial(), {0, 2.9f, kWallZ - kLampStandZ - 0.015f},
                            {-90, 0, 0});
    glow->GetComponent<engine::MeshRenderer>()->castShadows = false;
}

// A bistro chair about its own origin, its back towards +X: a round seat with a cushion, four legs
// splayed a little, a bent backrest on two posts.
void BuildChair(engine::Engine& _e, GameObject* _chair, const std::shared_ptr<engine::Material>& _wood,
                const std::shared_ptr<engine::Material>& _cushion) {
    Part(_e, _chair, "seat", Turned({{0, 0.52f}, {0.27f, 0.52f}, {0.28f, 0.55f}, {0.27f, 0.58f}, {0, 0.58f}}), _wood, {});
    Part(_e, _chair, "cushion", Turned({{0, 0.58f}, {0.24f, 0.58f}, {0.245f, 0.61f}, {0.2f, 0.64f}, {0, 0.65f}}), _cushion, {});
    for (int i = 0; i < 4; ++i) {
        const float a = glm::radians(45.0f + 90.0f * static_cast<float>(i));
        Part(_e, _chair, "leg", Cyl(0.025f, 0.54f, 8), _wood, {std::cos(a) * 0.19f, 0.26f, std::sin(a) * 0.19f},
             {-std::sin(a) * 6.0f, 0, std::cos(a) * 6.0f});
    }
    Part(_e, _chair, "ring", Turned({{0.15f, 0.2f}, {0.165f, 0.2f}, {0.165f, 0.22f}, {0.15f, 0.22f}}, 20), _wood, {});
    for (float z : {-0.17f, 0.17f}) Part(_e, _chair, "post", Cyl(0.022f, 0.5f, 8), _wood, {0.22f, 0.82f, z}, {0, 0, -8});
    engine::MeshBuilder rest;
    rest.AddTorusArc({0.19f, 0.03f, glm::radians(20.0f), glm::radians(160.0f), 12, 8});
    Part(_e, _chair, "backrest", rest.Build("backrest"), _wood, {0.255f, 1.0f, 0}, {0, 90, 0});
}

void BuildTableWithChairs(engine::Engine& _e, GameObject* _root) {
    auto metal = NewMaterial("table metal", kDarkMetal);
    Part(_e, _root, "top", Turned({{0, 0.91f}, {0.55f, 0.91f}, {0.57f, 0.94f}, {0.55f, 0.98f}, {0, 0.98f}}, 32),
         NewMaterial("table top", kMarble), {});
    Part(_e, _root, "leg", Cyl(0.05f, 0.9f, 10), metal, {0, 0.47f, 0});
    Part(_e, _root, "foot", Turned({{0, 0}, {0.3f, 0}, {0.3f, 0.03f}, {0.08f, 0.08f}, {0, 0.08f}}), metal, {});
    Part(_e, _root, "cup", Turned({{0, 0.98f}, {0.07f, 0.98f}, {0.085f, 1.1f}, {0.07f, 1.1f}, {0.06f, 1.0f}, {0, 1.0f}}, 16),
         NewMaterial("table cup", 0x2A9D8F), {0.18f, 0, -0.1f});
    auto wood = NewMaterial("chair wood", kWalnut);
    auto cushion = NewMaterial("chair cushion", kCushionRed);
    for (float side : {-1.0f, 1.0f}) {
        GameObject* chair = _e.CreateObject("chair", _root);
        chair->transform().SetLocalPosition({side * 0.9f, 0, 0});
        chair->transform().SetLocalEulerAngles({0, side > 0 ? 0.0f : 180.0f, 0});
        BuildChair(_e, chair, wood, cushion);
    }
}

void BuildWallClock(engine::Engine& _e, GameObject* _root) {
    // Turned about the wall's normal: a rounded walnut rim around a cream face.
    Part(_e, _root, "rim", Turned({{0.38f, 0}, {0.46f, 0}, {0.48f, 0.03f}, {0.46f, 0.07f}, {0.4f, 0.08f}, {0.38f, 0.06f}}, 36),
         NewMaterial("clock rim", kWalnut), {0, 0, 0}, {-90, 0, 0});
    Part(_e, _root, "face", Cyl(0.4f, 0.04f, 36), NewMaterial("clock face", kClockFace), {0, 0, -0.04f}, {90, 0, 0});
    auto ink = NewMaterial("clock ink", kDarkMetal);
    for (int i = 0; i < 12; ++i) {
        const float a = glm::radians(30.0f * static_cast<float>(i));
        const bool quarter = i % 3 == 0;
        Part(_e, _root, "mark", Box(quarter ? 0.04f : 0.022f, quarter ? 0.09f : 0.05f, 0.01f), ink,
             {std::sin(a) * 0.32f, std::cos(a) * 0.32f, -0.065f}, {0, 0, -30.0f * static_cast<float>(i)});
    }
    // Ten past ten: the hands turn about the face's middle (each box hangs from its pivot end).
    auto hand = [&](const char* _name, float _length, float _width, float _angle, float _z, const std::shared_ptr<engine::Material>& _m) {
        GameObject* pivot = _e.CreateObject(_name, _root);
        pivot->transform().SetLocalPosition({0, 0, _z});
        pivot->transform().SetLocalEulerAngles({0, 0, -_angle});
        Part(_e, pivot, "blade", Box(_width, _length, 0.012f), _m, {0, _length * 0.5f - 0.04f, 0});
    };
    hand("hand_hour", 0.23f, 0.045f, 305.0f, -0.075f, ink);
    hand("hand_minute", 0.33f, 0.03f, 60.0f, -0.088f, ink);
    hand("hand_second", 0.34f, 0.012f, 160.0f, -0.1f, NewMaterial("clock second hand", kBerry));
    Part(_e, _root, "pin", Cyl(0.03f, 0.03f, 10), NewMaterial("clock pin", kCopper), {0, 0, -0.11f}, {90, 0, 0});
}

void BuildBench(engine::Engine& _e, GameObject* _root) {
    auto wood = NewMaterial("bench wood", kWalnut);
    Part(_e, _root, "seat", Box(1.6f, 0.1f, 0.5f), wood, {0, 0.5f, 0});
    Part(_e, _root, "cushion", Box(1.5f, 0.08f, 0.44f), NewMaterial("bench cushion", kCushionMint), {0, 0.59f, -0.02f});
    // Stands at positive z, the wall's side, so the seat is open to the room.
    Part(_e, _root, "back", Box(1.6f, 0.45f, 0.08f), wood, {0, 0.85f, 0.23f});
    Part(_e, _root, "pillow", Box(0.4f, 0.3f, 0.1f), NewMaterial("bench pillow", kRose), {-0.45f, 0.8f, 0.15f}, {0, 0, 8});
    for (float x : {-0.7f, 0.7f})
        for (float z : {-0.2f, 0.2f}) Part(_e, _root, "bench_leg", Box(0.07f, 0.45f, 0.07f), wood, {x, 0.225f, z});
}

}  // namespace

void BuildCake(engine::Engine& _e, GameObject* _parent, float _baseY, float _scale) {
    GameObject* cake = _e.CreateObject("cake_layers", _parent);
    cake->transform().SetLocalPosition({0, _baseY, 0});
    cake->transform().SetLocalScale(Vec3(_scale));
    auto sponge = NewMaterial("cake sponge", 0xF0CE98);
    Part(_e, cake, "sponge_low", Turned({{0, 0}, {0.3f, 0}, {0.3f, 0.1f}, {0, 0.1f}}), sponge, {});
    Part(_e, cake, "jam", Turned({{0, 0.1f}, {0.302f, 0.1f}, {0.302f, 0.125f}, {0, 0.125f}}), NewMaterial("cake jam", kBerry), {});
    Part(_e, cake, "sponge_high", Turned({{0, 0.125f}, {0.3f, 0.125f}, {0.3f, 0.22f}, {0, 0.22f}}), sponge, {});
    // The icing: over the top and a little down the side.
    Part(_e, cake, "icing", Turned({{0.306f, 0.17f}, {0.312f, 0.23f}, {0.29f, 0.26f}, {0.2f, 0.265f}, {0, 0.265f}}),
         NewMaterial("cake icing", 0xE8A0A8), {});
    auto cream = NewMaterial("cake cream", kClockFace);
    for (int i = 0; i < 8; ++i) {
        const float a = glm::radians(45.0f * static_cast<float>(i));
        Part(_e, cake, "piping", Ball(0.045f, 10), cream, {std::cos(a) * 0.22f, 0.25f, std::sin(a) * 0.22f});
    }
    Part(_e, cake, "cherry", Ball(0.06f, 14), NewMaterial("cake cherry", 0xC0282D), {0, 0.255f, 0});
    Part(_e, cake, "cherry_stem", Cyl(0.008f, 0.09f, 6), NewMaterial("cake cherry stem", 0x4F7A36), {0.015f, 0.4f, 0}, {0, 0, -20});
}

namespace {

void BuildCakeStand(engine::Engine& _e, GameObject* _root) {
    auto glaze = NewMaterial("cake stand glaze", kMarble);
    Part(_e, _root, "stand", Turned({{0, 0}, {0.2f, 0}, {0.2f, 0.02f}, {0.07f, 0.06f}, {0.045f, 0.2f}, {0.07f, 0.3f}, {0.1f, 0.34f}, {0, 0.34f}}, 24),
         NewMaterial("cake stand stem", kBrass), {});
    Part(_e, _root, "plate", Turned({{0, 0.34f}, {0.4f, 0.35f}, {0.42f, 0.39f}, {0.39f, 0.39f}, {0, 0.37f}}, 32), glaze, {});
    BuildCake(_e, _root, 0.37f, 1.0f);
}

// ---------------------------------------------------------------- stickers

// A sticker's picture, painted shape by shape: each shape is a test of points in [-aspect, aspect] x
// [-1, 1] (y up), covered with 3 x 3 samples a pixel and laid over what is there.
class Canvas {
public:
    // Starts fully transparent. The white below counts only where texture filtering mixes in
    // unpainted pixels, which then lean to white rather than black.
    Canvas(int _w, int _h) : texture_(std::make_shared<engine::Texture>(_w, _h, Color(1, 1, 1, 0))) {}
    using Shape = std::function<bool(Vec2)>;

    // Tests the shape nine times for each pixel, 36864 calls for a 64 x 64 picture, so shapes
    // should stay cheap. Later calls cover earlier ones, which makes the order of painting matter.
    void Paint(const Shape& _inside, Color _color) {
        const int w = texture_->width(), h = texture_->height();
        const float aspect = static_cast<float>(w) / static_cast<float>(h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 3; ++sy)
                    for (int sx = 0; sx < 3; ++sx) {
                        // Samples sit at 1/6, 1/2 and 5/6 of the pixel. Row 0 maps to y near -1,
                        // the bottom of the picture, and x is stretched by the aspect so that
                        // circles stay round.
                        const Vec2 p{((static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 3.0f) / static_cast<float>(w) * 2 - 1) * aspect,
                                     (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 3.0f) / static_cast<float>(h) * 2 - 1};
                        if (_inside(p)) ++hits;
                    }
                if (!hits) continue;
                // Edge smoothing and the colour's own alpha combine into one opacity: 6 hits of 9
                // with an opaque colour give 0.67.
                const float cover = static_cast<float>(hits) / 9.0f * _color.a;
                const Color d = texture_->GetPixel(x, y);
                const float a = cover + d.a * (1 - cover);
                // Colours are stored without their alpha multiplied in, hence the division by the
                // resulting alpha. Over an empty pixel the new colour stays pure at any coverage;
                // over an opaque one 0.67 gives two thirds new and one third old. The test avoids
                // 0 / 0 when both are transparent.
                auto mix = [&](float _c, float _d) { return a > 0 ? (_c * cover + _d * d.a * (1 - cover)) / a : 0.0f; };
                texture_->SetPixel(x, y, Color(mix(_color.r, d.r), mix(_color.g, d.g), mix(_color.b, d.b), a));
            }
    }
    // The shape with a white border and a printed outline around it, then the shape itself.
    void Sticker(const std::function<bool(Vec2, float)>& _grown, Color _fill) {
        // Largest first, as each layer hides the middle of the one below. What stays visible is
        // ink up to 0.06 and paper from there to 0.16, about 2 and 3 pixels in a picture 64 high.
        // `_grown` must therefore widen as its second argument rises.
        Paint([&](Vec2 _p) { return _grown(_p, 0.16f); }, Color::FromHex(kPaper));
        Paint([&](Vec2 _p) { return _grown(_p, 0.06f); }, Color::FromHex(kInk));
        Paint([&](Vec2 _p) { return _grown(_p, 0.0f); }, _fill);
    }
    std::shared_ptr<engine::Texture> Done(const std::string& _name) {
        // Belongs after the last Paint. The caller gets the canvas's own texture, not a copy.
        texture_->name = _name;
        texture_->Apply();
        return texture_;
    }

private:
    std::shared_ptr<engine::Texture> texture_;
};

float Len(Vec2 _p) { return std::sqrt(_p.x * _p.x + _p.y * _p.y); }
// Distance from `_p` to the segment a-b.
float Segment(Vec2 _p, Vec2 _a, Vec2 _b) {
    const Vec2 ab = _b - _a, ap = _p - _a;
    // The clamp holds the nearest point between the ends, which gives strokes round caps. The
    // floor of 1e-6 avoids dividing by zero when both ends coincide; the result is then the
    // distance to that point.
    const float t = std::clamp((ap.x * ab.x + ap.y * ab.y) / std::max(ab.x * ab.x + ab.y * ab.y, 1e-6f), 0.0f, 1.0f);
    return Len(ap - ab * t);
}
// Signed distance to a rounded box of half size `_half` and corner radius `_r` about `_c`.
float RoundBox(Vec2 _p, Vec2 _c, Vec2 _half, float _r) {
    // Measures from the box shrunk by the radius. With half size (0.45, 0.38) and radius 0.18, a
    // point 0.5 to the right of the centre gives q = (0.23, -0.2) and a distance of 0.23 - 0.18 =
    // 0.05 outside; the centre itself gives -0.38.
    const Vec2 q{std::abs(_p.x - _c.x) - _half.x + _r, std::abs(_p.y - _c.y) - _half.y + _r};
    return Len({std::max(q.x, 0.0f), std::max(q.y, 0.0f)}) + std::min(std::max(q.x, q.y), 0.0f) - _r;
}
// Inside an ellipse about `_c` with radii `_r`, grown by `_g`.
bool Ellipse(Vec2 _p, Vec2 _c, Vec2 _r, float _g) {
    // Growing lengthens both radii, which comes close to an even border. Each radius plus `_g`
    // must stay above zero.
    const Vec2 d{(_p.x - _c.x) / (_r.x + _g), (_p.y - _c.y) / (_r.y + _g)};
    return d.x * d.x + d.y * d.y <= 1.0f;
}
// Turns counter-clockwise with y up. Shapes are tilted by turning the tested point the other way,
// so passing -25 shows a shape tilted by +25.
Vec2 Rotate(Vec2 _p, float _degrees) {
    const float a = glm::radians(_degrees), c = std::cos(a), s = std::sin(a);
    return {c * _p.x - s * _p.y, s * _p.x + c * _p.y};
}

std::shared_ptr<engine::Texture> HeartTexture(int _w, int _h) {
    Canvas c(_w, _h);
    auto heart = [](Vec2 _p, float _g) {
        const float k = 1.25f / (1.0f + _g * 1.4f);
        const float x = _p.x * k, y = _p.y * k + 0.25f;
        const float a = x * x + y * y - 1.0f;
        return a * a * a - x * x * y * y * y <= 0.0f;
    };
    c.Sticker(heart, Color::FromHex(0xE0606E));
    c.Paint([](Vec2 _p) { return Ellipse(_p, {-0.35f, 0.32f}, {0.12f, 0.07f}, 0); }, Color(1, 1, 1, 0.8f));
    return c.Done("sticker heart");
}

std::shared_ptr<engine::Texture> StarTexture(int _w, int _h) {
    Canvas c(_w, _h);
    auto star = [](Vec2 _p, float _g) {
        // Five points: the radius allowed at each angle runs straight between the tips and the notches.
        const Vec2 q = _p / (1.0f + _g * 1.2f);
        const float r = Len(q);
        const float sector = 2.0f * glm::pi<float>() / 5.0f;
        float a = std::atan2(q.x, q.y);  // 0 at the top tip
        a = std::fmod(std::fmod(a, sector) + sector, sector);
        const float t = std::abs(a - sector * 0.5f) / (sector * 0.5f);  // 1 at a tip, 0 at a notch
        const float outer = 0.82f, inner = 0.36f;
        return r <= inner + (outer - inner) * t * t * 0.6f + (outer - inner) * t * 0.4f;
    };
    c.Sticker(star, Color::FromHex(kGold));
    c.Paint([](Vec2 _p) { return Ellipse(_p, {-0.14f, 0.05f}, {0.05f, 0.08f}, 0) || Ellipse(_p, {0.14f, 0.05f}, {0.05f, 0.08f}, 0); },
            Color::FromHex(kInk));
    return c.Done("sticker star");
}

std::shared_ptr<engine::Texture> CoffeeCupTexture(int _w, int _h) {
    Canvas c(_w, _h);
    auto cup = [](Vec2 _p, float _g) {
        const bool body = RoundBox(_p, {-0.08f, -0.22f}, {0.45f, 0.38f}, 0.18f) <= _g;
        const float ring = std::abs(Len(_p - Vec2(0.42f, -0.16f)) - 0.2f);
        const bool handle = ring <= 0.07f + _g && _p.x > 0.3f;
        const bool saucer = Ellipse(_p, {-0.05f, -0.64f}, {0.75f, 0.12f}, _g);
        bool steam = false;
        for (float x0 : {-0.3f, -0.06f, 0.18f})
            if (_p.y > 0.32f && _p.y < 0.9f && std::abs(_p.x - x0 - 0.07f * std::sin(_p.y * 9.0f)) <= 0.05f + _g * 0.6f)
                steam = true;
        return body || handle || saucer || steam;
    };
    c.Sticker(cup, Color::FromHex(0xFFF8EC));
    c.Paint([](Vec2 _p) { return Ellipse(_p, {-0.08f, 0.12f}, {0.4f, 0.06f}, 0); }, Color::FromHex(0x6B3E26));
    c.Paint([](Vec2 _p) { return RoundBox(_p, {-0.08f, -0.28f}, {0.45f, 0.06f}, 0.02f) <= 0; }, Color::FromHex(kCaramel));
    return c.Done("sticker coffee cup");
}

std::shared_ptr<engine::Texture> CroissantTexture(int _w, int _h) {
    Canvas c(_w, _h);
    // Five rolls along an arc, the middle one largest, painted from the tips in.
    struct Roll {
        Vec2 centre, radius;
        float angle;
    };
    std::vector<Roll> rolls;
    const int order[] = {0, 4, 1, 3, 2};
    for (int i : order) {
        const float a = glm::radians(155.0f - 32.5f * static_cast<float>(i));
        const float size = 1.0f - 0.18f * std::abs(static_cast<float>(i) - 2.0f);
        rolls.push_back({Vec2(std::cos(a) * 0.78f, std::sin(a) * 0.78f - 0.6f), Vec2(0.34f, 0.42f) * size,
                         glm::degrees(a) - 90.0f});
    }
    for (const Roll& r : rolls) {
        auto roll = [r](Vec2 _p, float _g) { return Ellipse(Rotate(_p - r.centre, -r.angle), {0, 0}, r.radius, _g); };
        c.Paint([&](Vec2 _p) { return roll(_p, 0.16f); }, Color::FromHex(kPaper));
    }
    for (const Roll& r : rolls) {
        auto roll = [r](Vec2 _p, float _g) { return Ellipse(Rotate(_p - r.centre, -r.angle), {0, 0}, r.radius, _g); };
        c.Paint([&](Vec2 _p) { return roll(_p, 0.05f); }, Color::FromHex(kInk));
        c.Paint([&](Vec2 _p) { return roll(_p, 0.0f); }, Color::FromHex(0xE0A040));
        c.Paint([&](Vec2 _p) { return Ellipse(Rotate(_p - r.centre, -r.angle), {-0.08f, 0.12f}, r.radius * 0.35f, 0); },
                Color::FromHex(0xF5CB7A));
    }
    return c.Done("sticker croissant");
}

std::shared_ptr<engine::Texture> CoffeeBeanTexture(int _w, int _h) {
    Canvas c(_w, _h);
    auto bean = [](Vec2 _p, float _g) { return Ellipse(Rotate(_p, -25.0f), {0, 0}, {0.48f, 0.78f}, _g); };
    c.Sticker(bean, Color::FromHex(0x7A4A2E));
    c.Paint(
        [](Vec2 _p) {
            const Vec2 q = Rotate(_p, -25.0f);
            return std::abs(q.y) < 0.62f && std::abs(q.x - 0.12f * std::sin(q.y * 4.5f)) <= 0.05f;
        },
        Color::FromHex(0xD9A679));
    return c.Done("sticker coffee bean");
}

std::shared_ptr<engine::Texture> CafeLetteringTexture(int _w, int _h) {
    Canvas c(_w, _h);  // x from -2 to 2
    auto banner = [](Vec2 _p, float _g) { return RoundBox(_p, {0, 0}, {1.78f, 0.78f}, 0.35f) <= _g; };
    c.Sticker(banner, Color::FromHex(kCaramel));
    // "CAFÉ" in strokes.
    auto letters = [](Vec2 _p) {
        const float w = 0.085f;
        // C
        const Vec2 cc{-1.15f, -0.05f};
        const float ring = std::abs(Len(_p - cc) - 0.34f);
        const bool openRight = (_p.x - cc.x) > 0.18f && std::abs(_p.y - cc.y) < 0.22f;
        if (ring <= w && !openRight) return true;
        // A
        const float ax = -0.4f;
        if (Segment(_p, {ax - 0.26f, -0.42f}, {ax, 0.36f}) <= w || Segment(_p, {ax, 0.36f}, {ax + 0.26f, -0.42f}) <= w ||
            Segment(_p, {ax - 0.13f, -0.08f}, {ax + 0.13f, -0.08f}) <= w)
            return true;
        // F
        const float fx = 0.3f;
        if (Segment(_p, {fx - 0.14f, -0.42f}, {fx - 0.14f, 0.36f}) <= w || Segment(_p, {fx - 0.14f, 0.36f}, {fx + 0.22f, 0.36f}) <= w ||
            Segment(_p, {fx - 0.14f, 0.0f}, {fx + 0.14f, 0.0f}) <= w)
            return true;
        // É
        const float ex = 1.0f;
        return Segment(_p, {ex - 0.16f, -0.42f}, {ex - 0.16f, 0.3f}) <= w || Segment(_p, {ex - 0.16f, 0.3f}, {ex + 0.2f, 0.3f}) <= w ||
               Segment(_p, {ex - 0.16f, -0.06f}, {ex + 0.14f, -0.06f}) <= w ||
               Segment(_p, {ex - 0.16f, -0.42f}, {ex + 0.2f, -0.42f}) <= w || Segment(_p, {ex - 0.02f, 0.5f}, {ex + 0.12f, 0.64f}) <= w * 0.8f;
    };
    c.Paint(letters, Color::FromHex(0xFFF8EC));
    return c.Done("sticker cafe lettering");
}

struct StickerDesign {
    const char* name;
    Vec2 center;  // on the wall
    Vec2 size;
    unsigned burstColor;
    Vec2 burstFrom;  // from the centre: below it, so that the confetti flies up and out around it
    float burstScale;
    std::shared_ptr<engine::Texture> (*texture)(int, int);  // painted at the picture's size
    int pictureWidth, pictureHeight;  // pixels
};

// ---------------------------------------------------------------- the two lines

// The first three hang on the wall, clear of the menu's cards and buttons; the later ones stand lower
// (the floor pieces' bursts start above them, over the counter, where the menu's cards leave room).
// The stickers keep clear of the edges of the menu's view and of the room view (the room view looks
// from the right: its left edge is nearer).
const PieceDesign kFurniture[] = {
    {"furniture_plant", {-3.3f, 2.65f, kWallZ - 0.35f}, kTeal, 1.0f, {0, 0.7f, -0.2f}, BuildPlant},
    {"furniture_wall_shelf", {-2.9f, 4.1f, kWallZ}, kDeepCaramel, 1.0f, {0, 0.25f, -0.3f}, BuildWallShelf},
    {"furniture_clock", {2.9f, 5.35f, kWallZ}, kTerracotta, 1.0f, {0, 0, -0.2f}, BuildWallClock},
    {"furniture_floor_lamp", {3.4f, 0.0f, kLampStandZ}, kDeepCaramel, 1.0f, {0, 2.9f, 0}, BuildFloorLamp},
    {"furniture_table", {-2.5f, kFloorY, -2.9f}, kBerry, 1.1f, {0.6f, 2.8f, 1.0f}, BuildTableWithChairs},
    {"furniture_bench", {2.8f, kFloorY, -2.7f}, kTeal, 1.0f, {-0.6f, 2.8f, 1.0f}, BuildBench},
    {"furniture_cake_stand", {2.75f, 0.0f, 0.5f}, kBerry, 1.2f, {-0.4f, 1.5f, 0}, BuildCakeStand},
};

const StickerDesign kStikers[] = {
    {"sticker_heart", {-2.4f, 2.9f}, {0.8f, 0.8f}, kBerry, {0, -0.5f}, 1.0f, HeartTexture, 64, 64},
    {"sticker_star", {-3.2f, 5.0f}, {0.75f, 0.75f}, kDeepCaramel, {0, -0.5f}, 1.0f, StarTexture, 64, 64},
    {"sticker_coffee_cup", {2.45f, 4.2f}, {0.9f, 0.9f}, kTeal, {0, -0.5f}, 1.0f, CoffeeCupTexture, 64, 64},
    // (The gift button slides in over the right side, above the croissant: its burst starts to the left.)
    {"sticker_croissant", {2.3f, 2.9f}, {1.0f, 0.75f}, kDeepCaramel, {-0.6f, -0.4f}, 1.3f, CroissantTexture, 64, 48},
    {"sticker_coffee_bean", {2.8f, 6.4f}, {0.5f, 0.66f}, kTerracotta, {-0.3f, -0.6f}, 1.0f, CoffeeBeanTexture, 48, 64},
    {"sticker_cafe", {-2.65f, 5.95f}, {1.2f, 0.6f}, kBerry, {0, -0.5f}, 1.0f, CafeLetteringTexture, 128, 64},
};

// A bought piece pops into place with its burst: each time its burst starts (a purchase, never the
// load, which plays no effect) it grows from a little smaller, overshooting a touch.
class PopWithBurst : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> burst;

protected:
    void Awake() override {
        if (const engine::ParticleSystem* b = burst.Get()) seen_ = b->playCount();
        full_ = transform().localScale();
    }
    void Update() override {
        const engine::ParticleSystem* b = burst.Get();
        if (!b || b->playCount() == seen_) return;
        seen_ = b->playCount();
        engine::Tweens::Kill(&gameObject());
        transform().SetLocalScale(full_ * 0.7f);
        engine::Tweens::Scale(transform(), full_, 0.35f).SetEase(engine::Ease::OutBack);
    }

private:
    std::uint64_t seen_ = 0;
    Vec3 full_{1, 1, 1};
};

// A one-shot burst on a child "effect" of `_piece`, `_offset` from it; its size follows its scale.
// Every third piece of confetti is in an accent that stands apart from the main colour.
engine::ParticleSystem* Burst(engine::Engine& _e, GameObject* _piece, const Vec3& _offset, unsigned _color, float _scale) {
    GameObject* go = _e.CreateObject("effect", _piece);
    go->transform().SetLocalPosition(_offset);
    go->transform().SetLocalScale(Vec3(_scale));
    return go->AddComponentWith<engine::ParticleSystem>([&](engine::ParticleSystem& _p) {
        _p.startColor = Color::FromHex(_color);
        _p.accentColor = Color::FromHex(_color == kTeal ? kDeepCaramel : kTeal);
        _p.duration = kBurstSeconds;
        _p.loop = false;
    });
}

GameObject* LineRoot(engine::Engine& _e, GameObject* _room, const char* _name) { return _e.CreateObject(_name, _room); }

// The stickers' pictures: each painted when its sticker is first drawn (a sticker is only seen once
// bought); after DrawRoomArtAhead, painted at once and shared by every later build.
struct DrawnStickers {
    bool keep = false;
    std::map<const StickerDesign*, std::shared_ptr<engine::Texture>> drawn;
};
DrawnStickers& Drawn() {
    static DrawnStickers stickers;
    return stickers;
}

std::shared_ptr<engine::Texture> StickerTexture(const StickerDesign& _design) {
    const auto later = [&_design] {
        const StickerDesign* design = &_design;
        return engine::Texture::Deferred(design->pictureWidth, design->pictureHeight, design->name,
                                         [design] { return design->texture(design->pictureWidth, design->pictureHeight); });
    };
    DrawnStickers& d = Drawn();
    if (!d.keep) return later();
    std::shared_ptr<engine::Texture>& kept = d.drawn[&_design];
    if (!kept) {
        kept = later();
        kept->MakeNow();
    }
    return kept;
}

// The price of step `_i` from the scene data's list (a list shorter than the line, which a tuning
// file cannot give, leaves the rest free).
int StepCost(const std::vector<int>& _costs, std::size_t _i) { return _i < _costs.size() ? _costs[_i] : 0; }

}  // namespace

void DrawRoomArtAhead() {
    Drawn().keep = true;
    for (const StickerDesign& s : kStikers) (void)StickerTexture(s);
}

ImprovementContent MainImprovementContent() {
    const MainSceneData::EconomyTuning& prices = MainSceneData::MainEconomyTuning();
    ImprovementContent c;
    for (std::size_t i = 0; i < std::size(kFurniture); ++i) c.furniture.push_back({kFurniture[i].name, StepCost(prices.furnitureCosts, i)});
    for (std::size_t i = 0; i < std::size(kStikers); ++i) c.stikers.push_back({kStikers[i].name, StepCost(prices.stikersCosts, i)});
    return c;
}

ImprovementLines BuildImprovements(engine::Engine& _e, GameObject* _room, const std::string& _furnitureKey,
                                   const std::string& _stikersKey) {
    if (_furnitureKey == _stikersKey) engine::Log::Warning("BuildImprovements: both lines save under one key \"Improve{}\"", _furnitureKey);
    ImprovementLines lines;

    GameObject* furnitureRoot = LineRoot(_e, _room, "improvements_furniture");
    lines.furniture = furnitureRoot->AddComponentWith<SpawnerImprovementObjects>([&](SpawnerImprovementObjects& _s) {
        _s.key = _furnitureKey;
        const std::vector<int>& costs = MainSceneData::MainEconomyTuning().furnitureCosts;
        for (std::size_t i = 0; i < std::size(kFurniture); ++i) {
            const PieceDesign& design = kFurniture[i];
            GameObject* piece = _e.CreateObject(design.name, furnitureRoot);
            piece->transform().SetPosition(design.position);
            design.build(_e, piece);
            engine::ParticleSystem* effect = Burst(_e, piece, design.burstOffset, design.burstColor, design.burstScale);
            piece->AddComponentWith<PopWithBurst>([&](PopWithBurst& _p) { _p.burst = effect; });
            piece->SetActive(false);
            _s.objects.push_back({piece, effect, StepCost(costs, i)});
        }
    });

    GameObject* stikersRoot = LineRoot(_e, _room, "improvements_stikers");
    lines.stikers = stikersRoot->AddComponentWith<SpawnerImprovementObjects>([&](SpawnerImprovementObjects& _s) {
        _s.key = _stikersKey;
        const std::vector<int>& costs = MainSceneData::MainEconomyTuning().stikersCosts;
        for (std::size_t i = 0; i < std::size(kStikers); ++i) {
            const StickerDesign& design = kStikers[i];
            GameObject* piece = _e.CreateObject(design.name, stikersRoot);
            piece->transform().SetPosition({design.center.x, design.center.y, kStickerZ});
            // The plane faces up; turned to face the room, its texture's bottom row at the bottom.
            GameObject* quad = Part(_e, piece, "picture", engine::MeshBuilder::Plane(design.size.x, design.size.y), nullptr, {}, {-90, 0, 0});
            auto material = std::make_shared<engine::Material>(engine::Shader::Find("Standard"), design.name);
            material->SetMainTexture(StickerTexture(design));
            material->SetTransparent(true);
            auto* renderer = quad->GetComponent<engine::MeshRenderer>();
            renderer->SetSharedMaterials({material});
            renderer->castShadows = false;
            engine::ParticleSystem* effect =
                Burst(_e, piece, {design.burstFrom.x, design.burstFrom.y, -0.2f}, design.burstColor, design.burstScale);
            piece->AddComponentWith<PopWithBurst>([&](PopWithBurst& _p) { _p.burst = effect; });
            piece->SetActive(false);
            _s.objects.push_back({piece, effect, StepCost(costs, i)});
        }
    });
    return lines;
}

}  // namespace scenes
