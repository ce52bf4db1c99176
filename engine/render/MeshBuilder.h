// Building meshes: procedural shapes (box, cylinder, plane, disc) and custom ones, vertex by vertex.
#pragma once

#include "engine/render/Mesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// MeshBuilder: collects vertices and triangles, then Build() makes a new Mesh asset from them.
// The builder owns what it collects; the mesh it returns is shared (std::shared_ptr) and independent
// of the builder. Triangles follow the winding of Mesh.h (cross(b - a, c - a) points outward).
//
// The shapes are centred on the origin; their uv are documented per shape.
class MeshBuilder {
public:
    // Appends a vertex; returns its index.
    std::uint32_t AddVertex(const Vec3& position, const Vec3& normal, const Vec2& uv);
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Two triangles a-b-c and a-c-d (a quad given in order around its outward side).
    void AddQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    // A new mesh from what was added (nullptr, with a log line, if a triangle points past the vertices).
    std::shared_ptr<Mesh> Build(std::string name = {}) const;

    // --- shapes ---
    // A box of the given size; each face has its own four vertices and uv 0..1 across it.
    static std::shared_ptr<Mesh> Box(const Vec3& size = {1, 1, 1});

    struct CylinderShape {
        int segments = 24;     // around the axis; at least 3
        float radius = 0.5f;
        float height = 1.0f;   // along Y, from -height/2 to +height/2
        bool caps = true;      // top and bottom discs
    };
    // A cylinder about the Y axis. Side uv: u runs 0..1 around (from +X towards +Z, a seam of
    // duplicated vertices at u = 0/1), v runs 0 at the bottom to 1 at the top, so a material that
    // tiles and offsets v can map a band of the height to a slice of its texture. Cap uv: the disc
    // mapped flat onto 0..1 (x to u, z to v).
    static std::shared_ptr<Mesh> Cylinder(const CylinderShape& shape);
    static std::shared_ptr<Mesh> Cylinder(int segments, float radius, float height, bool caps = true) {
        return Cylinder(CylinderShape{segments, radius, height, caps});
    }
    // A quad in the XZ plane facing +Y: width along X, depth along Z; uv (0,0) at (-x,-z).
    static std::shared_ptr<Mesh> Plane(float width = 1.0f, float depth = 1.0f);
    // A disc in the XZ plane facing +Y (a cylinder's top cap alone, e.g. a liquid's surface); uv as the caps.
    static std::shared_ptr<Mesh> Disc(int segments = 24, float radius = 0.5f);

    // A surface of revolution about the Y axis: the profile, points (radius, y) in order, is swept
    // from startAngle to endAngle (radians, from +X towards +Z; a part of the turn gives an open
    // shell, e.g. the back half of a cup with 0..pi). The side facing away from the axis is the
    // outside while the profile runs upwards, so a closed outline (up the outside, over a rim, down
    // the inside) gives a walled vessel whose normals all point out of the wall. Normals are smooth
    // around and across a joint of the profile that bends less than 50 degrees; a sharper joint is a
    // crease. uv: u runs 0..1 over the swept angle, v 0..1 along the profile's length.
    struct LatheShape {
        std::vector<Vec2> profile;  // at least two points; radius >= 0
        int segments = 32;          // for a full turn; a part of the turn gets its share (at least 1)
        float startAngle = 0.0f;
        float endAngle = 6.28318531f;
    };
    // A tube bent along an arc in the XY plane (a cup's handle): the arc of radius majorRadius about
    // its centre from startAngle to endAngle (radians, from +X towards +Y), the tube of radius
    // minorRadius. The tube's ends are open. uv: u along the arc, v around the tube.
    struct TorusArcShape {
        float majorRadius = 0.25f;
        float minorRadius = 0.04f;
        float startAngle = -1.5707963f;
        float endAngle = 1.5707963f;
        int segments = 12;  // along the arc; at least 1
        int sides = 8;      // around the tube; at least 3
    };
    // Append the shape moved by `offset`. Bad input (too short a profile, a non-finite value, an
    // empty angle range) adds nothing and logs one line; a negative radius is taken as 0.
    void AddLathe(const LatheShape& shape, const Vec3& offset = {0, 0, 0});
    void AddTorusArc(const TorusArcShape& shape, const Vec3& center = {0, 0, 0});
    static std::shared_ptr<Mesh> Lathe(const LatheShape& shape);

private:
    // Appends a cap (a fan about the centre) at height y, facing +Y when up, else -Y.
    void AddCap(int segments, float radius, float y, bool up);

    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace engine
