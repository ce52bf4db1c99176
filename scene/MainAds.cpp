#include "scene/MainAds.h"

#include "scene/MainSceneData.h"

#include "engine/core/GameObject.h"
#include "engine/platform/AdNetwork.h"
#include "services/ads/AdsManager.h"
#include "services/ads/google/AdMob.h"
#include "services/ads/max/AppLovinMediationManager.h"

namespace scenes {

namespace {

// --- the scene's data ---

// The provider this scene holds.
constexpr AdProvider kSceneProvider = AdProvider::Google;

// The façade's settings in this scene. The identifiers are the desktop build's, answered by the
// simulated network; a phone build carries the operator's own. The cool-down between interstitials,
// the pacing and the network's pay are tunable (MainSceneData).
struct FacadeData {
    bool useLogging = false;
    bool dntDestroyOnLoad = false;
    bool isTesting = false;
    const char* bannerID;
    const char* interstitialID;
    const char* rewardedID;
    const char* sdkKey;
};

constexpr FacadeData kFacade{false, false, false, "desktop-banner", "desktop-interstitial", "desktop-rewarded",
                             "desktop-sdk-key"};

// The Google provider's banner follows the safe area's width.
constexpr bool kGoogleAdaptiveBanner = true;

// The providers' own settings in this scene (each takes the identifiers from the façade at its start,
// but MAX starts its SDK with its own key first).
constexpr bool kGoogleReloadIfNotLoaded = true;
constexpr const char* kMaxSdkKey = kFacade.sdkKey;

constexpr const char* kFacadeObject = "ads_manager";
constexpr const char* kProviderObject = "ads_provider";

std::optional<AdProvider>& Override() {
    static std::optional<AdProvider> chosen;
    return chosen;
}

bool& PacingOn() {
    static bool on = true;
    return on;
}

struct ConsentSwitch {
    bool ask = false;
    std::optional<AdConsent::Answer> answer;
};
ConsentSwitch& Consent() {
    static ConsentSwitch consent;
    return consent;
}

// The scene's adverts are not for children.
constexpr bool kChildDirected = false;

}  // namespace

bool ParseAdProvider(std::string_view _text, AdProvider& _out) {
    for (AdProvider p : {AdProvider::Google, AdProvider::Max, AdProvider::None})
        if (_text == AdProviderName(p)) {
            _out = p;
            return true;
        }
    return false;
}

const char* AdProviderName(AdProvider _provider) {
    switch (_provider) {
        case AdProvider::Google: return "google";
        case AdProvider::Max: return "max";
        case AdProvider::None: return "none";
    }
    return "none";
}

void SetAdProviderOverride(std::optional<AdProvider> _provider) { Override() = _provider; }
std::optional<AdProvider> AdProviderOverride() { return Override(); }
void SetAdPacing(bool _on) { PacingOn() = _on; }
bool AdPacing() { return PacingOn(); }
void SetAskConsent(bool _ask, std::optional<AdConsent::Answer> _answerForRun) { Consent() = {_ask, _answerForRun}; }
bool AskConsent() { return Consent().ask; }
std::optional<AdConsent::Answer> ConsentAnswerForRun() { return Consent().answer; }

AdsParts BuildAds(engine::Engine& _e) {
    AdsParts parts;
    const MainSceneData::AdTuning& tuning = MainSceneData::MainAdTuning();
    parts.facade = _e.CreateObject(kFacadeObject)->AddComponentWith<AdsManager>([&](AdsManager& _a) {
        _a.useLogging = kFacade.useLogging;
        _a.dntDestroyOnLoad = kFacade.dntDestroyOnLoad;
        _a.isTesting = kFacade.isTesting;
        _a.timeBetweenIntBanner = tuning.timeBetweenIntBanner;
        _a.SetKeys(kFacade.bannerID, kFacade.interstitialID, kFacade.rewardedID, kFacade.sdkKey);
        _a.askConsent = Consent().ask;
        _a.tagForChildDirectedTreatment = kChildDirected;
        if (PacingOn()) {
            _a.maxInterstitialsPerSession = tuning.maxInterstitialsPerSession;
            _a.noInterstitialAfterInstall = tuning.noInterstitialAfterInstall;
            _a.noInterstitialAtSessionStart = tuning.noInterstitialAtSessionStart;
        }
    });
    if (engine::AdNetwork* network = engine::AdNetwork::Current()) {
        network->settings.ecpm[0] = tuning.ecpmBanner;
        network->settings.ecpm[1] = tuning.ecpmInterstitial;
        network->settings.ecpm[2] = tuning.ecpmRewarded;
    }
    parts.chosen = Override().value_or(kSceneProvider);
    switch (parts.chosen) {
        case AdProvider::Google:
            parts.provider = _e.CreateObject(kProviderObject)->AddComponentWith<AdMob>([](AdMob& _m) {
                _m.reloadBannersIfNotLoaded = kGoogleReloadIfNotLoaded;
                _m.adaptiveBanner = kGoogleAdaptiveBanner;
            });
            break;
        case AdProvider::Max:
            parts.provider = _e.CreateObject(kProviderObject)->AddComponentWith<AppLovinMediationManager>(
                [](AppLovinMediationManager& _m) { _m.MaxSdkKey = kMaxSdkKey; });
            break;
        case AdProvider::None: break;
    }
    return parts;
}

}  // namespace scenes
