#include "engine/render/MeshBuilder.h"

#include "engine/core/Log.h"

#include <cmath>
#include <numbers>

namespace engine {
namespace {
int CheckedSegments(int segments, const char* shape) {
    if (segments >= 3) return segments;
    Log::Warning("{}: {} segments is too few; using 3", shape, segments);
    return 3;
}
float CheckedLength(float value, float fallback, const char* what) {
    if (std::isfinite(value) && value > 0) return value;
    Log::Warning("mesh builder: {} {} is not a positive length; using {}", what, value, fallback);
    return fallback;
}
}  // namespace

std::uint32_t MeshBuilder::AddVertex(const Vec3& position, const Vec3& normal, const Vec2& uv) {
    vertices_.push_back({position, normal, uv});
    return static_cast<std::uint32_t>(vertices_.size() - 1);
}

void MeshBuilder::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices_.insert(indices_.end(), {a, b, c});
}

void MeshBuilder::AddQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) const {
    auto mesh = std::make_shared<Mesh>(std::move(name));
    if (!mesh->SetData(vertices_, indices_)) return nullptr;
    return mesh;
}

std::shared_ptr<Mesh> MeshBuilder::Box(const Vec3& size) {
    const Vec3 h = glm::abs(size) * 0.5f;
    // Each face: its normal and two in-plane axes (u, v) with cross(u, v) = normal.
    struct Face {
        Vec3 n, u, v;
    };
    static constexpr Face faces[] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    MeshBuilder b;
    for (const Face& f : faces) {
        auto corner = [&](float su, float sv) {
            return b.AddVertex((f.n + f.u * su + f.v * sv) * h, f.n, {(su + 1) * 0.5f, (sv + 1) * 0.5f});
        };
        std::uint32_t a = corner(-1, -1), c1 = corner(1, -1), c2 = corner(1, 1), d = corner(-1, 1);
        b.AddQuad(a, c1, c2, d);
    }
    return b.Build("Box");
}

void MeshBuilder::AddCap(int segments, float radius, float y, bool up) {
    const Vec3 n(0, up ? 1.0f : -1.0f, 0);
    std::uint32_t centre = AddVertex({0, y, 0}, n, {0.5f, 0.5f});
    std::uint32_t first = 0;
    for (int i = 0; i < segments; ++i) {
        float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        float x = std::cos(a), z = std::sin(a);
        std::uint32_t idx = AddVertex({x * radius, y, z * radius}, n, {x * 0.5f + 0.5f, z * 0.5f + 0.5f});
        if (i == 0) first = idx;
    }
    for (int i = 0; i < segments; ++i) {
        std::uint32_t p = first + static_cast<std::uint32_t>(i);
        std::uint32_t q = first + static_cast<std::uint32_t>((i + 1) % segments);
        // Going from +X towards +Z turns about -Y: (p, q) about the centre faces -Y.
        if (up)
            AddTriangle(centre, q, p);
        else
            AddTriangle(centre, p, q);
    }
}

std::shared_ptr<Mesh> MeshBuilder::Cylinder(const CylinderShape& shape) {
    const int segments = CheckedSegments(shape.segments, "cylinder");
    const float radius = CheckedLength(shape.radius, 0.5f, "cylinder radius");
    const float height = CheckedLength(shape.height, 1.0f, "cylinder height");
    const float y0 = -height * 0.5f, y1 = height * 0.5f;
    MeshBuilder b;
    for (int i = 0; i <= segments; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(segments);
        float a = 2.0f * std::numbers::pi_v<float> * t;
        Vec3 n(std::cos(a), 0, std::sin(a));
        b.AddVertex({n.x * radius, y0, n.z * radius}, n, {t, 0});
        b.AddVertex({n.x * radius, y1, n.z * radius}, n, {t, 1});
    }
    for (int i = 0; i < segments; ++i) {
        std::uint32_t bottom = static_cast<std::uint32_t>(2 * i), top = bottom + 1;
        std::uint32_t nextBottom = bottom + 2, nextTop = bottom + 3;
        b.AddQuad(bottom, top, nextTop, nextBottom);
    }
    if (shape.caps) {
        b.AddCap(segments, radius, y1, true);
        b.AddCap(segments, radius, y0, false);
    }
    return b.Build(shape.caps ? "Cylinder" : "Tube");
}

std::shared_ptr<Mesh> MeshBuilder::Plane(float width, float depth) {
    const float hx = CheckedLength(width, 1.0f, "plane width") * 0.5f;
    const float hz = CheckedLength(depth, 1.0f, "plane depth") * 0.5f;
    const Vec3 n(0, 1, 0);
    MeshBuilder b;
    std::uint32_t a = b.AddVertex({-hx, 0, -hz}, n, {0, 0});
    std::uint32_t c1 = b.AddVertex({-hx, 0, hz}, n, {0, 1});
    std::uint32_t c2 = b.AddVertex({hx, 0, hz}, n, {1, 1});
    std::uint32_t d = b.AddVertex({hx, 0, -hz}, n, {1, 0});
    b.AddQuad(a, c1, c2, d);
    return b.Build("Plane");
}

std::shared_ptr<Mesh> MeshBuilder::Disc(int segments, float radius) {
    MeshBuilder b;
    b.AddCap(CheckedSegments(segments, "disc"), CheckedLength(radius, 0.5f, "disc radius"), 0.0f, true);
    return b.Build("Disc");
}

}  // namespace engine
