#include "framework/vibrate/VibrateManager.h"

#include "engine/core/EventTrace.h"

namespace Brelk::Vibrate {

void VibrateManager::VibratePop() {
    Instance()->VibratePopLocal();
}

void VibrateManager::VibratePopLocal() {
    engine::EventTrace::Emit("seam", [](nlohmann::json& j) {
        j["call"] = "VibrateManager.VibratePop";
        j["args"] = nlohmann::json::array();
    });
}

}  // namespace Brelk::Vibrate
