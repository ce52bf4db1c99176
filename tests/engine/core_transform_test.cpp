// Transforms: world and local poses through parents, re-parenting, Euler helpers.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
// Compares component by component with a tolerance, because rotations leave small rounding errors.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Transform, WorldPoseThroughAParent) {
    Engine engine;
    GameObject* parent = engine.CreateObject("p");
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    GameObject* child = parent->CreateChild("c");
    child->transform().SetLocalPosition({0, 0, 1});
    // +Z rotated 90 degrees about Y is +X, scaled by 2.
    ExpectNear(child->transform().position(), {12, 0, 0});
    ExpectNear(child->transform().lossyScale(), {2, 2, 2});
    // Setting the world position works back through the parent: (0, 4, 0) away from it, unchanged
    // by a turn about Y, divided by the scale 2 gives (0, 2, 0).
    child->transform().SetPosition({10, 4, 0});
    ExpectNear(child->transform().localPosition(), {0, 2, 0});
}

TEST(Transform, ReparentKeepsWorldPoseOrLocalPose) {
    Engine engine;
    GameObject* a = engine.CreateObject("a");
    a->transform().SetLocalPosition({5, 0, 0});
    a->transform().SetLocalEulerAngles({0, 0, 90});
    GameObject* b = engine.CreateObject("b");
    b->transform().SetLocalPosition({1, 1, 0});

    // With true the world pose stays and the local one is recomputed, so b does not take on a's
    // turn of 90 degrees.
    b->SetParent(a, true);
    ExpectNear(b->transform().position(), {1, 1, 0});
    ExpectNear(b->transform().eulerAngles(), {0, 0, 0});

    b->SetParent(nullptr, true);
    ExpectNear(b->transform().position(), {1, 1, 0});

    b->SetParent(a, false);
    ExpectNear(b->transform().localPosition(), {1, 1, 0});
    // With false the local pose stays: (1, 1, 0) turned 90 degrees about Z is (-1, 1, 0), plus a's
    // (5, 0, 0) makes (4, 1, 0).
    ExpectNear(b->transform().position(), {4, 1, 0});

    a->SetParent(b);  // a cycle is refused
    EXPECT_EQ(a->parent(), nullptr);
}

TEST(Transform, EulerRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0}, {30, 45, 60}, {10, 200, 300}, {0, 0, 180}, {350, 10, 5}};
    for (const Vec3& e : cases) {
        Quat q = QuatFromEuler(e);
        Vec3 back = EulerFromQuat(q);
        Quat again = QuatFromEuler(back);
        // One rotation can have several sets of angles, so the rotations are compared and not the
        // angles. q and -q are the same rotation, hence the absolute value of the dot product.
        EXPECT_NEAR(std::abs(glm::dot(q, again)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    // These angles do come back as they went in.
    ExpectNear(EulerFromQuat(QuatFromEuler({30, 45, 60})), {30, 45, 60}, 1e-3f);
}
