// The single analytics call the game makes: AnalyticsEventer::AddLog(eventName, parameters). It turns
// the call into the analytics module's event and hands it to the registered Nimb::Analytics module
// (nothing is sent when there is none). Every call also leaves an "analytics" event-trace record
// {"event": name, "params": {name: value text}, "sent": whether a module took it}.
#pragma once

#include <string>
#include <vector>

namespace Nimb {

// One name/value pair of an analytics event; the value as text.
struct AnalyticsEventer_Parameter {
    std::string parameterName;
    std::string parameterValue;

    // The readable form of the debug log:
    // "Name = <color=cyan>name</color>    ,    Value = <color=yellow>value</color>".
    std::string ToString() const;
};

// AnalyticsEventer: class-level calls only; holds nothing.
class AnalyticsEventer {
public:
    static void AddLog(const std::string& _eventName, const std::vector<AnalyticsEventer_Parameter>& _parameters = {});
};

namespace detail {
// The "analytics" trace record of one reported event.
void TraceEvent(const std::string& _eventName, const std::vector<AnalyticsEventer_Parameter>& _parameters, bool _sent);
}  // namespace detail

}  // namespace Nimb
