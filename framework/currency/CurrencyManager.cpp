#include "framework/currency/CurrencyManager.h"

#include "engine/core/EventTrace.h"

namespace Brelk::Currency {

int Currency::Value() const {
    engine::EventTrace::Emit("seam", [](nlohmann::json& j) {
        j["call"] = "Currency.Value";
        j["args"] = nlohmann::json::array();
    });
    return 0;
}

Currency* CurrencyManager::Money() {
    return Instance()->MoneyLocal();
}

Currency* CurrencyManager::MoneyLocal() {
    engine::EventTrace::Emit("seam", [](nlohmann::json& j) {
        j["call"] = "CurrencyManager.Money";
        j["args"] = nlohmann::json::array();
    });
    return &money_;
}

}  // namespace Brelk::Currency
