#include "progression/shop/ShopManager.h"

#include "engine/core/EventTrace.h"

void ShopManager::SetCup() {
    engine::EventTrace::Emit("seam", [](nlohmann::json& j) {
        j["call"] = "ShopManager.SetCup";
        j["args"] = nlohmann::json::array();
    });
}
