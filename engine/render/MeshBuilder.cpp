/*
 * Builds triangle meshes for basic shapes by appending vertices and indices to a builder. The
 * static shape functions fill a local builder and end in Build, which gives null if the mesh
 * refuses the data. AddCap, AddLathe and AddTorusArc append to whatever the builder already holds,
 * so they count indices from a first vertex of their own. Triangles are wound to face the way
 * their normals point. Bad radii and segment counts are replaced by usable ones, while an unusable
 * lathe profile or angle range adds nothing.
 */
#include "engine/render/MeshBuilder.h"

#include "engine/core/Log.h"

#include <algorithm>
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
    // Zero, negatives and NaN fail the comparison; the finite test is there for infinity.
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

// The corners must go round the outline in order: both triangles share the diagonal a-c and turn
// the same way, so the quad faces one side.
void MeshBuilder::AddQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) const {
    auto mesh = std::make_shared<Mesh>(std::move(name));
    // The arrays are copied, so the builder can be extended and built again.
    if (!mesh->SetData(vertices_, indices_)) return nullptr;
    return mesh;
}

std::shared_ptr<Mesh> MeshBuilder::Box(const Vec3& size) {
    // A negative size would mirror the corners and turn the faces inside out.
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
            // Each face adds its own four corners, 24 in all, so that edges stay hard. For size
            // (2, 4, 6), h is (1, 2, 3), and the first corner of the +X face is (1, -1, 1) * h =
            // (1, -2, 3).
            return b.AddVertex((f.n + f.u * su + f.v * sv) * h, f.n, {(su + 1) * 0.5f, (sv + 1) * 0.5f});
        };
        std::uint32_t a = corner(-1, -1), c1 = corner(1, -1), c2 = corner(1, 1), d = corner(-1, 1);
        b.AddQuad(a, c1, c2, d);
    }
    return b.Build("Box");
}

