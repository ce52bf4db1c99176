// Bodies of the result window stand-ins: each call is reported to the event trace.
#include "screens/CompleteWindow.h"
#include "screens/FinishWindowAnimation.h"
#include "screens/LoseWindow.h"
#include "screens/WinWindow.h"

#include "engine/core/EventTrace.h"
#include "engine/tween/Tweens.h"
#include "framework/ui/UIManager.h"

namespace {

// Keeps the order of the levels and drops everything but the percentage; an empty list gives an
// empty array.
nlohmann::json Percents(const std::vector<GameManager::TotalLevelData>& _data) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& d : _data) out.push_back(d.percent);
    return out;
}

// The lambda borrows both parameters and moves the arguments out, so it may run once, before
// Report returns.
void Report(const char* _call, nlohmann::json _args) {
    engine::EventTrace::Emit("seam", [&](nlohmann::json& j) {
        j["call"] = _call;
        j["args"] = std::move(_args);
    });
}

}  // namespace

// The arguments are an array even for a single value: 80 is reported as [80].
void CompleteWindow::Init(int _percent) { Report("CompleteWindow.Init", nlohmann::json::array({_percent})); }

void CompleteWindow::OnEnable() {
    // Closes the top window of the screen manager; the timer is never killed.
    engine::Tweens::Sequence().AppendInterval(timeShowing).AppendCallback([] { Brelk::UI::UIManager::HideWindow(); });
}

void WinWindow::Init(const std::vector<GameManager::TotalLevelData>& _completedLevelsData) {
    // Checked first so that no percentage list is built while tracing is off. Percentages 80 and
    // 95 are reported as [[80,95]], a list inside the argument list.
    if (!engine::EventTrace::Enabled()) return;
    Report("WinWindow.Init", nlohmann::json::array({Percents(_completedLevelsData)}));
}

void FinishWindowAnimation::Init(const std::vector<GameManager::TotalLevelData>& _completedLevelsData) {
    if (!engine::EventTrace::Enabled()) return;
    // The object's name goes first, which tells apart several objects with this component.
    Report("FinishWindowAnimation.Init", nlohmann::json::array({gameObject().Name(), Percents(_completedLevelsData)}));
}
