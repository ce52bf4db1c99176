// Currencies and their manager. This is a stand-in that only reports each call to the event trace
// (type "seam"); the money is always 0 and never flies.
#pragma once

#include "engine/core/Signal.h"
#include "framework/Singleton.h"

namespace Brelk::Currency {

// Currency: one amount with its notifications. Stand-in: the amount stays 0.
class Currency {
public:
    // Raised when a flying coin animation has reached the money counter.
    engine::Signal<> OnFinishFlyViewCurrency;

    int Value() const;
};

// CurrencyManager: stand-in single instance; owns the money currency.
class CurrencyManager : public Brelk::ProtectedSingleton<CurrencyManager> {
public:
    static Currency* Money();

    Currency* MoneyLocal();

private:
    Currency money_;
};

}  // namespace Brelk::Currency
