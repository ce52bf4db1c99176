// The page's dynamic resolution: where it starts, how it answers slow and fast frames, its bounds,
// and that it settles instead of see-sawing between two scales.
#include "RenderScale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using web::RenderScale;

constexpr double kPhone = 390.0 * 844.0;  // CSS pixels

// Feeds `frames` frames whose interval and work follow the pixels drawn: `msPerMegapixel` each.
double Feed(RenderScale& r, int frames, double dpr, double msPerMegapixel) {
    double scale = r.scale() > 0 ? r.scale() : RenderScale::Ceiling(dpr, kPhone);
    for (int i = 0; i < frames; ++i) {
        const double ms = msPerMegapixel * kPhone * scale * scale / 1e6;
        scale = r.Update(dpr, kPhone, std::max(ms, 16.7), ms);
    }
    return scale;
}

TEST(RenderScale, StartsAtTheDeviceRatioWithinThePixelBudget) {
    struct Case {
        double dpr, css, expected;
    };
    for (const Case& c : {Case{1.0, kPhone, 1.0}, Case{2.0, kPhone, 2.0},
                          Case{3.0, kPhone, std::sqrt(RenderScale::kMaxPixels / kPhone)},
                          Case{0.5, kPhone, 0.5}, Case{3.0, 4000.0 * 4000.0, RenderScale::kFloor}}) {
        EXPECT_DOUBLE_EQ(RenderScale::Ceiling(c.dpr, c.css), c.expected) << c.dpr << " " << c.css;
        RenderScale r;
        EXPECT_DOUBLE_EQ(r.Update(c.dpr, c.css, 16.7, 5), c.expected);
    }
}

TEST(RenderScale, SlowFramesLowerItToWhatHoldsTheFrameButNeverBelowTheFloor) {
    RenderScale slow;
    // 15 ms per megapixel: 1.6 Mpx cost 24 ms; the frame holds at about 1.07 Mpx (scale ~1.65).
    const double settled = Feed(slow, 600, 3.0, 15.0);
    EXPECT_LT(settled, RenderScale::Ceiling(3.0, kPhone));
    EXPECT_LE(15.0 * kPhone * settled * settled / 1e6, RenderScale::kSlowMs) << settled;
    EXPECT_GT(settled, 1.3);
    RenderScale hopeless;  // even the floor is slow
    EXPECT_DOUBLE_EQ(Feed(hopeless, 600, 3.0, 400.0), RenderScale::kFloor);
}

TEST(RenderScale, FramesFarBelowThePaceBringItToTheFloorInAFewSeconds) {
    for (const double msPerMegapixel : {400.0, 1000.0}) {  // at the ceiling 0.64 and 1.6 s a frame
        RenderScale r;
        double scale = RenderScale::Ceiling(3.0, kPhone), seconds = 0;
        while (scale > RenderScale::kFloor && seconds < 60) {
            const double ms = msPerMegapixel * kPhone * scale * scale / 1e6;
            scale = r.Update(3.0, kPhone, ms, ms);
            seconds += ms / 1000;
        }
        EXPECT_DOUBLE_EQ(scale, RenderScale::kFloor) << msPerMegapixel;
        EXPECT_LT(seconds, 10.0) << msPerMegapixel << " ms per megapixel";
    }
}

TEST(RenderScale, FastFramesRaiseItBackToTheCeilingAndNoFurther) {
    RenderScale r;
    Feed(r, 300, 3.0, 400.0);  // a slow moment: down to the floor
    ASSERT_DOUBLE_EQ(r.scale(), RenderScale::kFloor);
    EXPECT_DOUBLE_EQ(Feed(r, 3000, 3.0, 2.0), RenderScale::Ceiling(3.0, kPhone));
}

TEST(RenderScale, FramesBetweenTheBandsLeaveItAlone) {
    RenderScale r;
    const double start = r.Update(3.0, kPhone, 16.7, 14.0);
    for (int i = 0; i < 1000; ++i) r.Update(3.0, kPhone, 16.7, 14.0);  // at pace, but no headroom
    EXPECT_DOUBLE_EQ(r.scale(), start);
    EXPECT_EQ(r.changes(), 0);
}

TEST(RenderScale, ARaiseThatTurnsSlowIsUndoneAndTriedLessAndLessOften) {
    // A cost that jumps past a scale (a cache that no longer fits): fast below 1.5, slow above.
    RenderScale r;
    double scale = r.Update(3.0, kPhone, 40, 40);
    int lastChanges = 0, changesInFirstHalf = 0;
    for (int i = 0; i < 6000; ++i) {
        const double ms = scale > 1.5 ? 30.0 : 8.0;
        scale = r.Update(3.0, kPhone, std::max(ms, 16.7), ms);
        if (i == 2999) changesInFirstHalf = r.changes();
        lastChanges = r.changes();
    }
    EXPECT_LE(scale, 1.5 * 1.2);
    // Without the growing wait, a raise and its undoing would come every few windows (over 100 changes).
    EXPECT_LT(lastChanges, 30);
    EXPECT_LT(lastChanges - changesInFirstHalf, changesInFirstHalf) << "the tries grow rarer";
}

TEST(RenderScale, TheInterfaceKeepsItsOwnFloorWhileTheSceneGoesBelowIt) {
    struct Case {
        double scale, dpr, canvas;
    };
    for (const Case& c : {Case{2.0, 3.0, 2.0}, Case{RenderScale::kInterfaceFloor, 3.0, RenderScale::kInterfaceFloor},
                          Case{RenderScale::kFloor, 3.0, RenderScale::kInterfaceFloor}, Case{0.6, 1.0, RenderScale::kInterfaceFloor},
                          Case{0.5, 0.5, 0.5}})  // a screen coarser than the floor: its own ratio
        EXPECT_DOUBLE_EQ(RenderScale::Interface(c.scale, c.dpr), c.canvas) << c.scale << " at " << c.dpr;
    EXPECT_LT(RenderScale::kFloor, RenderScale::kInterfaceFloor);
}

TEST(RenderScale, ALiveChangeOfTheDeviceRatioBoundsItAtOnce) {
    RenderScale r;
    EXPECT_DOUBLE_EQ(r.Update(3.0, kPhone, 16.7, 5), RenderScale::Ceiling(3.0, kPhone));
    EXPECT_DOUBLE_EQ(r.Update(1.0, kPhone, 16.7, 5), 1.0);  // moved to a plain screen
    // Back on the sharp one, it climbs again with fast frames.
    EXPECT_GT(Feed(r, 3000, 3.0, 2.0), 2.0);
}

}  // namespace
