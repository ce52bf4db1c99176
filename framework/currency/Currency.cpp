/*
 * Holds one amount and funnels each change of it through SetCurrentValue, which raises the signals
 * and writes the save store. Add hands the payment to the fly animation as a callback and counts
 * it in `arriving` until that callback runs; without an animation it pays directly. Init has to
 * run before Awake for its key to be the one the amount is read from.
 */
#include "framework/currency/Currency.h"

#include "framework/currency/CurrencyAnimation.h"
#include "framework/save/SaveManager.h"
#include "framework/vibrate/VibrateManager.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Brelk::Currency {
namespace {

constexpr std::int64_t kMaxAmount = std::numeric_limits<std::int32_t>::max();

// Takes 64 bits so that callers can add two ints without overflow and have the sum cut afterwards:
// 2,147,483,647 + 10 comes back as 2,147,483,647.
int Clamped(std::int64_t _value) {
    if (_value < 0) return 0;
    if (_value > kMaxAmount) return static_cast<int>(kMaxAmount);
    return static_cast<int>(_value);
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
    return Save::SaveManager::GetKeyChecked(saveKey, startValue, "Currency", 0, static_cast<int>(kMaxAmount));
}

void Currency::SetCurrentValue(int _value) {
    if (_value < 0) {
        engine::Log::Warning("Currency: amount {} is below 0; set as 0", _value);
        _value = 0;
    }
    if (_value > currentValue) {
        // Raised before the assignment below, since the increase is the difference to the old
        // amount. Setting an equal amount raises neither this nor OnSpent, but still raises
        // OnChanging and saves.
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

void Currency::Add(int _value, engine::GameObject* _startPosition, std::function<void()> _landed) {
    if (_value <= 0) {
        if (_landed) _landed();
        return;
    }
    CurrencyAnimation* animation = currencyAnimation.Get();
    if (!animation) {
        engine::Log::Warning("Currency: no fly animation; {} is added at once", _value);
        AddWithoutAnimation(_value);
        if (_landed) _landed();
        return;
    }
    const engine::Ref<Currency> self(this);
    arriving = Clamped(static_cast<std::int64_t>(arriving) + _value);
    animation->Play(
        [self, _value, landed = std::move(_landed)] {
            Currency* c = self.Get();
            if (!c) return;
            // `arriving` saturates, so it can hold less than the bursts in flight add up to. Two
            // earnings of 2,000,000,000 count as 2,147,483,647; the first landing leaves
            // 147,483,647 and the second would go below 0 without the max.
            c->arriving = std::max(0, c->arriving - _value);
            c->SetCurrentValue(c->Plus(_value));
            if (landed) landed();
        },
        _startPosition);
}

void Currency::AddWithoutAnimation(int _value) {
    if (_value > 0) SetCurrentValue(Plus(_value));
}

bool Currency::Take(int _value) {
    if (_value < 0) return false;
    if (currentValue >= _value) {
        // `_value` lies between 0 and the amount here, so the result is never negative and the set
        // raises OnSpent, or neither signal for a payment of 0.
        SetCurrentValue(currentValue - _value);
        return true;
    }
    OnNotEnough.Raise();
    return false;
}

}  // namespace Brelk::Currency
