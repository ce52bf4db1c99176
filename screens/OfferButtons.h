// A pair of buttons side by side of which one offers a reward paid by a rewarded advert.
#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Button.h"

// OfferPair: a value held by a window. While the offer is not shown, the other button stands alone
// in the middle of the pair's places; the places are read from the buttons the first time. The
// buttons are borrowed references (a missing one is skipped).
class OfferPair {
public:
    // Shows the offer when `_offered`, else hides it and centres the other button.
    void Show(engine::Button* _kept, engine::Button* _offer, bool _offered);

private:
    bool read_ = false;
    float keptX_ = 0;
    float offerX_ = 0;
};
