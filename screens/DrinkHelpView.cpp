/*
 * Apply copies the option into help_ when it changes, and LateUpdate works out the badges from it
 * and the rack's current ids.
 */
#include "screens/DrinkHelpView.h"

#include "framework/access/Options.h"
#include "gameplay/BottleManager.h"

#include "engine/core/GameObject.h"

namespace {

using Brelk::Access::Options;

}  // namespace

void DrinkHelpView::Start() {
    engine::Ref<DrinkHelpView> self(this);
    Options::changed().Subscribe(*this, [self] {
        if (DrinkHelpView* v = self.Get()) v->Apply();
    });
    Apply();
}

void DrinkHelpView::Apply() {
    // The painter leaves textures already painted as asked alone.
    help_ = Options::ColourHelp();
    if (paint) paint(help_);
}

void DrinkHelpView::LateUpdate() {
    const BottleManager* r = rack.Get();
    const int ids[3] = {r ? r->MilkId() : -1, r ? r->CoffeeId() : -1, r ? r->SyrupId() : -1};
    for (size_t i = 0; i < badges.size(); ++i) {
        engine::Image* badge = badges[i].Get();
        if (!badge) continue;
        const int id = ids[i];
        // No rack or drink (-1), an id past the sprite list and an empty sprite slot all hide the
        // badge.
        const bool shown = help_ && id >= 0 && id < static_cast<int>(badgeSprites.size()) && badgeSprites[static_cast<size_t>(id)];
        if (shown) badge->sprite = badgeSprites[static_cast<size_t>(id)];
        // SetActive is called only on a real change, not every frame.
        if (badge->gameObject().activeSelf() != shown) badge->gameObject().SetActive(shown);
    }
}
