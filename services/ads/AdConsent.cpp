/*
 * Keeps the consent answer in the save data and announces changes to it. Nothing is cached:
 * Current reads the save on each call, so an answer written by Set counts from the next read.
 */
#include "services/ads/AdConsent.h"

#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "framework/save/SaveManager.h"

#include <string>

AdConsent::Answer AdConsent::Current() {
    using Brelk::Save::SaveManager;
    const SaveManager::StoredInt stored = SaveManager::ReadInt(kKey);
    if (stored.kind == SaveManager::StoredInt::Kind::Absent) return Answer::None;
    // A stored 1 gives Personalised and 0 gives NonPersonalised; a 2 falls through to the warning
    // and reads as None.
    if (stored.kind != SaveManager::StoredInt::Kind::Unreadable && (stored.value == 0 || stored.value == 1))
        return stored.value == 1 ? Answer::Personalised : Answer::NonPersonalised;
    // Read often (every request): one line a run, and the player is asked again.
    static bool warned = false;
    if (!warned) {
        warned = true;
        engine::Log::Warning("AdConsent: the stored answer ({}) is neither 0 nor 1; read as no answer",
                             stored.kind == SaveManager::StoredInt::Kind::Integer ? std::to_string(stored.value) : stored.held);
    }
    return Answer::None;
}

void AdConsent::Set(Answer answer) {
    using Brelk::Save::SaveManager;
    if (answer == Answer::None) {
        // Removing the key makes Current take its Absent exit, so a forgotten answer logs no
        // warning.
        SaveManager::DeleteKey(kKey);
    } else {
        SaveManager::SetKey(kKey, answer == Answer::Personalised ? 1 : 0);
    }
    engine::EventTrace::Emit("advert", [&](nlohmann::json& j) {
        j["format"] = "consent";
        j["what"] = Name(answer);
    });
    // Raised after the save is updated, so a subscriber that calls Current sees the new answer.
    // Setting the same answer again raises it too.
    if (Changed().HasSubscribers()) Changed().Raise();
}

engine::Signal<>& AdConsent::Changed() {
    static engine::Signal<> changed;
    return changed;
}

std::string_view AdConsent::Name(Answer answer) {
    switch (answer) {
        case Answer::Personalised: return "personalised";
        case Answer::NonPersonalised: return "non-personalised";
        case Answer::None: break;
    }
    return "none";
}

bool AdConsent::Parse(std::string_view text, Answer& out) {
    // None is left out of the list, so the text "none" returns false, and out keeps its old value
    // on failure.
    for (Answer a : {Answer::Personalised, Answer::NonPersonalised})
        if (text == Name(a)) {
            out = a;
            return true;
        }
    return false;
}
