// One amount of a currency (the player's money): stored through the save store at every change,
// earned with a flying-coin animation, paid with a check that refuses what the player cannot afford.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"

#include <functional>
#include <string>

namespace engine {
class GameObject;
}

namespace Brelk::Currency {

class CurrencyAnimation;

// Currency: a scene component owning one amount (never below 0). The amount is read from the save
// store in Awake (the save store's component must exist first) and announced with OnChanging in
// Start, so displays subscribed at their creation show it before the first Update; nothing is
// written until the amount changes. Every change goes through SetCurrentValue and is stored at once
// under the save key (empty unless Init sets one: the project prefix alone) as a 32-bit integer.
// A stored value that is no amount (negative, text, a float) is read as a sound one with one log
// line, and left in the store until the amount next changes. Sums saturate at INT32_MAX.
// The fly animation is a borrowed scene reference; without one, Add pays at once.
class Currency : public engine::Component {
public:
    // --- scene data (construction defaults) ---
    // The amount when nothing is stored yet.
    int startValue = 100;
    engine::Ref<CurrencyAnimation> currencyAnimation;

    // Raised with the new amount whenever it is set (and once in Start).
    engine::Signal<int> OnChanging;
    // Raised with the increase when a set raises the amount (subscribers still read the old amount).
    engine::Signal<int> OnAdding;
    // Raised when a set lowers the amount (subscribers still read the old amount).
    engine::Signal<> OnSpent;
    // Raised when a payment or a check fails.
    engine::Signal<> OnNotEnough;

    int Value() const { return currentValue; }
    int CurrentValue() const { return currentValue; }
    // Earnings still flying (added, their burst not over): the amount will be Value() plus this.
    int Arriving() const { return arriving; }
    // Sets the amount: OnAdding or OnSpent, the new amount, OnChanging, then the save. A negative
    // amount is set as 0 (with a warning).
    void SetCurrentValue(int _value);

    // Sets the save key the amount is read from and written to.
    void Init(const std::string& _saveKey);
    const std::string& SaveKey() const { return saveKey; }
    // True when the amount is at least `_value` (any negative value); otherwise OnNotEnough and false.
    bool Check(int _value);
    // Earning shown by the fly animation: the amount rises by `_value` once, when the burst ends
    // (reading the amount at that moment, so bursts running together lose nothing). `_startPosition`
    // may be nullptr (the animation's default start). Nothing for a value of 0 or less. `_landed`
    // runs right after the amount rose (in the same frame, so what it stores is committed with the
    // amount), or at once when nothing is to fly; never when the currency is gone before.
    void Add(int _value, engine::GameObject* _startPosition, std::function<void()> _landed = nullptr);
    // The amount rises by `_value` now; nothing for a value of 0 or less.
    void AddWithoutAnimation(int _value);
    // Payment: a negative value is refused (false, nothing raised); an amount of at least `_value`
    // is lowered by it (true); otherwise OnNotEnough and false.
    bool Take(int _value);

protected:
    void Awake() override;
    void Start() override;

private:
    // The amount the stored value stands for, with one log line for a value that is no amount.
    int ReadStored() const;
    // The amount plus `_value`, saturated at INT32_MAX.
    int Plus(int _value) const;

    int currentValue = 0;
    int arriving = 0;
    std::string saveKey;
};

}  // namespace Brelk::Currency
