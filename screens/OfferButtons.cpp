/*
 * Hides or shows the rewarded button and moves its neighbour to match.
 */
#include "screens/OfferButtons.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

void OfferPair::Show(engine::Button* _kept, engine::Button* _offer, bool _offered) {
    if (_offer) _offer->gameObject().SetActive(_offered);
    auto* kept = _kept ? _kept->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    auto* offer = _offer ? _offer->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    if (!kept || !offer) return;
    if (!read_) {
        read_ = true;
        // Read before the kept button first moves: places 100 and 300 keep their middle at 200,
        // where reading again later would creep toward 300.
        keptX_ = kept->anchoredPosition().x;
        offerX_ = offer->anchoredPosition().x;
    }
    const float x = _offered ? keptX_ : 0.5f * (keptX_ + offerX_);
    kept->SetAnchoredPosition({x, kept->anchoredPosition().y});
}
