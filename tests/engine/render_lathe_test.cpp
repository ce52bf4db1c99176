// Surfaces of revolution and bent tubes from the mesh builder: their triangles face the way their
// normals point, a part of the turn stays on its side, and bad shapes add nothing.
#include "engine/render/MeshBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using engine::MeshBuilder;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Every triangle's winding agrees with its vertices' normals (the outside is the front face).
void ExpectWindingMatchesNormals(const engine::Mesh& _mesh) {
    const auto& v = _mesh.vertices();
    const auto& idx = _mesh.indices();
    int checked = 0;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const Vec3 a = v[idx[t]].position, b = v[idx[t + 1]].position, c = v[idx[t + 2]].position;
        const Vec3 face = glm::cross(b - a, c - a);
        if (glm::length(face) < 1e-9f) continue;  // a sliver at the axis
        const Vec3 n = v[idx[t]].normal + v[idx[t + 1]].normal + v[idx[t + 2]].normal;
        EXPECT_GT(glm::dot(face, n), 0.0f) << "triangle " << t / 3;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// A cup's wall: up the outside, over the rim, down the inside to the floor.
const std::vector<Vec2> kCupOutline{{0, 0}, {0.4f, 0}, {0.4f, 1}, {0.37f, 1}, {0.37f, 0.03f}, {0, 0.03f}};

}  // namespace

TEST(Lathe, AWalledCupFacesOutOfItsWallEverywhere) {
    auto mesh = MeshBuilder::Lathe({kCupOutline, 24});
    ASSERT_TRUE(mesh);
    ExpectWindingMatchesNormals(*mesh);
    for (const auto& vertex : mesh->vertices()) {
        const float r = std::hypot(vertex.position.x, vertex.position.z);
        EXPECT_LE(r, 0.4f + 1e-5f);
        // The outer side's normals point away from the axis, the inner side's towards it.
        if (vertex.position.y < 0.1f || vertex.position.y > 0.9f) continue;
        const float radial = glm::dot(Vec2(vertex.normal.x, vertex.normal.z), Vec2(vertex.position.x, vertex.position.z));
        if (std::abs(r - 0.4f) < 1e-4f) {
            EXPECT_GT(radial, 0.0f);
        } else if (std::abs(r - 0.37f) < 1e-4f) {
            EXPECT_LT(radial, 0.0f);
        }
    }
}

TEST(Lathe, HalvesOfTheTurnStayOnTheirSideAndTogetherMakeTheWhole) {
    MeshBuilder back, front;
    back.AddLathe({kCupOutline, 32, 0.0f, kPi});
    front.AddLathe({kCupOutline, 32, kPi, 2.0f * kPi});
    auto b = back.Build(), f = front.Build();
    ASSERT_TRUE(b && f);
    for (const auto& v : b->vertices()) EXPECT_GE(v.position.z, -1e-5f);
    for (const auto& v : f->vertices()) EXPECT_LE(v.position.z, 1e-5f);
    auto whole = MeshBuilder::Lathe({kCupOutline, 32});
    EXPECT_EQ(b->indices().size() + f->indices().size(), whole->indices().size());
    ExpectWindingMatchesNormals(*b);
}

TEST(Lathe, ASmoothBendSharesItsNormalAndASharpOneCreases) {
    // A gentle bulge (bends of about 20 degrees) and a right-angled step.
    auto mesh = MeshBuilder::Lathe({{{0.4f, 0}, {0.45f, 0.15f}, {0.45f, 0.3f}, {0.6f, 0.3f}}, 8});
    ASSERT_TRUE(mesh);
    int atBulge = 0, atStepDistinct = 0;
    for (const auto& v : mesh->vertices()) {
        if (std::abs(v.position.y - 0.15f) < 1e-5f) {
            ++atBulge;
            EXPECT_GT(v.normal.y, -0.5f);
        }
    }
    // At the step (y 0.3, r 0.45) the wall's side keeps a level normal and the ledge an upward one.
    for (const auto& v : mesh->vertices())
        if (std::abs(v.position.y - 0.3f) < 1e-5f && std::abs(std::hypot(v.position.x, v.position.z) - 0.45f) < 1e-4f &&
            (std::abs(v.normal.y) < 1e-4f || std::abs(v.normal.y - 1.0f) < 1e-4f))
            ++atStepDistinct;
    EXPECT_GT(atBulge, 0);
    EXPECT_GT(atStepDistinct, 0);
    ExpectWindingMatchesNormals(*mesh);
}

TEST(TorusArc, AHandleFacesOutOfItsTube) {
    MeshBuilder b;
    b.AddTorusArc({0.22f, 0.05f, -1.3f, 1.3f, 12, 8}, {0.35f, 0.5f, 0.0f});
    auto mesh = b.Build();
    ASSERT_TRUE(mesh);
    ExpectWindingMatchesNormals(*mesh);
    for (const auto& v : mesh->vertices()) EXPECT_GT(v.position.x, 0.35f);  // on the +X side of its centre
}

struct BadLathe {
    const char* what;
    MeshBuilder::LatheShape shape;
};
std::ostream& operator<<(std::ostream& _os, const BadLathe& _c) { return _os << _c.what; }

class LatheBadInput : public ::testing::TestWithParam<BadLathe> {};

TEST_P(LatheBadInput, AddsNothing) {
    MeshBuilder b;
    b.AddLathe(GetParam().shape);
    EXPECT_EQ(b.vertexCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LatheBadInput,
    ::testing::Values(BadLathe{"one point", {{{0.4f, 0}}, 16}},
                      BadLathe{"no length", {{{0.4f, 0}, {0.4f, 0}}, 16}},
                      BadLathe{"not a number", {{{0.4f, 0}, {std::nanf(""), 1}}, 16}},
                      BadLathe{"empty sweep", {{{0.4f, 0}, {0.4f, 1}}, 16, 1.0f, 1.0f}},
                      BadLathe{"backwards sweep", {{{0.4f, 0}, {0.4f, 1}}, 16, 2.0f, 1.0f}}));

TEST(Lathe, ANegativeRadiusIsTakenAsTheAxis) {
    auto mesh = MeshBuilder::Lathe({{{-0.2f, 0}, {0.4f, 0}, {0.4f, 1}}, 12});
    ASSERT_TRUE(mesh);
    float least = 1.0f;
    for (const auto& v : mesh->vertices()) least = std::min(least, std::hypot(v.position.x, v.position.z));
    EXPECT_LT(least, 1e-6f);
    ExpectWindingMatchesNormals(*mesh);
}
