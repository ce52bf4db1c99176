/*
 * Checks that a camera's conversions between world points, pixels and rays agree with each other
 * and with its view and projection matrices. The fixture sets the shared screen size and then
 * places a tilted camera in its own engine; points go from world to pixel and back along a ray. A
 * separate test follows which camera counts as the main one as cameras are disabled, deactivated
 * and destroyed.
 */
#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct ScreenCase {
    int width, height;
    bool orthographic;
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.width << "x" << c.height << (c.orthographic ? " ortho" : ""); }


class RenderCameraMapping : public testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override {
        // The mapping depends on the screen's size and shape, so this is set before any
        // conversion. The camera is moved and turned on all three axes so that a swapped axis or
        // lost sign shows up.
        Screen::SetSize(GetParam().width, GetParam().height);
        GameObject* go = engine.CreateObject("camera");
        go->transform().SetPosition({1, 2, -5});
        go->transform().SetEulerAngles({20, -30, 5});
        cam = go->AddComponent<Camera>();
        cam->orthographic = GetParam().orthographic;
    }
    // The screen size is static state that outlives the engine, so it is put back for later tests.
    void TearDown() override { Screen::SetSize(1080, 1920); }
    Engine engine;
    Camera* cam = nullptr;
};

TEST_P(RenderCameraMapping, ScreenPointAndRayRoundTrip) {
    // Three depths and positions: 10 units straight ahead, near the bottom-left corner at depth 4,
    // and near the right edge at 70% of the height at depth 25.
    const Vec3 points[] = {cam->transform().position() + cam->transform().forward() * 10.0f,
                           cam->ScreenToWorldPoint({10, 20, 4}),
                           cam->ScreenToWorldPoint({static_cast<float>(GetParam().width) - 3, static_cast<float>(GetParam().height) * 0.7f, 25})};
    for (const Vec3& p : points) {
        Vec3 s = cam->WorldToScreenPoint(p);
        Ray ray = cam->ScreenPointToRay({s.x, s.y});
        // p lies on the ray, at the depth reported.
        Vec3 toP = p - ray.origin;
        // Projects the point onto the ray. What remains after subtracting that part is the
        // perpendicular distance, which must be almost zero; this relies on a direction of unit
        // length.
        float along = glm::dot(toP, ray.direction);
        EXPECT_GT(along, 0.0f);
        EXPECT_LT(glm::length(toP - ray.direction * along), 1e-3f) << "pixel " << s.x << "," << s.y;
        // The reported depth is measured along the camera's forward axis, not along the ray. For
        // an off-centre pixel in perspective the distance along the ray is longer.
        EXPECT_NEAR(s.z, glm::dot(p - cam->transform().position(), cam->transform().forward()), 1e-3f);
        // The frontend draws with the matrices: they must put p on the same pixel.
        Vec4 clip = cam->ProjectionMatrix() * cam->ViewMatrix() * Vec4(p, 1);
        // Dividing by w gives coordinates from -1 to 1 across the screen. At width 1080, an x of 0
        // maps to (0 + 1) * 0.5 * 1080 = 540. The y axis is mapped without a flip, so pixel rows
        // count upwards.
        Vec2 ndc = Vec2(clip) / clip.w;
        EXPECT_NEAR((ndc.x + 1) * 0.5f * static_cast<float>(GetParam().width), s.x, 0.05f);
        EXPECT_NEAR((ndc.y + 1) * 0.5f * static_cast<float>(GetParam().height), s.y, 0.05f);
    }
    // Pixel (0, 0) is the bottom-left corner: up and to the left of the camera's view.
    Vec3 corner = cam->WorldToScreenPoint(cam->ScreenToWorldPoint({0, 0, 8}));
    EXPECT_NEAR(corner.x, 0.0f, 1e-2f);
    EXPECT_NEAR(corner.y, 0.0f, 1e-2f);
    // Undoing the rotation gives the offset in the camera's own axes, where negative x is left and
    // negative y is below the centre.
    Vec3 local = glm::inverse(cam->transform().rotation()) * (cam->ScreenToWorldPoint({0, 0, 8}) - cam->transform().position());
    EXPECT_LT(local.x, 0.0f);
    EXPECT_LT(local.y, 0.0f);
    // The centre pixel looks straight ahead.
    Ray centre = cam->ScreenPointToRay({GetParam().width * 0.5f, GetParam().height * 0.5f});
    // A dot product above 0.9999 allows less than one degree between the two directions.
    EXPECT_GT(glm::dot(centre.direction, cam->transform().forward()), 0.9999f);
}

INSTANTIATE_TEST_SUITE_P(Screens, RenderCameraMapping,
                         testing::Values(ScreenCase{1080, 1920, false}, ScreenCase{1920, 1080, false},
                                         ScreenCase{1080, 1920, true}),
                         [](const auto& p) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores. The suffix separates the two 1080x1920 cases.
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height) +
                                    (p.param.orthographic ? "_ortho" : "");
                         });

// A camera counts only while its object is active and the component is enabled. The mark wins over
// creation order, but a marked camera that is inactive gives way, and with no usable camera the
// result is null.
TEST(RenderCameraMain, PrefersTheMarkedCameraThenTheFirstActive) {
    Engine engine;
    EXPECT_EQ(Camera::main(), nullptr);
    auto* first = engine.CreateObject("first")->AddComponent<Camera>();
    auto* marked = engine.CreateObject("marked")->AddComponent<Camera>();
    marked->isMain = true;
    EXPECT_EQ(Camera::main(), marked);
    marked->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    marked->gameObject().SetActive(true);
    EXPECT_EQ(Camera::main(), marked);
    // The marked pointer is invalid after this, so only the first camera is used from here on.
    engine.DestroyImmediate(&marked->gameObject());
    first->SetEnabled(true);
    EXPECT_EQ(Camera::main(), first);
}

}  // namespace
