/*
 * Once, in Start, tests the device's graphics version text and hands the matching one of two
 * shared materials to the object's mesh renderer.
 */
#include "effects/ChangeMaterial.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/render/MeshRenderer.h"

bool IsOpenGl2Device(std::string_view _graphicsVersion) {
    return _graphicsVersion.starts_with("OpenGL 2") || _graphicsVersion.starts_with("OpenGL ES 2");
}

void ChangeMaterial::Start() {
    auto* renderer = gameObject().GetComponent<engine::MeshRenderer>();
    if (!renderer) {
        engine::Log::Warning("ChangeMaterial on '{}': no mesh renderer", gameObject().Name());
        return;
    }
    // An "OpenGL ES 3.2" text matches neither prefix, so it gets defaultMat.
    const std::shared_ptr<engine::Material>& chosen =
        IsOpenGl2Device(engine::Device::graphicsDeviceVersion()) ? withoutVertexMat : defaultMat;
    if (chosen) renderer->SetSharedMaterial(chosen);
}
