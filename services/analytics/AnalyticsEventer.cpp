#include "services/analytics/AnalyticsEventer.h"

#include "engine/core/EventTrace.h"

namespace Nimb {

void AnalyticsEventer::AddLog(const std::string& eventName, const std::vector<AnalyticsEventer_Parameter>& parameters) {
    if (!engine::EventTrace::Enabled()) return;
    nlohmann::json args = nlohmann::json::array({eventName, nlohmann::json::array()});
    nlohmann::json params = nlohmann::json::object();
    for (const auto& p : parameters) {
        args[1].push_back({{"name", p.name}, {"value", p.value}});
        params[p.name] = p.value;
    }
    engine::EventTrace::Emit("seam", {{"call", "AnalyticsEventer.AddLog"}, {"args", std::move(args)}});
    engine::EventTrace::Emit("analytics", {{"event", eventName}, {"params", std::move(params)}});
}

}  // namespace Nimb
