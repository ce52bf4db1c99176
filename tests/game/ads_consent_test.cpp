// The consent window of a first start in the assembled scene: no advert is asked for before the
// player answers, the answer is pressed where a finger would press it, stored, not asked again, and
// changed from the settings; and both providers hand it on with every request.
#include "scene/MainAds.h"
#include "scene/Scenes.h"

#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/platform/GoogleMobileAds.h"
#include "engine/platform/MaxSdk.h"
#include "engine/platform/Screen.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/save/SaveManager.h"
#include "framework/ui/UIManager.h"
#include "gameplay/GameManager.h"
#include "services/ads/AdConsent.h"
#include "services/ads/AdsManager.h"
#include "services/ads/google/AdMob.h"
#include "services/ads/max/AppLovinMediationManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace {

// At sixty steps a second the frame counts below read as time: 30 steps are half a second, 120 are
// two seconds.
constexpr float kConsentDt = 1.0f / 60.0f;

// Each test boots the real start scene over an in-memory settings store. The store belongs to the
// fixture and not to an engine, so an answer given in one engine is found by the next one booted
// in the same test. Engines are locals of the test bodies, so they are gone before TearDown resets
// the shared state.
class ConsentInTheScene : public ::testing::Test {
protected:
    // Also called by hand inside a provider loop, so it must stay repeatable: every call installs
    // a new, empty store, and with it a player who has not answered.
    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        store = std::make_shared<engine::MemorySettingsStore>();
        engine::PlayerPrefs::Install(store);
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        AdsManager::ResetForTests();
        scenes::SetAskConsent(true);
    }
    // The consent switch, the provider override and the managers' state are static and outlive the
    // fixture, so they are put back for the tests that run next.
    void TearDown() override {
        scenes::SetAskConsent(false);
        scenes::SetAdProviderOverride(std::nullopt);
        AdsManager::ResetForTests();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
    }

    void Boot(engine::Engine& _engine) {
        scenes::RegisterScenes(_engine);
        ASSERT_TRUE(_engine.LoadScene(scenes::kStartScene));
        // Steps until the main scene is active and has a GameManager, 20 frames at the most; the
        // 30 frames after it let the opened scene settle.
        for (int i = 0; i < 20 && !(_engine.activeScene().name() == scenes::kMainScene && _engine.FindFirstActive<GameManager>()); ++i)
            _engine.Step(kConsentDt);
        Steps(_engine, 30);
    }
    static void Steps(engine::Engine& _engine, int _n) {
        for (int i = 0; i < _n; ++i) _engine.Step(kConsentDt);
    }
    // A finger's tap at the middle of a named element.
    static void Tap(engine::Engine& _engine, const char* _name) {
        // A failed ASSERT leaves only this helper, and the calling test goes on to its own checks.
        engine::GameObject* go = _engine.Find(_name);
        ASSERT_NE(go, nullptr) << _name;
        ASSERT_TRUE(go->activeInHierarchy()) << _name;
        const engine::Vec2 at = go->GetComponent<engine::RectTransform>()->PixelRect().center();
        // The touch is held for two frames, so the press is seen by the game before the release
        // comes.
        engine::Input::BeginTouch(7, at);
        Steps(_engine, 2);
        engine::Input::EndTouch(7);
        Steps(_engine, 40);  // and the window's fade
    }
    // Visits all objects and keeps the first with the name, or returns null; used for windows that
    // may still be hidden.
    static engine::GameObject* FindAny(engine::Engine& _engine, const char* _name) {
        engine::GameObject* found = nullptr;
        _engine.VisitAll([&](engine::GameObject& _go) {
            if (!found && _go.Name() == _name) found = &_go;
        });
        return found;
    }
    // A name that is not found counts as not shown, just like an inactive object.
    static bool Shown(engine::Engine& _engine, const char* _name) {
        engine::GameObject* go = _engine.Find(_name);
        return go && go->activeInHierarchy();
    }
    static int Registrations() {
        int n = 0;
        for (const auto& r : engine::EventTrace::RecordsOf("advert")) n += r.value("what", "") == "registered" ? 1 : 0;
        return n;
    }
    // Empty while nothing is stored, which differs from a stored 0; here 0 means general adverts
    // and 1 personalised ones.
    std::optional<std::int32_t> Stored() const { return store->GetInt(std::string(scenes::kSaveProject) + AdConsent::kKey); }

    std::shared_ptr<engine::MemorySettingsStore> store;
};

