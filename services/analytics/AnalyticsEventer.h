// The single analytics call. This is a stand-in that only reports each call to the event trace
// (types "seam" and "analytics"); nothing is sent anywhere.
#pragma once

#include <string>
#include <vector>

namespace Nimb {

// One name/value pair of an analytics event.
struct AnalyticsEventer_Parameter {
    std::string name;
    std::string value;
};

// AnalyticsEventer: class-level calls only; holds nothing.
class AnalyticsEventer {
public:
    static void AddLog(const std::string& eventName, const std::vector<AnalyticsEventer_Parameter>& parameters = {});
};

}  // namespace Nimb
