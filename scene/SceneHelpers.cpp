#include "scene/SceneHelpers.h"

#include "engine/core/Engine.h"

namespace scenes {

void IndicatorLamps::LateUpdate() {
    engine::MeshRenderer* body = source.Get();
    if (!body) return;
    for (int i = 0; i < static_cast<int>(lamps.size()); ++i) {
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
    c->transform().SetPosition({end.x, end.y + length * 0.5f, end.z});
    c->transform().SetLocalScale({width, length, width});
}

}  // namespace scenes
