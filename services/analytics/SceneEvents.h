// Events sent from the scene itself: once per installation at creation (EventOnAwake), and by a
// button bound to Analytics_OnClickSendEvent.
#pragma once

#include "services/analytics/AnalyticsEventer.h"

#include "engine/core/Component.h"

#include <string>
#include <vector>

// EventOnAwake: at creation, with `oneshotEvent` set and no stored setting named
// prefixKey + eventName, sends `eventName` (no parameters) to the registered analytics module and
// stores 1 under that name in the platform's stored settings. Nothing without a module.
class EventOnAwake : public engine::Component {
public:
    std::string eventName;
    bool oneshotEvent = false;
    std::string prefixKey;

    void Awake() override;
};

// Analytics_OnClickSendEvent: sends `eventName` with `parameters` when its button is pressed.
class Analytics_OnClickSendEvent : public engine::Component {
public:
    std::string eventName;
    std::vector<Nimb::AnalyticsEventer_Parameter> parameters;

    void OnClick();
    void LogEvent();
};
