/*
 * Helpers for building and running the scene: materials, the soft shade on a wall, and small
 * components that make one object follow another. The components work without events: each time
 * they run they read the current state and set the result from it, and do nothing when the object
 * they need is gone.
 */
#include "scene/SceneHelpers.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Shader.h"
#include "engine/render/TextureBuilders.h"

namespace scenes {

std::shared_ptr<engine::Material> NewMaterial(const std::string& _name, unsigned _hex, std::string_view _shader,
                                              float _alpha) {
    auto m = std::make_shared<engine::Material>(engine::Shader::Find(_shader), _name);
    m->SetColor(engine::Color::FromHex(_hex, _alpha));
    if (_alpha < 1.0f) m->SetTransparent(true);
    return m;
}

engine::GameObject* WallShade(engine::Engine& _e, engine::GameObject* _parent, const engine::Vec3& _top, float _width,
                              float _height) {
    // Held weakly: shades share one material while any of them lives, and it is built anew after
    // the last is gone.
    static std::weak_ptr<engine::Material> shared;
    auto material = shared.lock();
    if (!material) {
        // Espresso brown fading out downwards, faster near the board (the gradient's lower half is clear).
        constexpr engine::Color kShade{0.23f, 0.14f, 0.09f, 0.0f};
        auto texture = engine::TextureBuilders::VerticalGradient(2, 32, kShade, {kShade.r, kShade.g, kShade.b, 0.3f});
        for (int y = 0; y < texture->height(); ++y) {
            // Runs from 0 in row 0 to 1 in the last row. Squaring it gives an alpha of 0.075
            // half-way, where a straight fade would give 0.15.
            const float t = static_cast<float>(y) / static_cast<float>(texture->height() - 1);
            for (int x = 0; x < texture->width(); ++x) texture->SetPixel(x, y, {kShade.r, kShade.g, kShade.b, 0.3f * t * t});
        }
        texture->name = "wall shade";
        texture->Apply();
        material = std::make_shared<engine::Material>(engine::Shader::Find("Unlit"), "wall shade");
        material->SetMainTexture(texture);
        material->SetTransparent(true);
        shared = material;
    }
    engine::GameObject* go = _e.CreateObject("wall_shade", _parent);
    // _top is the middle of the upper edge, so the centre lies half the height lower. The small
    // step in z keeps the shade from flickering against the wall.
    go->transform().SetPosition({_top.x, _top.y - _height * 0.5f, _top.z - 0.004f});
    go->transform().SetEulerAngles({-90.0f, 0.0f, 0.0f});  // the plane faces up: turned to face the room
    go->AddComponent<engine::MeshFilter>()->SetMesh(engine::MeshBuilder::Plane(_width, _height));
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterials({material});
    r->castShadows = false;
    r->receiveShadows = false;
    return go;
}

void IndicatorLamps::LateUpdate() {
    engine::MeshRenderer* body = source.Get();
    if (!body) return;
    for (int i = 0; i < static_cast<int>(lamps.size()); ++i) {
        // Slots count down: with firstLightSlot 5, lamp 0 copies slot 5 and lamp 1 slot 4. A lamp
        // without a valid slot keeps its material.
        const int slot = firstLightSlot - i;
        engine::MeshRenderer* lamp = lamps[static_cast<size_t>(i)].Get();
        if (!lamp || slot < 0 || slot >= body->materialCount()) continue;
        const std::shared_ptr<engine::Material>& wanted = body->sharedMaterialAt(slot);
        if (lamp->sharedMaterial() != wanted) lamp->SetSharedMaterial(wanted);
    }
}

void StreamColumn::LateUpdate() {
    engine::GameObject* c = column.Get();
    if (!c) return;
    const engine::Vec3 end = transform().position();
    // Zero or negative when the end is at or above topY; the column is then hidden.
    const float length = topY - end.y;
    const bool visible = length > 0.001f;
    if (c->activeSelf() != visible) c->SetActive(visible);
    if (!visible) return;
    // Centred between both ends: topY 1 and an end at 0.6 give length 0.4 and centre 0.8. This
    // fits a mesh one unit high.
    c->transform().SetPosition({end.x, end.y + length * 0.5f, end.z});
    c->transform().SetLocalScale({width, length, width});
}

void StepAsideUnder::Apply() {
    engine::CanvasGroup* g = group.Get();
    if (!g) return;
    // One open window is enough; windows that no longer exist don't count.
    bool covered = false;
    for (const engine::Ref<engine::GameObject>& w : windows)
        if (const engine::GameObject* o = w.Get(); o && o->activeInHierarchy()) covered = true;
    g->alpha = covered ? 0.0f : 1.0f;
}

}  // namespace scenes
