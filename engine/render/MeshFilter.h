// The mesh a scene object shows.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace engine {

// MeshFilter: holds the (shared) mesh drawn by the MeshRenderer on the same object. The mesh is an
// asset owned jointly by everyone who holds it; swapping it is a pointer assignment. Copies made by
// Instantiate share the mesh.
class MeshFilter : public Component {
public:
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    // The same mesh under the well-known engines' other name.
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

    std::string TypeName() const override { return "MeshFilter"; }

private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
