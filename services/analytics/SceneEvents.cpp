/*
 * Sends analytics events placed in the scene: the awake path guards itself with a stored flag,
 * while both click entry points forward the same name and parameters.
 */
#include "services/analytics/SceneEvents.h"

#include "services/analytics/Analytics.h"

#include "engine/storage/SettingsStore.h"

void EventOnAwake::Awake() {
    if (!oneshotEvent) return;
    const std::string key = prefixKey + eventName;
    Nimb::Analytics* module = Nimb::Analytics::Instance();
    // Leaving here without a module stores no flag, so the event can still go out at a later
    // creation.
    if (!module || engine::PlayerPrefs::HasKey(key)) return;
    Nimb::detail::TraceEvent(eventName, {}, true);
    module->AddLog(Nimb::AnalitycsEvent(eventName));
    engine::PlayerPrefs::SetInt(key, 1);
}

void Analytics_OnClickSendEvent::OnClick() { Nimb::AnalyticsEventer::AddLog(eventName, parameters); }

void Analytics_OnClickSendEvent::LogEvent() { Nimb::AnalyticsEventer::AddLog(eventName, parameters); }
