// The adverts' part of the scene "Main": the advert façade with its settings and the one provider the
// scene chooses (Google Mobile Ads or AppLovin MAX), or none. The choice and the identifiers are the
// scene's data (at the top of MainAds.cpp); `cafe --ads` overrides the choice for a run.
#pragma once

#include "engine/core/Engine.h"
#include "services/ads/AdConsent.h"

#include <optional>
#include <string_view>

class AdsManager;
class IAds;

namespace scenes {

enum class AdProvider { Google, Max, None };

// "google", "max", "none" to a provider; false for anything else.
bool ParseAdProvider(std::string_view _text, AdProvider& _out);
const char* AdProviderName(AdProvider _provider);

// Replaces the scene's choice of provider for the scenes built from now on; nullopt gives it back.
void SetAdProviderOverride(std::optional<AdProvider> _provider);
std::optional<AdProvider> AdProviderOverride();

// Whether the scenes built from now on pace interstitials as the scene says (a cap per session, none
// in the first day after the first start or the first minute of a session); off, only the cool-down
// holds them back (runs that exercise interstitials in a fresh game).
void SetAdPacing(bool _on);
bool AdPacing();

// Whether the scenes built from now on ask the player for consent to personalised adverts before the
// first advert request (the scene's façade setting). The game asks; scenes built without it (tests of
// their parts) start their providers at once. `_answerForRun`: stored in place of the window's answer
// when none is stored yet (a run that needs no window).
void SetAskConsent(bool _ask, std::optional<AdConsent::Answer> _answerForRun = std::nullopt);
bool AskConsent();
std::optional<AdConsent::Answer> ConsentAnswerForRun();

// What the builder made.
struct AdsParts {
    AdsManager* facade = nullptr;
    IAds* provider = nullptr;  // nullptr when the choice is none
    AdProvider chosen = AdProvider::None;
};

// Builds the façade ("ads_manager", a root object) and, on its own root object, the provider of the
// scene's choice (or of the override). The provider registers with the façade when its SDK has started.
AdsParts BuildAds(engine::Engine& _e);

}  // namespace scenes
