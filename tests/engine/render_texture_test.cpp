// A texture made when its pixels are first wanted: nothing is painted until something reads or
// changes them, then the picture is there, made once; its size is known before (or learned from
// what is made), and a made texture that something else still holds keeps its own pixels.
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace engine;

namespace {

const Color kRed{1, 0, 0, 1};

// A deferred texture painted red at `_w` x `_h`, counting how often it is painted.
std::shared_ptr<Texture> RedLater(int _w, int _h, int& _made, int _paintW = 4, int _paintH = 2) {
    return Texture::Deferred(_w, _h, "red", [&_made, _paintW, _paintH] {
        ++_made;
        return std::make_shared<Texture>(_paintW, _paintH, kRed);
    });
}

TEST(DeferredTexture, IsPaintedOnceByWhicheverFirstReadsOrChangesIt) {
    struct Case {
        const char* name;
        std::function<void(Texture&)> use;
        Color atOrigin;  // what (0, 0) holds afterwards
        Color atFar = kRed;  // and (2, 0)
    };
    const Color blue{0, 0, 1, 1};
    const Case cases[] = {
        {"GetPixel", [](Texture& _t) { (void)_t.GetPixel(1, 1); }, kRed},
        {"pixels (the frontend's upload)", [](Texture& _t) { (void)_t.pixels(); }, kRed},
        {"SetPixel elsewhere", [&](Texture& _t) { _t.SetPixel(3, 1, blue); }, kRed},
        {"SetPixel there", [&](Texture& _t) { _t.SetPixel(0, 0, blue); }, blue},
        {"FillRun", [&](Texture& _t) { _t.FillRun(1, 0, 4, blue); }, kRed},
        {"Fill", [&](Texture& _t) { _t.Fill(blue); }, blue, blue},
    };
    for (const Case& c : cases) {
        int made = 0;
        const std::shared_ptr<Texture> t = RedLater(4, 2, made);
        EXPECT_EQ(t->width(), 4) << c.name;
        EXPECT_EQ(t->height(), 2) << c.name;
        EXPECT_FALSE(t->made()) << c.name;
        EXPECT_EQ(made, 0) << c.name << ": its size is known without painting it";
        c.use(*t);
        EXPECT_TRUE(t->made()) << c.name;
        EXPECT_EQ(made, 1) << c.name;
        EXPECT_EQ(t->pixels().size(), 4u * 2u * 4u) << c.name;
        EXPECT_EQ(t->GetPixel(0, 0), c.atOrigin) << c.name << ": a change made before any read lands on the picture";
        EXPECT_EQ(t->GetPixel(2, 0), c.atFar) << c.name;
        t->MakeNow();
        EXPECT_EQ(made, 1) << c.name << ": painted once";
    }
}

TEST(DeferredTexture, TakesTheSizeItIsGivenOrTheOneItIsMade) {
    int made = 0;
    const std::shared_ptr<Texture> unsized = RedLater(0, 0, made, 6, 3);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(unsized->width(), 6) << "asking for an unknown size makes it";
    EXPECT_EQ(made, 1);
    EXPECT_EQ(unsized->height(), 3);
    EXPECT_EQ(unsized->GetPixel(5, 2), kRed);

    // Made at another size than promised: scaled to the promise, and said.
    LogCapture log;
    const std::shared_ptr<Texture> other = RedLater(8, 8, made, 2, 2);
    EXPECT_EQ(other->pixels().size(), 8u * 8u * 4u);
    EXPECT_EQ(other->GetPixel(7, 7), kRed);
    EXPECT_TRUE(log.Contains("made 2x2 for 8x8"));

    // Nothing made: a clear picture of the promised size, and said.
    const std::shared_ptr<Texture> none = Texture::Deferred(2, 2, "none", [] { return std::shared_ptr<Texture>(); });
    EXPECT_EQ(none->GetPixel(1, 1), Color(0, 0, 0, 0));
    EXPECT_TRUE(log.Contains("nothing was made"));
}

TEST(DeferredTexture, AMadeTextureHeldElsewhereKeepsItsPixels) {
    const auto shared = std::make_shared<Texture>(2, 2, kRed);
    const std::shared_ptr<Texture> later = Texture::Deferred(2, 2, "copy", [shared] { return shared; });
    EXPECT_EQ(later->GetPixel(1, 1), kRed);
    EXPECT_EQ(shared->pixels().size(), 2u * 2u * 4u) << "the shared texture was emptied";
    EXPECT_EQ(shared->GetPixel(1, 1), kRed);
}

}  // namespace
