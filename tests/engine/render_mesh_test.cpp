/*
 * Checks mesh and texture builders for what drawing relies on: triangles wound to match their
 * normals, shapes centred on the origin, texture coordinates and stripes running upwards, and bad
 * input that changes nothing. The shape cases carry a factory and an expected size, so one test
 * body covers them all. The texture tests write the same pixels by different routes and compare
 * the stored bytes.
 */
#include "engine/core/Log.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/TextureBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace engine;

namespace {

struct ShapeCase {
    // Also becomes the suffix of the test's name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    // Called inside the test, so a builder that fails is reported under its own case.
    std::function<std::shared_ptr<Mesh>()> make;
    // Full extents, not half: radius 0.5 and height 2 give 1, 2, 1.
    Vec3 boundsSize;
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }


class RenderMeshShapes : public testing::TestWithParam<ShapeCase> {};

// Every triangle's outward side (by winding) must agree with its vertex normals, or the frontend
// culls the faces the player should see.
TEST_P(RenderMeshShapes, WindingAgreesWithNormalsAndBoundsFit) {
    auto mesh = GetParam().make();
    ASSERT_TRUE(mesh);
    // Without this an empty mesh would skip the loop and pass its winding check.
    ASSERT_GT(mesh->triangleCount(), 0);
    const auto& v = mesh->vertices();
    const auto& idx = mesh->indices();
    for (size_t t = 0; t < idx.size(); t += 3) {
        const Vertex &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
        // The order of the corners sets the direction, and the length is twice the area:
        // perpendicular edges of 2 and 4 give 8. A length near zero means a triangle with no
        // usable direction.
        Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        ASSERT_GT(glm::length(n), 1e-6f) << "degenerate triangle " << t / 3;
        // Tests each corner by itself, since in a sum one flipped normal could hide behind the
        // other two.
        for (const Vertex* p : {&a, &b, &c})
            EXPECT_GT(glm::dot(n, p->normal), 0.0f) << GetParam().name << " triangle " << t / 3;
    }
    const Vec3 size = mesh->bounds().size();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(size[i], GetParam().boundsSize[i], 1e-4f) << "axis " << i;
    EXPECT_NEAR(glm::length(mesh->bounds().center()), 0.0f, 1e-4f);
}

// The round shapes use 16 segments, a multiple of four, so corners can fall on both axes and the
// bounds reach the full diameter. Another count could fall short of it.
INSTANTIATE_TEST_SUITE_P(Shapes, RenderMeshShapes,
                         testing::Values(ShapeCase{"box", [] { return MeshBuilder::Box({1, 2, 3}); }, {1, 2, 3}},
                                         ShapeCase{"cylinder", [] { return MeshBuilder::Cylinder(16, 0.5f, 2, true); }, {1, 2, 1}},
                                         ShapeCase{"tube", [] { return MeshBuilder::Cylinder(16, 0.5f, 2, false); }, {1, 2, 1}},
                                         ShapeCase{"plane", [] { return MeshBuilder::Plane(2, 4); }, {2, 0, 4}},
                                         ShapeCase{"disc", [] { return MeshBuilder::Disc(16, 1); }, {2, 0, 2}}),
                         [](const auto& p) { return std::string(p.param.name); });

// A layer's texture slice is chosen by tiling/offsetting v, so v must run 0..1 bottom to top.
TEST(RenderMesh, CylinderSideVRunsBottomToTop) {
    auto mesh = MeshBuilder::Cylinder(8, 1, 3, false);
    for (const Vertex& v : mesh->vertices()) {
        // The height of 3 is centred on the origin, so y runs from -1.5 to 1.5: the bottom gives
        // 0, the middle 0.5 and the top 1.
        float expected = (v.position.y + 1.5f) / 3.0f;
        EXPECT_NEAR(v.uv.y, expected, 1e-5f);
        EXPECT_GE(v.uv.x, 0.0f);
        EXPECT_LE(v.uv.x, 1.0f);
    }
}

TEST(RenderMesh, BadDataIsRefusedAndChangesNothing) {
    auto mesh = MeshBuilder::Plane();
    // A copy, not a reference, so the comparison below would notice a change to the mesh's own
    // list.
    const auto before = mesh->indices();
    const auto version = mesh->version();
    LogCapture log;
    EXPECT_FALSE(mesh->SetIndices({0, 1, 7}));  // past the last vertex
    EXPECT_FALSE(mesh->SetIndices({0, 1}));     // not whole triangles
    EXPECT_FALSE(mesh->SetVertices({}));         // triangles would dangle
    EXPECT_EQ(mesh->indices(), before);
    EXPECT_EQ(mesh->vertexCount(), 4);
    // A refused call must not raise the version; the accepted one at the end does.
    EXPECT_EQ(mesh->version(), version);
    EXPECT_EQ(log.Count("left unchanged"), 3u);

    EXPECT_TRUE(mesh->SetIndices({0, 1, 2}));
    EXPECT_GT(mesh->version(), version);
}

TEST(RenderMesh, StripesPutTheFirstBandAtTheBottom) {
    // Nine rows over three colours make bands of three: rows 0 to 2 red, 3 to 5 green, 6 to 8
    // blue. The samples take the bottom row, the middle of the green band and the top row.
    auto tex = TextureBuilders::VerticalStripes(2, 9, {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)});
    EXPECT_EQ(tex->GetPixel(0, 0), Color(1, 0, 0));
    EXPECT_EQ(tex->GetPixel(1, 4), Color(0, 1, 0));
    EXPECT_EQ(tex->GetPixel(0, 8), Color(0, 0, 1));
    auto grad = TextureBuilders::VerticalGradient(1, 3, Color::Black(), Color::White());
    EXPECT_EQ(grad->GetPixel(0, 0), Color::Black());
    EXPECT_EQ(grad->GetPixel(0, 2), Color::White());
}

}  // namespace