// A fan around a centre vertex. The rim gets vertices of its own, because its normals point along
// y and cannot be shared with a side wall.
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
        // The modulo closes the ring: with 8 segments, corner 7 pairs with corner 0.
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
    // One column more than there are segments: the last repeats the first position with t = 1,
    // otherwise the texture would run backwards across the closing quad.
    for (int i = 0; i <= segments; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(segments);
        float a = 2.0f * std::numbers::pi_v<float> * t;
        Vec3 n(std::cos(a), 0, std::sin(a));
        b.AddVertex({n.x * radius, y0, n.z * radius}, n, {t, 0});
        b.AddVertex({n.x * radius, y1, n.z * radius}, n, {t, 1});
    }
    for (int i = 0; i < segments; ++i) {
        // Bottom and top alternate, so column 3 has vertices 6 and 7, and its neighbour 8 and 9.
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

// ---------------------------------------------------------------- surfaces of revolution

namespace {
bool Finite(const Vec2& _v) { return std::isfinite(_v.x) && std::isfinite(_v.y); }
bool Finite(float _v) { return std::isfinite(_v); }
// The normal of a profile segment in the (radius, y) plane: to its right when running upwards.
Vec2 SegmentNormal(const Vec2& _a, const Vec2& _b) {
    // The points must differ, since a zero-length segment cannot be normalised; AddLathe drops
    // repeats first. A segment running straight up, (0, 1), gives (1, 0), away from the axis.
    const Vec2 d = glm::normalize(_b - _a);
    return {d.y, -d.x};
}
}  // namespace

// Turns each profile segment into its own strip around the y axis, so two strips can hold
// different normals at the joint they share. The checks that refuse a shape all come before the
// first vertex is added, which leaves the builder unchanged.
void MeshBuilder::AddLathe(const LatheShape& shape, const Vec3& offset) {
    if (shape.profile.size() < 2) {
        Log::Warning("lathe: a profile needs two points or more, got {}; nothing added", shape.profile.size());
        return;
    }
    for (const Vec2& p : shape.profile)
        if (!Finite(p)) {
            Log::Warning("lathe: the profile has a point that is not a number; nothing added");
            return;
        }
    if (!Finite(shape.startAngle) || !Finite(shape.endAngle) || !(shape.endAngle > shape.startAngle)) {
        Log::Warning("lathe: the angles {}..{} sweep nothing; nothing added", shape.startAngle, shape.endAngle);
        return;
    }
    // The profile without repeated points, radii clamped at the axis.
    std::vector<Vec2> p;
    bool clamped = false;
    for (Vec2 q : shape.profile) {
        if (q.x < 0) {
            q.x = 0;
            clamped = true;
        }
        // Compared after clamping, so radii -1 and -2 at the same height merge into one point.
        // Removing repeats here keeps SegmentNormal from getting a zero-length segment.
        if (p.empty() || glm::length(q - p.back()) > 1e-6f) p.push_back(q);
    }
    if (clamped) Log::Warning("lathe: a negative radius in the profile is taken as 0");
    if (p.size() < 2) {
        Log::Warning("lathe: the profile has no length; nothing added");
        return;
    }
    // More than one turn would lay the surface over itself.
    const float sweep = std::min(shape.endAngle - shape.startAngle, 2.0f * std::numbers::pi_v<float>);
    const int full = CheckedSegments(shape.segments, "lathe");
    // The segment count is for a full turn: 10 segments over a quarter turn give 2.5, rounded up
    // to 3.
    const int around = std::max(1, static_cast<int>(std::ceil(static_cast<float>(full) * sweep / (2.0f * std::numbers::pi_v<float>))));

    const size_t n = p.size() - 1;  // segments of the profile
    std::vector<Vec2> normals(n);
    // Distance along the profile up to each point, later divided by the total for the texture's v:
    // segments of length 1 and 3 give v = 0, 0.25 and 1.
    std::vector<float> along(p.size(), 0.0f);
    for (size_t k = 0; k < n; ++k) {
        normals[k] = SegmentNormal(p[k], p[k + 1]);
        along[k + 1] = along[k] + glm::length(p[k + 1] - p[k]);
    }
    const float length = along.back();
    // Bends of up to 50 degrees are smoothed. A 30 degree bend has a dot product of 0.87 and is
    // averaged; a right angle has 0 and stays sharp.
    const float creaseCos = std::cos(50.0f * std::numbers::pi_v<float> / 180.0f);
    // The normal at joint j as seen from segment k (a crease keeps each side's own).
    auto jointNormal = [&](size_t _k, size_t _j) {
        // For the very first joint k - 1 wraps around, but inside is false there and the test
        // below returns before other is used as an index.
        const size_t other = _j == _k ? _k - 1 : _k + 1;  // the segment on the joint's other side
        const bool inside = _j == _k ? _j > 0 : _j < n;
        if (!inside || glm::dot(normals[_k], normals[other]) < creaseCos) return normals[_k];
        return glm::normalize(normals[_k] + normals[other]);
    };
    for (size_t k = 0; k < n; ++k) {
        const std::uint32_t first = static_cast<std::uint32_t>(vertices_.size());
        for (int i = 0; i <= around; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(around);
            const float a = shape.startAngle + sweep * u;
            const float c = std::cos(a), s = std::sin(a);
            for (size_t j = k; j <= k + 1; ++j) {
                const Vec2 nn = jointNormal(k, j);
                // At radius 0 the columns meet in one position but still carry their own normals
                // and u.
                AddVertex(offset + Vec3(p[j].x * c, p[j].y, p[j].x * s), Vec3(nn.x * c, nn.y, nn.x * s),
                          {u, length > 0 ? along[j] / length : 0.0f});
            }
        }
        for (int i = 0; i < around; ++i) {
            const std::uint32_t a = first + static_cast<std::uint32_t>(i) * 2;  // (angle i, lower)
            // Order: lower, upper, next upper, next lower, which faces the same side as
            // SegmentNormal.
            AddQuad(a, a + 1, a + 3, a + 2);
        }
    }
}

// Sweeps a circle of the minor radius along an arc of the major radius that lies in the xy plane
// around center. Both ends stay open.
void MeshBuilder::AddTorusArc(const TorusArcShape& shape, const Vec3& center) {
    if (!Finite(shape.startAngle) || !Finite(shape.endAngle) || !(shape.endAngle > shape.startAngle)) {
        Log::Warning("torus arc: the angles {}..{} sweep nothing; nothing added", shape.startAngle, shape.endAngle);
        return;
    }
    const float major = CheckedLength(shape.majorRadius, 0.25f, "torus arc radius");
    const float minor = CheckedLength(shape.minorRadius, 0.04f, "torus arc tube radius");
    // One step is enough along an open arc, while the tube needs three sides to enclose anything.
    const int along = std::max(1, shape.segments);
    const int sides = CheckedSegments(shape.sides, "torus arc");
    const std::uint32_t first = static_cast<std::uint32_t>(vertices_.size());
    for (int i = 0; i <= along; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(along);
        const float phi = shape.startAngle + (shape.endAngle - shape.startAngle) * u;
        // e1 points from the centre to the arc and e2 is the z axis; the tube's circle lies in
        // their plane. With radii 0.25 and 0.04, psi = 0 lies 0.29 from the centre.
        const Vec3 e1(std::cos(phi), std::sin(phi), 0.0f), e2(0, 0, 1);
        const Vec3 ring = center + e1 * major;
        for (int j = 0; j <= sides; ++j) {
            const float v = static_cast<float>(j) / static_cast<float>(sides);
            const float psi = 2.0f * std::numbers::pi_v<float> * v;
            const Vec3 n = e1 * std::cos(psi) + e2 * std::sin(psi);
            AddVertex(ring + n * minor, n, {u, v});
        }
    }
    // Each ring repeats its first vertex to close the texture, so 8 sides make rows of 9, and
    // vertex 2 of ring 3 is first + 29.
    const std::uint32_t row = static_cast<std::uint32_t>(sides + 1);
    for (int i = 0; i < along; ++i)
        for (int j = 0; j < sides; ++j) {
            const std::uint32_t a = first + static_cast<std::uint32_t>(i) * row + static_cast<std::uint32_t>(j);
            AddQuad(a, a + row, a + row + 1, a + 1);
        }
}

std::shared_ptr<Mesh> MeshBuilder::Lathe(const LatheShape& shape) {
    MeshBuilder b;
    // A refused shape leaves the builder empty, and an empty mesh passes the index check, so the
    // result is a mesh without triangles rather than null.
    b.AddLathe(shape);
    return b.Build("Lathe");
}

}  // namespace engine
