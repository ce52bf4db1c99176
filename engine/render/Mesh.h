// Triangle meshes: the geometry asset that mesh filters hold and the frontend draws.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Vertex {
    Vec3 position{0, 0, 0};
    Vec3 normal{0, 1, 0};
    Vec2 uv{0, 0};
};

// Mesh: vertices and triangle indices (three per triangle). An asset, held by std::shared_ptr and
// shared by every mesh filter that shows it; not a scene object.
//
// Winding: the outward side of a triangle (a, b, c) is the side cross(b - a, c - a) points to. The
// engine's cameras look along their +Z and their view matrix mirrors z, so outward faces appear
// clockwise on the screen: the frontend culls with clockwise front faces.
//
// Every change bumps version() so that the frontend uploads the mesh again, and recomputes bounds().
// Data that does not fit together (an index past the last vertex, an index count that is not a
// multiple of three) is refused with a log line and leaves the mesh as it was.
class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string meshName) : name(std::move(meshName)) {}

    std::string name;

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    int triangleCount() const { return static_cast<int>(indices_.size() / 3); }

    // Replaces vertices and triangles together. Returns false (and changes nothing) on bad data.
    bool SetData(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices);
    // Replaces the vertices, keeping the triangles; refused when a triangle would point past the end.
    bool SetVertices(std::vector<Vertex> vertices);
    // Replaces the triangles, keeping the vertices.
    bool SetIndices(std::vector<std::uint32_t> indices);
    void Clear();

    // Smooth normals: each vertex gets the normalised sum of the area-weighted normals of its
    // triangles (vertices shared by no triangle keep theirs).
    void RecalculateNormals();

    const Bounds& bounds() const { return bounds_; }
    std::uint64_t version() const { return version_; }

private:
    bool Valid(const std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices) const;
    void Changed();

    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    Bounds bounds_;
    std::uint64_t version_ = 1;
};

}  // namespace engine