// A run writes what SetPixel writes pixel by pixel, and only inside the texture: runs reaching past
// an edge are cut there, rows outside it change nothing.
TEST(RenderTexture, RunsMatchPixelByPixelWritesAndStayInside) {
    // Every channel differs and alpha is partial, so swapped channels or a lost alpha would show.
    const Color c(0.2f, 0.55f, 0.8f, 0.5f);
    struct Case {
        const char* name;
        // The end is exclusive: 3 to 4 is one pixel, and 4 to 4 is none.
        int y, x0, x1;
        int from, to;  // the pixels of the row expected written
    };
    // The texture is 7 by 5, so a run from -5 to 40 is cut to 0 to 7, and row 5 is the first one
    // outside.
    const Case cases[] = {
        {"whole row", 2, 0, 7, 0, 7},    {"one pixel", 2, 3, 4, 3, 4},     {"odd length", 2, 1, 6, 1, 6},
        {"past both ends", 2, -5, 40, 0, 7}, {"empty", 2, 4, 4, 0, 0},      {"backwards", 2, 5, 2, 0, 0},
        {"row below", -1, 0, 7, 0, 0},   {"row above", 5, 0, 7, 0, 0},
    };
    for (const Case& k : cases) {
        Texture run(7, 5, Color::Clear());
        Texture pixels(7, 5, Color::Clear());
        run.FillRun(k.y, k.x0, k.x1, c);
        for (int x = k.from; x < k.to; ++x) pixels.SetPixel(x, k.y, c);
        EXPECT_EQ(run.pixels(), pixels.pixels()) << k.name;
    }
    // Channels round to the nearest byte, halves up, out-of-range and NaN values clamped.
    const float kHalf = 0.5f / 255.0f;
    const struct {
        float value;
        int byte;
    } channels[] = {{0.0f, 0},        {-1.0f, 0},         {std::nanf(""), 0},  {kHalf, 1},
                    {std::nextafter(kHalf, 0.0f), 0},   {100.5f / 255.0f, 101}, {1.0f, 255},
                    {2.0f, 255},      {INFINITY, 255},    {254.49f / 255.0f, 254}};
    for (const auto& ch : channels) {
        Texture t(1, 1);
        t.FillRun(0, 0, 1, Color(ch.value, 0, 0, 1));
        // The first stored byte is the red channel of the first pixel, the only channel that
        // varies here.
        EXPECT_EQ(t.pixels()[0], ch.byte) << ch.value;
        t.SetPixel(0, 0, Color(ch.value, 0, 0, 1));
        EXPECT_EQ(t.pixels()[0], ch.byte) << ch.value;
    }

    // Filling through the constructor is a third route and must store the same bytes as single
    // pixel writes.
    Texture filled(3, 2, c);
    Texture byPixel(3, 2, Color::Clear());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) byPixel.SetPixel(x, y, c);
    EXPECT_EQ(filled.pixels(), byPixel.pixels());
}
