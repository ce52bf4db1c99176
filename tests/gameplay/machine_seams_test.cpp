#include "framework/audio/AudioManager.h"
#include "framework/ui/UIManager.h"
#include "progression/shop/ShopManager.h"
#include "services/analytics/AnalyticsEventer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;
using nlohmann::json;

namespace {

struct SeamCase {
    const char* name;
    std::function<void(Engine&)> call;
    const char* expectedCall;
    json expectedArgs;
};
void PrintTo(const SeamCase& c, std::ostream* os) {
    *os << c.name;
}

class Seams : public testing::TestWithParam<SeamCase> {};

TEST_P(Seams, ReportTheirCallWithItsArguments) {
    const SeamCase& c = GetParam();
    Engine engine;
    TraceCapture trace;
    c.call(engine);
    const auto seams = trace.Of("seam");
    ASSERT_EQ(seams.size(), 1u);
    EXPECT_EQ(seams[0]["call"], c.expectedCall);
    EXPECT_EQ(seams[0]["args"], c.expectedArgs);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, Seams,
    testing::Values(
        SeamCase{"analytics",
                 [](Engine&) {
                     Nimb::AnalyticsEventer::AddLog("ComleteLevel", {{"Number", "3"}});
                 },
                 "AnalyticsEventer.AddLog",
                 json::array({"ComleteLevel", json::array({{{"name", "Number"}, {"value", "3"}}})})}),
    [](const auto& p) { return std::string(p.param.name); });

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