TEST_F(ConsentInTheScene, NothingIsAskedOfTheNetworkBeforeTheAnswerWhichIsKeptAndChangedInTheSettings) {
    for (scenes::AdProvider provider : {scenes::AdProvider::Google, scenes::AdProvider::Max}) {
        SCOPED_TRACE(scenes::AdProviderName(provider));
        // Gives the second provider an unanswered store too; without it the first provider's
        // answer would keep the window closed.
        SetUp();
        scenes::SetAdProviderOverride(provider);
        // Lives across both engines of this pass, so registrations add up over the two starts.
        engine::TraceCapture trace;
        {
            engine::Engine engine;
            Boot(engine);
            ASSERT_TRUE(Shown(engine, "window_consent"));
            Steps(engine, 300);  // five seconds of waiting for the answer
            EXPECT_EQ(Registrations(), 0) << "no SDK started before the answer";
            EXPECT_FALSE(AdsManager::IsRewardedAvailable());
            EXPECT_TRUE(engine::AdNetwork::Current()->OnScreen().empty()) << "no banner either";
            // The game behind it takes no touch: the shade covers it.
            EXPECT_FALSE(Shown(engine, "window_settings"));

            Tap(engine, "button_consent_non_personalised");
            EXPECT_FALSE(Shown(engine, "window_consent"));
            EXPECT_EQ(Stored(), 0);
            Steps(engine, 120);
            EXPECT_EQ(Registrations(), 1) << "the provider starts once answered";
        }
        {
            // The next start asks nothing; the settings switch turns personalised adverts on.
            engine::Engine engine;
            Boot(engine);
            EXPECT_FALSE(Shown(engine, "window_consent"));
            // One registration from the first start and one from this, now without waiting for an
            // answer.
            EXPECT_EQ(Registrations(), 2);
            // Opened through the manager, since Tap needs its button active in the hierarchy.
            Brelk::UI::UIManager::ShowWindow(FindAny(engine, "window_settings"));
            Steps(engine, 40);
            Tap(engine, "button_ads_personalised");
            EXPECT_EQ(Stored(), 1);
            // The same button switches back, so the stored value goes 0, 1, 0.
            Tap(engine, "button_ads_personalised");
            EXPECT_EQ(Stored(), 0);
        }
        TearDown();
    }
}

TEST_F(ConsentInTheScene, TheWindowSpeaksThePlayersLanguageAndARunMayAnswerForThePlayer) {
    const std::string language = engine::Device::systemLanguage();
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"English", {"Yes, personalised", "No, general ones"}},
        {"Russian", {"Да, по интересам", "Нет, обычную"}},
    };
    for (const auto& [lang, captions] : cases) {
        SCOPED_TRACE(lang);
        engine::Device::SetSystemLanguage(lang);
        // Nobody answers in this loop, so the store stays empty and each language starts as a
        // first run.
        engine::Engine engine;
        Boot(engine);
        engine::GameObject* window = FindAny(engine, "window_consent");
        ASSERT_NE(window, nullptr);
        std::vector<std::string> texts;
        // The flag takes in inactive children too, so this checks the captions' wording and not
        // their visibility.
        for (engine::Text* t : window->GetComponentsInChildren<engine::Text>(true)) texts.push_back(t->text);
        for (const std::string& caption : captions)
            EXPECT_NE(std::find(texts.begin(), texts.end(), caption), texts.end()) << caption;
    }
    engine::Device::SetSystemLanguage(language);
    // With an answer passed in, the start stores it as 1 and the window stays closed, though
    // asking is switched on.
    scenes::SetAskConsent(true, AdConsent::Answer::Personalised);
    engine::Engine engine;
    Boot(engine);
    EXPECT_FALSE(Shown(engine, "window_consent"));
    EXPECT_EQ(Stored(), 1);
}

}  // namespace
