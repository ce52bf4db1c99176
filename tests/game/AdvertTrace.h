// The "advert" trace records the advert façade leaves: requests and their outcomes by format.
#pragma once

#include "engine/core/EventTrace.h"

#include <string_view>
#include <vector>

namespace game_test {

// The records of one format ("interstitial", "rewarded", "banner") and kind ("request", "ignored", ...).
inline std::vector<nlohmann::json> AdvertRecords(std::string_view _format, std::string_view _what) {
    std::vector<nlohmann::json> out;
    for (const auto& r : engine::EventTrace::RecordsOf("advert"))
        if (r.value("format", "") == _format && r.value("what", "") == _what) out.push_back(r);
    return out;
}

inline std::vector<nlohmann::json> InterstitialRequests() { return AdvertRecords("interstitial", "request"); }

}  // namespace game_test
