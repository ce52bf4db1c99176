/*
 * Connects the two currencies' notifications to sounds. Awake hands each currency to Wire with a
 * set of member pointers into AudioManager, and Wire subscribes one PlayClip closure per
 * notification, so the same code serves money and crystal.
 */
#include "framework/currency/CurrencyManager.h"

#include "framework/audio/AudioManager.h"

namespace Brelk::Currency {

using Brelk::Audio::AudioManager;

struct CurrencyManager::Clips {
    AudioManager::Clip AudioManager::*spent;
    AudioManager::Clip AudioManager::*notEnough;
    AudioManager::Clip AudioManager::*spawn;
    AudioManager::Clip AudioManager::*arrive;
};

namespace {

// Plays the audio manager's clip in `_field` as it is at the moment of the notification.
auto PlayClip(AudioManager::Clip AudioManager::*_field) {
    // The closure captures a member pointer and no manager, so wiring does not need an
    // AudioManager instance; it is looked up when the notification fires.
    return [_field] {
        AudioManager* audio = AudioManager::Instance();
        AudioManager::Play(audio->*_field);
    };
}

}  // namespace

Currency* CurrencyManager::Money() {
    return Instance()->MoneyLocal();
}

Currency* CurrencyManager::Crystal() {
    return Instance()->CrystalLocal();
}

void CurrencyManager::Awake() {
    Wire(money.Get(),
         {&AudioManager::spentMoney, &AudioManager::notEnoughMoney, &AudioManager::spawnMoney, &AudioManager::addCoin});
    Wire(crystal.Get(), {&AudioManager::spentCrystal, &AudioManager::notEnoughCrystal, &AudioManager::spawnCrystal,
                         &AudioManager::addCrystal});
}

void CurrencyManager::Wire(Currency* _currency, const Clips& _clips) {
    if (!_currency) return;
    _currency->OnSpent.Subscribe(*this, PlayClip(_clips.spent));
    _currency->OnNotEnough.Subscribe(*this, PlayClip(_clips.notEnough));
    // A currency without an animation keeps its spent and not-enough sounds and goes without the
    // other two.
    if (CurrencyAnimation* animation = _currency->currencyAnimation.Get()) {
        animation->OnSpawnViewCurrency.Subscribe(*this, PlayClip(_clips.spawn));
        animation->OnFinishFlyViewCurrency.Subscribe(*this, PlayClip(_clips.arrive));
    }
}

}  // namespace Brelk::Currency
