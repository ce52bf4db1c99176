// The game's currencies in one place, and the sounds of their changes.
#pragma once

#include "framework/Singleton.h"
#include "framework/currency/Currency.h"
#include "framework/currency/CurrencyAnimation.h"

#include "engine/core/Object.h"

namespace Brelk::Currency {

// CurrencyManager: single instance (ProtectedSingleton), reached through Money() and Crystal().
// Holds the two currencies as borrowed scene references (either may be missing: the accessors then
// return nullptr and callers check). When created it subscribes the audio manager's clips to them:
// spent, not-enough, burst start and coin arrival (money: spentMoney, notEnoughMoney, spawnMoney,
// addCoin; crystal: spentCrystal, notEnoughCrystal, spawnCrystal, addCrystal), the last two on each
// currency's CurrencyAnimation. The subscriptions are guarded by this manager.
class CurrencyManager : public Brelk::ProtectedSingleton<CurrencyManager> {
public:
    // --- scene data ---
    engine::Ref<Currency> money, crystal;

    // The scene's money (crystal) currency, or nullptr when it has none.
    static Currency* Money();
    static Currency* Crystal();

    Currency* MoneyLocal() const { return money.Get(); }
    Currency* CrystalLocal() const { return crystal.Get(); }

protected:
    void Awake() override;

private:
    // The audio manager's clip fields a currency's notifications play.
    struct Clips;
    void Wire(Currency* _currency, const Clips& _clips);
};

}  // namespace Brelk::Currency
