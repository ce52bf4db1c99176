/*
 * Makes one-colour materials and, in LateUpdate, keeps two things in step with the scene: the
 * lamps with the machine body's material slots, and the column with the stream's moving end.
 */
#include "scene/SceneHelpers.h"

#include "engine/core/Engine.h"
#include "engine/render/Shader.h"

namespace scenes {

std::shared_ptr<engine::Material> NewMaterial(const std::string& _name, unsigned _hex, std::string_view _shader,
                                              float _alpha) {
    auto m = std::make_shared<engine::Material>(engine::Shader::Find(_shader), _name);
    m->SetColor(engine::Color::FromHex(_hex, _alpha));
    if (_alpha < 1.0f) m->SetTransparent(true);
    return m;
}

void IndicatorLamps::LateUpdate() {
    engine::MeshRenderer* body = source.Get();
    if (!body) return;
    for (int i = 0; i < static_cast<int>(lamps.size()); ++i) {
        // By default lamps 0, 1 and 2 read slots 3, 2 and 1; a lamp whose slot does not exist
        // keeps its last material.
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
    const float length = topY - end.y;
    const bool visible = length > 0.001f;
    if (c->activeSelf() != visible) c->SetActive(visible);
    if (!visible) return;
    // The mesh is centred, so it goes to the midpoint: end.y 1 and topY 3 give length 2, centre 2.
    // The scale is local, so a scaled parent would spoil the fit.
    c->transform().SetPosition({end.x, end.y + length * 0.5f, end.z});
    c->transform().SetLocalScale({width, length, width});
}

}  // namespace scenes
