#include "framework/currency/Currency.h"

#include "framework/currency/CurrencyAnimation.h"
#include "framework/save/SaveManager.h"
#include "framework/vibrate/VibrateManager.h"

#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace Brelk::Currency {
namespace {

constexpr std::int64_t kMaxAmount = std::numeric_limits<std::int32_t>::max();

int Clamped(std::int64_t _value) {
    if (_value < 0) return 0;
    if (_value > kMaxAmount) return static_cast<int>(kMaxAmount);
    return static_cast<int>(_value);
}

// The integer a text holds (surrounding spaces allowed), widened so that values past the 32-bit
// range are still recognised; nullopt for anything else. Digits past the 64-bit range read as
// that range's end, which clamps the same way.
std::optional<std::int64_t> ParseInteger(const std::string& _text) {
    size_t first = 0, last = _text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(_text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(_text[last - 1]))) --last;
    if (first == last) return std::nullopt;
    const char* begin = _text.data() + first;
    const char* end = _text.data() + last;
    if (*begin == '+') ++begin;
    std::int64_t value = 0;
    auto [stop, ec] = std::from_chars(begin, end, value);
    if (stop != end) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        return *begin == '-' ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    if (ec != std::errc()) return std::nullopt;
    return value;
}

}  // namespace

void Currency::Awake() {
    currentValue = ReadStored();
}

void Currency::Start() {
    OnChanging.Raise(currentValue);
    // After the currency manager's refusal sound (subscribed when the manager was created).
    OnNotEnough.Subscribe(*this, [] { Brelk::Vibrate::VibrateManager::VibrateNope(); });
}

int Currency::ReadStored() const {
    const std::string stored = Save::SaveManager::GetKeyProject() + saveKey;
    const engine::SettingsStore& store = engine::PlayerPrefs::Store();
    if (!store.HasKey(stored)) return startValue;
    if (std::optional<std::int32_t> v = store.GetInt(stored)) {
        if (*v >= 0) return *v;
        engine::Log::Warning("Currency: the stored amount \"{}\" is {}, below 0; read as 0", stored, *v);
        return 0;
    }
    if (std::optional<std::string> text = store.GetString(stored)) {
        if (std::optional<std::int64_t> number = ParseInteger(*text)) {
            const int amount = Clamped(*number);
            engine::Log::Warning("Currency: the stored amount \"{}\" is the text \"{}\"; read as {}", stored, *text,
                                 amount);
            return amount;
        }
        engine::Log::Warning(
            "Currency: the stored amount \"{}\" is the text \"{}\", not a number; read as the start "
            "value {}",
            stored, *text, startValue);
        return startValue;
    }
    if (std::optional<float> f = store.GetFloat(stored)) {
        engine::Log::Warning(
            "Currency: the stored amount \"{}\" is the float {}, not an integer; read as the start "
            "value {}",
            stored, *f, startValue);
        return startValue;
    }
    engine::Log::Warning(
        "Currency: the stored amount \"{}\" has a type that cannot be read; read as the start value {}", stored,
        startValue);
    return startValue;
}

void Currency::SetCurrentValue(int _value) {
    if (_value < 0) {
        engine::Log::Warning("Currency: amount {} is below 0; set as 0", _value);
        _value = 0;
    }
    if (_value > currentValue) {
        OnAdding.Raise(_value - currentValue);
    } else if (_value < currentValue) {
        OnSpent.Raise();
    }
    currentValue = _value;
    OnChanging.Raise(currentValue);
    Save::SaveManager::SetKey(saveKey, currentValue);
}

void Currency::Init(const std::string& _saveKey) {
    saveKey = _saveKey;
}

bool Currency::Check(int _value) {
    if (currentValue >= _value) return true;
    OnNotEnough.Raise();
    return false;
}

int Currency::Plus(int _value) const {
    return Clamped(static_cast<std::int64_t>(currentValue) + _value);
}

void Currency::Add(int _value, engine::GameObject* _startPosition) {
    if (_value <= 0) return;
    CurrencyAnimation* animation = currencyAnimation.Get();
    if (!animation) {
        engine::Log::Warning("Currency: no fly animation; {} is added at once", _value);
        AddWithoutAnimation(_value);
        return;
    }
    const engine::Ref<Currency> self(this);
    animation->Play(
        [self, _value] {
            if (Currency* c = self.Get()) c->SetCurrentValue(c->Plus(_value));
        },
        _startPosition);
}

void Currency::AddWithoutAnimation(int _value) {
    if (_value > 0) SetCurrentValue(Plus(_value));
}

bool Currency::Take(int _value) {
    if (_value < 0) return false;
    if (currentValue >= _value) {
        SetCurrentValue(currentValue - _value);
        return true;
    }
    OnNotEnough.Raise();
    return false;
}

}  // namespace Brelk::Currency
