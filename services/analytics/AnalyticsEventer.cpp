/*
 * Carries one analytics call from the game to the registered module. AddLog first writes the trace
 * record, then builds the module's event and forwards it, and with the module's debug flag set
 * also logs the call in readable form.
 */
#include "services/analytics/AnalyticsEventer.h"

#include "services/analytics/Analytics.h"

#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"

namespace Nimb {

std::string AnalyticsEventer_Parameter::ToString() const {
    return "Name = <color=cyan>" + parameterName + "</color>    ,    Value = <color=yellow>" + parameterValue + "</color>";
}

void detail::TraceEvent(const std::string& _eventName, const std::vector<AnalyticsEventer_Parameter>& _parameters, bool _sent) {
    engine::EventTrace::Emit("analytics", [&](nlohmann::json& _j) {
        nlohmann::json params = nlohmann::json::object();
        // A repeated name keeps only its last value in the trace, while the event sent to the
        // module keeps both entries.
        for (const auto& p : _parameters) params[p.parameterName] = p.parameterValue;
        _j["event"] = _eventName;
        _j["params"] = std::move(params);
        _j["sent"] = _sent;
    });
}

void AnalyticsEventer::AddLog(const std::string& _eventName, const std::vector<AnalyticsEventer_Parameter>& _parameters) {
    Analytics* module = Analytics::Instance();
    // Traced before the null check, so a call made without a module is still recorded, with "sent"
    // false.
    detail::TraceEvent(_eventName, _parameters, module != nullptr);
    if (!module) return;
    AnalitycsEvent event(_eventName);
    // Values are passed as text; the number reading of AnalitycsParameter is not used on this
    // path.
    for (const auto& p : _parameters) event.AddParameter(engine::AnalyticsParameter{p.parameterName, p.parameterValue});
    module->AddLog(event);
    if (!module->debug) return;
    std::string line = "EventName = <color=white>" + _eventName + "</color>";
    for (const auto& p : _parameters) line += "\n" + p.ToString();
    engine::Log::Info("{}", line);
}

}  // namespace Nimb
