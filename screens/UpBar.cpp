#include "screens/UpBar.h"

#include "framework/currency/CurrencyManager.h"
#include "gameplay/GameManager.h"
#include "progression/localisation/LocalizationBase.h"

#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

#include <fmt/format.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace {

constexpr const char* kDayKey = "Day";

// The label's text as a 32-bit decimal integer, or nullopt.
std::optional<std::int32_t> ParseCount(const std::string& _text) {
    std::int32_t value = 0;
    const char* first = _text.data();
    const char* last = first + _text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

}  // namespace

void UpBar::Awake() {
    Brelk::UI::UIManager::Instance()->OnChangeViewMoney.Subscribe(
        *this, [this](const Brelk::UI::UIManager::ElementState* _state) { ChangeViewMoney(_state); });
    if (Brelk::Currency::Currency* money = Brelk::Currency::CurrencyManager::Money()) {
        money->OnChanging.Subscribe(*this, [this](int _count) { ChangeMoney(_count); });
    } else {
        engine::Log::Warning("UpBar: the scene has no money currency; the money label stays as it is");
    }
    GameManager::Instance()->OnLevelChange().Subscribe(*this, [this](int _level) { ChangeLevel(_level); });
}

void UpBar::ChangeViewMoney(const Brelk::UI::UIManager::ElementState* _state) {
    engine::GameObject* panel = background.Get();
    if (!panel) return;
    panel->SetActive(_state && _state->ShowType == Brelk::UI::UIManager::EnTypeShow::SHOW);
}

void UpBar::ChangeMoney(int _count) {
    engine::Text* label = moneyView.Get();
    if (!label) return;
    // The new count takes over from the one in progress, which would otherwise write its own end
    // in the frame both finish and might leave the older amount on the label.
    count.Kill();
    const std::optional<std::int32_t> shown = ParseCount(label->text);
    if (!shown) {
        engine::Log::Warning("UpBar: the money label holds \"{}\", not a number; it shows {} at once", label->text,
                             _count);
        label->text = std::to_string(_count);
        return;
    }
    // Counted as a float and rounded here: an int tween carries its value in a float, which cannot
    // hold every amount near the 32-bit limit exactly; the end writes the exact amount.
    const int from = *shown;
    const std::int64_t low = std::min<std::int64_t>(from, _count);
    const std::int64_t high = std::max<std::int64_t>(from, _count);
    const engine::Ref<engine::Text> view(label);
    auto write = [view](std::int64_t _value) {
        if (engine::Text* t = view.Get()) t->text = std::to_string(_value);
    };
    count = engine::Tweens::To<float>(
                [from] { return static_cast<float>(from); },
                [write, low, high](float _value) { write(std::clamp<std::int64_t>(std::llround(_value), low, high)); },
                static_cast<float>(_count), animationTime)
                .SetTarget(label)
                .OnComplete([write, _count] { write(_count); });
}

void UpBar::ChangeLevel(int _level) {
    engine::Text* label = levelView.Get();
    if (!label) return;
    std::optional<std::string> day = LocalizationBase::GetTranslate(kDayKey);
    if (!day) {
        if (!warnedDay)
            engine::Log::Warning("UpBar: no translation of \"{}\"; the day label shows the key itself", kDayKey);
        warnedDay = true;
        day = kDayKey;
    }
    label->text = fmt::format("{} {}", *day, _level);
}
