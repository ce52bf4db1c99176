// Picks a mesh's material by what the graphics device can do.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <memory>
#include <string_view>

// Whether a graphics API version text names OpenGL 2 or OpenGL ES 2 ("OpenGL ES 2.0 ...",
// "OpenGL 2.1 ..."), the devices that get the material without vertex effects. A plain,
// case-sensitive test of the text's start.
bool IsOpenGl2Device(std::string_view _graphicsVersion);

// ChangeMaterial: on an object with a MeshRenderer. Before its first frame the renderer's material
// becomes withoutVertexMat on an OpenGL 2 device (engine::Device::graphicsDeviceVersion), else
// defaultMat. A material that is not set leaves the renderer as it is.
class ChangeMaterial : public engine::Component {
public:
    std::shared_ptr<engine::Material> defaultMat;
    std::shared_ptr<engine::Material> withoutVertexMat;

protected:
    void Start() override;
};
