// The window a purchase opens when the money does not reach its price: the same offer as the gift
// (a fixed amount for a rewarded advert), without the analytics event.
#pragma once

#include "screens/GiftWindow.h"

// NotEnoughtMoneyWindow: a component on the window's root object; see MoneyOfferWindow for its fields
// and what it owns.
class NotEnoughtMoneyWindow : public MoneyOfferWindow {
public:
    void ButtonGetMoney() override;

protected:
    const char* Kind() const override { return "NotEnoughtMoneyWindow"; }
};
