#include "gameplay/TutorialManager.h"

#include "engine/core/EventTrace.h"

bool TutorialManager::CheckTutorialCup(int _level, int _sublevel) {
    engine::EventTrace::Emit("seam", [&](nlohmann::json& j) {
        j["call"] = "TutorialManager.CheckTutorialCup";
        j["args"] = nlohmann::json::array({_level, _sublevel});
    });
    return false;
}

void TutorialManager::UpdateHandPosition() {
    engine::EventTrace::Emit("seam", [](nlohmann::json& j) {
        j["call"] = "TutorialManager.UpdateHandPosition";
        j["args"] = nlohmann::json::array();
    });
}

void TutorialManager::UpdateHandShow(bool _show) {
    engine::EventTrace::Emit("seam", [&](nlohmann::json& j) {
        j["call"] = "TutorialManager.UpdateHandShow";
        j["args"] = nlohmann::json::array({_show});
    });
}
