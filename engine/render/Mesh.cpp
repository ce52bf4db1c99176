/*
 * Replaces mesh geometry only after checking that vertices and indices fit together. Each setter
 * runs Valid on the pair as it would be after the change, then moves the data in and calls
 * Changed. RecalculateNormals relies on that check when it indexes vertices without testing the
 * range.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Log.h"

namespace engine {

bool Mesh::Valid(const std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices) const {
    // An empty index list passes, so a mesh may hold vertices without triangles.
    if (indices.size() % 3 != 0) {
        Log::Warning("mesh '{}': {} indices is not a whole number of triangles; mesh left unchanged", name,
                     indices.size());
        return false;
    }
    for (std::uint32_t i : indices) {
        if (i >= vertices.size()) {
            Log::Warning("mesh '{}': index {} past the last of {} vertices; mesh left unchanged", name, i,
                         vertices.size());
            return false;
        }
    }
    return true;
}

bool Mesh::SetData(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices) {
    if (!Valid(vertices, indices)) return false;
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    Changed();
    return true;
}

bool Mesh::SetVertices(std::vector<Vertex> vertices) {
    // Fewer vertices are refused while a kept index points past the new end; SetData can shrink
    // both at once.
    if (!Valid(vertices, indices_)) return false;
    vertices_ = std::move(vertices);
    Changed();
    return true;
}

bool Mesh::SetIndices(std::vector<std::uint32_t> indices) {
    if (!Valid(vertices_, indices)) return false;
    indices_ = std::move(indices);
    Changed();
    return true;
}

void Mesh::Clear() {
    vertices_.clear();
    indices_.clear();
    Changed();
}

void Mesh::RecalculateNormals() {
    std::vector<Vec3> sums(vertices_.size(), Vec3(0));
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
        const Vec3& a = vertices_[indices_[t]].position;
        const Vec3& b = vertices_[indices_[t + 1]].position;
        const Vec3& c = vertices_[indices_[t + 2]].position;
        Vec3 n = glm::cross(b - a, c - a);  // length = twice the area: area weighting for free
        for (size_t k = 0; k < 3; ++k) sums[indices_[t + k]] += n;
    }
    for (size_t i = 0; i < vertices_.size(); ++i) {
        float len = glm::length(sums[i]);
        // The sum is near zero for unused vertices, degenerate triangles or opposite faces that
        // cancel; dividing by it would give no usable normal.
        if (len > 1e-12f) vertices_[i].normal = sums[i] / len;
    }
    // Positions have not moved, so the bounds stand and only the version rises.
    ++version_;
}

void Mesh::Changed() {
    // Starts again from the empty box because Encapsulate can only grow it.
    bounds_ = Bounds{};
    for (const Vertex& v : vertices_) bounds_.Encapsulate(v.position);
    ++version_;
}

}  // namespace engine
