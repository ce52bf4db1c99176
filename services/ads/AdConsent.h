// The player's answer to the consent window: whether the adverts may be personalised. It is stored
// under "AdsConsent" (1 personalised, 0 not; absent while the player has not answered), asked at the
// first start when the scene's façade says so (AdsManager::askConsent), changed from the settings,
// and read by both providers for every request they make (and, while it is unanswered there, they make
// none).
#pragma once

#include "engine/core/Signal.h"

#include <string_view>

class AdConsent {
public:
    enum class Answer { None, Personalised, NonPersonalised };
    static constexpr const char* kKey = "AdsConsent";

    // The stored answer; a stored value other than 0 or 1 reads as none (with one log line a run), so
    // the player is asked again.
    static Answer Current();
    static bool Answered() { return Current() != Answer::None; }
    static bool Personalised() { return Current() == Answer::Personalised; }
    // Stores the answer (None forgets it) and raises Changed.
    static void Set(Answer answer);
    static engine::Signal<>& Changed();
    // "personalised", "non-personalised", "none".
    static std::string_view Name(Answer answer);
    // The reverse of Name for "personalised" and "non-personalised"; false for anything else.
    static bool Parse(std::string_view text, Answer& out);
};
