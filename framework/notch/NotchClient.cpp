/*
 * Turns the screen's safe area into panel anchors. Start runs ApplySafeArea, which gathers the
 * screen and system values and passes them to SafeAreaAnchors; that divides pixels by the screen
 * size and scales the top edge by the factor TopFactorFor finds from the API level. The free
 * functions work on their parameters alone, so engine state is touched in ApplySafeArea only.
 */
#include "framework/notch/NotchClient.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Device.h"
#include "engine/ui/RectTransform.h"

#include <charconv>

namespace Brelk::Notch {
namespace {

bool IsBlank(char _c) { return _c == ' ' || _c == '\t' || _c == '\n' || _c == '\r' || _c == '\v' || _c == '\f'; }

}  // namespace

std::optional<int> ApiLevelFromDescription(std::string_view _description) {
    const std::size_t hyphen = _description.find('-');
    if (hyphen == std::string_view::npos) return std::nullopt;
    // For "API-27 (" this takes "27 ", which the trimming below cuts to "27".
    std::string_view digits = _description.substr(hyphen + 1, 3);  // fewer at the end of the text
    while (!digits.empty() && IsBlank(digits.front())) digits.remove_prefix(1);
    while (!digits.empty() && IsBlank(digits.back())) digits.remove_suffix(1);
    // from_chars does not accept a leading '+', so it is taken off first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    int level = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), level, 10);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return level;
}

float TopFactorFor(std::string_view _description) {
    const std::optional<int> level = ApiLevelFromDescription(_description);
    return level && (*level == 26 || *level == 27) ? 0.95f : 1.0f;
}

SafeAnchors SafeAreaAnchors(engine::SafeArea _area, int _width, int _height, std::string_view _description) {
    if (_width <= 0 || _height <= 0) return {};
    const float w = static_cast<float>(_width);
    const float h = static_cast<float>(_height);
    const float f = TopFactorFor(_description);
    SafeAnchors anchors;
    anchors.min = {_area.x / w, _area.y / h};
    // The factor scales the height of the top edge above the screen's bottom: a full-screen area
    // on API level 27 gets a top anchor of 0.95.
    anchors.max = {(_area.x + _area.width) / w, f * (_area.y + _area.height) / h};
    return anchors;
}

void NotchClient::Start() { ApplySafeArea(); }

void NotchClient::ApplySafeArea() {
    auto* rect = gameObject().GetComponent<engine::RectTransform>();
    if (!rect) return;
    const SafeAnchors anchors = SafeAreaAnchors(engine::Screen::safeArea(), engine::Screen::width(),
                                                engine::Screen::height(), engine::Device::operatingSystem());
    rect->SetAnchors(anchors.min, anchors.max);
}

}  // namespace Brelk::Notch
