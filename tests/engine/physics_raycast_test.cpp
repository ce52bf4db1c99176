/*
 * Casts rays through small scenes built on a fresh engine and checks which collider is hit, at
 * what distance, point and normal. A table of cases feeds one parameterised test: the row's
 * builder fills the scene, the ray is cast, and the hit is compared with the row. A second test
 * keeps one box and toggles and moves it between casts. The raycast calls take no engine argument,
 * so each test keeps a single engine alive while it casts.
 */
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace engine;

namespace {

// Each case builds a scene, casts one ray and names the object it must hit (nullptr: nothing).
struct RayCase {
    const char* name;
    std::function<void(Engine&)> build;
    Ray ray;
    float maxDistance;
    const char* expectObject;
    float expectDistance;
    // A zero vector skips the normal check, as for the 45 degree edge, where two faces meet and
    // neither normal is the only right one.
    Vec3 expectNormal;
};
// gtest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }


// The position is local, so a parent's turn and scale apply to it. The collider keeps its default
// size, which the expected distances take as one unit.
GameObject* Box(Engine& e, const char* name, Vec3 pos, GameObject* parent = nullptr) {
    GameObject* go = e.CreateObject(name, parent);
    go->transform().SetLocalPosition(pos);
    go->AddComponent<BoxCollider>();
    return go;
}

// Both rays start 10 units from the world origin: a unit box there has its near face half a unit
// closer, hence 9.5.
const Ray kDown({0, 10, 0}, {0, -1, 0});
const Ray kForward({0, 0, -10}, {0, 0, 1});

const RayCase kCases[] = {
    {"plain", [](Engine& e) { Box(e, "box", {0, 0, 0}); }, kForward, Physics::kInfinity, "box", 9.5f, {0, 0, -1}},
    {"rotated_45_shows_an_edge",
     [](Engine& e) { Box(e, "box", {0, 0, 0})->transform().SetEulerAngles({0, 45, 0}); }, kForward,
     Physics::kInfinity, "box", 10.0f - std::sqrt(0.5f), {}},
    {"scaled_and_offset_center",
     [](Engine& e) {
         GameObject* go = Box(e, "box", {0, 0, 0});
         go->transform().SetLocalScale({1, 4, 1});
         // The centre is in local units, so the scale multiplies it too. Left unscaled, the top
         // would be at 0.25 + 2 = 2.25 and the distance 7.75, not 7.
         go->GetComponent<BoxCollider>()->center = {0, 0.25f, 0};
         go->GetComponent<BoxCollider>()->size = {1, 1, 1};
     },
     kDown, Physics::kInfinity, "box", 10.0f - 3.0f, {0, 1, 0}},  // top at y = 4 * (0.25 + 0.5)
    {"parented_rotated_scaled",
     [](Engine& e) {
         GameObject* parent = e.CreateObject("parent");
         parent->transform().SetPosition({0, 0, 20});
         parent->transform().SetEulerAngles({0, 90, 0});
         parent->transform().SetLocalScale({2, 2, 2});
         // Local +X of the rotated parent is world -Z: the child sits at world z = 20 - 2 * 3 = 14.
         GameObject* child = Box(e, "child", {3, 0, 0}, parent);
         // The long side lies across the ray after the parent's turn. If the axes were mixed up,
         // the z span would be 12..16 and the distance 22.
         child->GetComponent<BoxCollider>()->size = {1, 1, 2};
     },
     kForward, Physics::kInfinity, "child", 23.0f, {0, 0, -1}},  // its world z span is 13..15
    {"rotated_under_non_uniform_scale",
     [](Engine& e) {
         // A unit box turned 45 degrees inside a parent stretched twice along Y: a diamond with
         // corners (+-0.707, 0) and (0, +-1.414). Its upper-left face is no longer at 45 degrees.
         GameObject* parent = e.CreateObject("parent");
         parent->transform().SetLocalScale({1, 2, 1});
         // At x = -0.2 the stretched face is 2 * (0.7071 - 0.2) = 1.014 high, so the ray travels
         // about 8.986. The face climbs 2 for each unit of x, which gives the normal (-2, 1, 0)
         // before it is brought to length one.
         Box(e, "diamond", {0, 0, 0}, parent)->transform().SetLocalEulerAngles({0, 0, 45});
     },
     Ray({-0.2f, 10, 0}, {0, -1, 0}), Physics::kInfinity, "diamond", 10.0f - 2.0f * (std::sqrt(0.5f) - 0.2f),
     Vec3(-2, 1, 0) / std::sqrt(5.0f)},
    {"nearest_of_two_whatever_the_order",
     [](Engine& e) {
         // The farther box is created first, so stopping at the first collider found would fail.
         Box(e, "far", {0, 0, 5});
         Box(e, "near", {0, 0, 1});
     },
     kForward, Physics::kInfinity, "near", 10.5f, {0, 0, -1}},
    {"beyond_max_distance", [](Engine& e) { Box(e, "box", {0, 0, 0}); }, kForward, 9.0f, nullptr, 0, {}},
    {"behind_the_origin", [](Engine& e) { Box(e, "box", {0, 0, -20}); }, kForward, Physics::kInfinity, nullptr, 0, {}},
    {"disabled_collider_is_skipped",
     [](Engine& e) {
         Box(e, "near", {0, 0, 1})->GetComponent<BoxCollider>()->SetEnabled(false);
         Box(e, "far", {0, 0, 5});
     },
     kForward, Physics::kInfinity, "far", 14.5f, {0, 0, -1}},
    {"inactive_object_is_skipped",
     [](Engine& e) {
         GameObject* holder = e.CreateObject("holder");
         // Only the holder is deactivated, so the box must be skipped through its parent's state.
         Box(e, "near", {0, 0, 1}, holder);
         holder->SetActive(false);
         Box(e, "far", {0, 0, 5});
     },
     kForward, Physics::kInfinity, "far", 14.5f, {0, 0, -1}},
    {"destroyed_is_skipped",
     [](Engine& e) {
         e.DestroyImmediate(Box(e, "near", {0, 0, 1}));
         Box(e, "far", {0, 0, 5});
     },
     kForward, Physics::kInfinity, "far", 14.5f, {0, 0, -1}},
    {"sphere_scaled",
     [](Engine& e) {
         GameObject* go = e.CreateObject("ball");
         go->transform().SetLocalScale({3, 1, 1});
         // The ray runs along z, whose scale is 1, yet the expected 7 = 10 - 3 needs a radius of
         // 3: the largest axis scale applies in all directions.
         go->AddComponent<SphereCollider>()->radius = 1;
     },
     kForward, Physics::kInfinity, "ball", 7.0f, {0, 0, -1}},
};

class PhysicsRaycast : public testing::TestWithParam<RayCase> {};

TEST_P(PhysicsRaycast, HitsTheNearestLiveCollider) {
    const RayCase& c = GetParam();
    Engine engine;
    c.build(engine);
    RaycastHit hit;
    bool found = Physics::Raycast(c.ray, c.maxDistance, hit);
    if (!c.expectObject) {
        EXPECT_FALSE(found);
        EXPECT_EQ(hit.collider, nullptr);
        return;
    }
    // These two stop the test on failure, because the lines below dereference the hit.
    ASSERT_TRUE(found);
    ASSERT_NE(hit.gameObject, nullptr);
    EXPECT_EQ(hit.gameObject->Name(), c.expectObject);
    EXPECT_EQ(&hit.collider->gameObject(), hit.gameObject);
    EXPECT_NEAR(hit.distance, c.expectDistance, 1e-4f);
    EXPECT_LT(glm::length(hit.point - c.ray.GetPoint(hit.distance)), 1e-4f);
    if (glm::length(c.expectNormal) > 0) {
        EXPECT_LT(glm::length(hit.normal - c.expectNormal), 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsRaycast, testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The registry follows enabling: a collider disabled, then enabled again, is hit again; one whose
// object moved is hit where it is now.
TEST(PhysicsRegistry, FollowsEnableDisableAndMoves) {
    Engine engine;
    GameObject* go = Box(engine, "box", {0, 0, 0});
    auto* col = go->GetComponent<BoxCollider>();
    RaycastHit hit;
    col->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(kForward, hit));
    col->SetEnabled(true);
    // Switching the object off and on must register the collider once, not twice; the counts at
    // the end would show a duplicate.
    go->SetActive(false);
    go->SetActive(true);
    // No engine step follows, so the cast must use the new position at once: 10 + 3 - 0.5 = 12.5.
    go->transform().SetPosition({0, 0, 3});
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_NEAR(hit.distance, 12.5f, 1e-4f);
    EXPECT_EQ(engine.GetOrAddSystem<PhysicsWorld>().colliders().size(), 1u);
    auto all = Physics::RaycastAll(kForward);
    EXPECT_EQ(all.size(), 1u);
}

}  // namespace
