// The window's loop pacing: no wait while the swap waits for the display, the rest of a refresh
// period when it does not, and one slow frame does not switch between the two.
#include "frontend/FramePacer.h"

#include <gtest/gtest.h>

namespace {

constexpr double kPeriod = 1.0 / 60.0;

TEST(FramePacer, FillsFastFramesUpToTheRefreshPeriod) {
    frontend::FramePacer pacer(60);
    double wait = 0;
    for (int i = 0; i < 20; ++i) wait = pacer.AfterFrame(0.004);  // about 235 frames a second unpaced
    EXPECT_FALSE(pacer.vsyncInEffect());
    EXPECT_NEAR(wait, kPeriod - 0.004, 1e-9);
    EXPECT_NEAR(wait + 0.004, kPeriod, 1e-9) << "the frame with its wait lasts one period";
}

TEST(FramePacer, AsksNoWaitWhileTheSwapWaitsForTheDisplay) {
    frontend::FramePacer pacer(60);
    double wait = 1;
    for (int i = 0; i < 20; ++i) wait = pacer.AfterFrame(kPeriod * 0.98);
    EXPECT_TRUE(pacer.vsyncInEffect());
    EXPECT_EQ(wait, 0.0);
    // A single quick frame (a swap that returned early) does not start the pacing.
    EXPECT_EQ(pacer.AfterFrame(0.002), 0.0);
    EXPECT_TRUE(pacer.vsyncInEffect());
}

TEST(FramePacer, UnknownRefreshRateCountsAsSixtyHertzAndOtherRatesAreHonoured) {
    EXPECT_NEAR(frontend::FramePacer(0).period(), kPeriod, 1e-12);
    EXPECT_NEAR(frontend::FramePacer(-5).period(), kPeriod, 1e-12);
    frontend::FramePacer hz144(144);
    double wait = 0;
    for (int i = 0; i < 20; ++i) wait = hz144.AfterFrame(0.001);
    EXPECT_NEAR(wait, 1.0 / 144.0 - 0.001, 1e-9);
}

TEST(FramePacer, FramesSlowerThanAPeriodGetNoWait) {
    frontend::FramePacer pacer(60);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(pacer.AfterFrame(0.03), 0.0);
}

}  // namespace
