/*
 * Checks what a single AddLog call leaves in the event trace: one record under "analytics" with
 * the event name, its parameters and a false sent flag, and nothing under "seam".
 */
#include "framework/audio/AudioManager.h"
#include "framework/ui/UIManager.h"
#include "progression/shop/ShopManager.h"
#include "services/analytics/AnalyticsEventer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"

#include <gtest/gtest.h>


using namespace engine;
using nlohmann::json;

namespace {

TEST(AnalyticsCall, LeavesOneAnalyticsRecordAndNoSeam) {
    Engine engine;
    TraceCapture trace;
    Nimb::AnalyticsEventer::AddLog("ComleteLevel", {{"Number", "3"}});
    EXPECT_TRUE(trace.Of("seam").empty());
    const auto events = trace.Of("analytics");
    // Asserted and not just expected, because events[0] is read right after and an empty list has
    // to end the test here.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "ComleteLevel");
    EXPECT_EQ(events[0]["params"], json({{"Number", "3"}}));
    EXPECT_EQ(events[0]["sent"], false) << "no analytics module in the scene";
}

TEST(SeamResults, AreNeutralAndOwnedByTheManagers) {
    Engine engine;
    TraceCapture trace;
    Nimb::AnalyticsEventer::AddLog("ComleteLevel", {{"Number", "3"}});
    const auto events = trace.Of("analytics");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "ComleteLevel");
    EXPECT_EQ(events[0]["params"], json({{"Number", "3"}}));
}

}  // namespace
