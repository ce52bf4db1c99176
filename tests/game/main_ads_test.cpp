// The adverts' builder of the scene "Main": the façade with the scene's settings and the provider of
// the scene's choice, or of the override the executable's flag sets.
#include "scene/MainAds.h"

#include "services/ads/AdsManager.h"
#include "services/ads/google/AdMob.h"
#include "services/ads/max/AppLovinMediationManager.h"

#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Fixture for both tests. The provider override and the AdsManager instance are reached through
// static calls and outlive an engine, so the destructor puts both back however a test ends, a
// failed ASSERT included.
class MainAds : public ::testing::Test {
protected:
    ~MainAds() override {
        scenes::SetAdProviderOverride(std::nullopt);
        AdsManager::ResetForTests();
    }
};

TEST_F(MainAds, TheOverrideChoosesTheProviderElseTheScene) {
    struct Case {
        std::optional<scenes::AdProvider> override_;
        bool google, max;
    };
    // Without an override the scene's own choice is expected to be Google, so the first two rows
    // agree. A scene that chose another network would need a new first row.
    const Case cases[] = {
        {std::nullopt, true, false},
        {scenes::AdProvider::Google, true, false},
        {scenes::AdProvider::Max, false, true},
        {scenes::AdProvider::None, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.override_ ? scenes::AdProviderName(*c.override_) : "the scene's");
        // The cases run in one process: the instance of the previous round is dropped before the
        // next build, as Instance() is compared with this round's façade below.
        AdsManager::ResetForTests();
        scenes::SetAdProviderOverride(c.override_);
        engine::Engine engine;
        const scenes::AdsParts parts = scenes::BuildAds(engine);
        ASSERT_NE(parts.facade, nullptr);
        EXPECT_EQ(engine.FindAllActive<AdsManager>().size(), 1u);
        EXPECT_EQ(engine.FindAllActive<AdMob>().size(), c.google ? 1u : 0u);
        EXPECT_EQ(engine.FindAllActive<AppLovinMediationManager>().size(), c.max ? 1u : 0u);
        EXPECT_EQ(parts.provider == nullptr, !c.google && !c.max);
        EXPECT_EQ(AdsManager::Instance(), parts.facade);
        EXPECT_FALSE(parts.facade->bannerID.empty()) << "the scene carries identifiers for its network";
    }
}

TEST_F(MainAds, ProviderNamesReadBackExactly) {
    for (scenes::AdProvider p : {scenes::AdProvider::Google, scenes::AdProvider::Max, scenes::AdProvider::None}) {
        // Starts as None, so for the None round the returned true is the real evidence; the
        // comparison alone would hold without any parsing.
        scenes::AdProvider read = scenes::AdProvider::None;
        ASSERT_TRUE(scenes::ParseAdProvider(scenes::AdProviderName(p), read));
        EXPECT_EQ(read, p);
    }
    scenes::AdProvider read = scenes::AdProvider::Max;
    // Empty text, another letter case, another word and a trailing space are all refused: names
    // match exactly, with no trimming or case folding.
    for (const char* bad : {"", "Google", "admob", "max "}) EXPECT_FALSE(scenes::ParseAdProvider(bad, read)) << bad;
    EXPECT_EQ(read, scenes::AdProvider::Max) << "left as it was";
}

}  // namespace
