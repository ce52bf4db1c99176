/*
 * Lets the player flip settings, opens the outside links and gives the main light its stored
 * shadow mode at wake. Awake ties the buttons to their handlers; a switch handler changes the
 * setting where it is kept and then calls UpdateButtonsView, which reads the settings afresh, so
 * the window holds no copy that could go stale. OnEnable redraws the icons and replays the
 * slide-in. The window and StoredShadowMode meet only through the shadow key, which both read with
 * a default of 1.
 */
#include "screens/SettingsWindow.h"

#include "screens/LeftHand.h"
#include "services/ads/AdConsent.h"

#include "framework/access/Options.h"
#include "framework/audio/AudioManager.h"
#include "framework/save/SaveManager.h"
#include "framework/vibrate/VibrateManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"

namespace {

using Brelk::Audio::AudioManager;

// A missing image is skipped, but a missing sprite is assigned as it is, so a caller wanting a
// fallback sprite must choose it beforehand.
void ShowIcon(const engine::Ref<engine::Image>& _icon, bool _on, const std::shared_ptr<engine::Sprite>& _spriteOn,
              const std::shared_ptr<engine::Sprite>& _spriteOff) {
    if (engine::Image* image = _icon.Get()) image->sprite = _on ? _spriteOn : _spriteOff;
}

// The callback keeps a plain reference to the window, so it must not run once the window is
// destroyed.
void Subscribe(SettingsWindow& _window, const engine::Ref<engine::Button>& _button, void (SettingsWindow::*_method)()) {
    if (engine::Button* b = _button.Get()) b->onClick.Subscribe(_window, [&_window, _method] { (_window.*_method)(); });
}

void PlayTap() { AudioManager::Play(AudioManager::Instance()->tapButton); }

}  // namespace

bool SettingsWindow::IsShadowOn() { return Brelk::Save::SaveManager::GetKeyChecked(kShadowKey, 1, "SettingsWindow") == 1; }

std::string SettingsWindow::StoreAddress() {
    const std::string& id = engine::Application::identifier();
    return id.empty() ? std::string() : kStorePrefix + id;
}

void SettingsWindow::Awake() {
    Subscribe(*this, buttonRate, &SettingsWindow::ButtonRate);
    Subscribe(*this, buttonMoreGames, &SettingsWindow::ButtonMoreGame);
    Subscribe(*this, buttonPrivacyPolicy, &SettingsWindow::ButtonPrivacyPolicy);
    Subscribe(*this, buttonSound, &SettingsWindow::ButtonSound);
    Subscribe(*this, buttonMusic, &SettingsWindow::ButtonMusic);
    Subscribe(*this, buttonVibrate, &SettingsWindow::ButtonVibrate);
    Subscribe(*this, buttonShadow, &SettingsWindow::ButtonShadow);
    Subscribe(*this, buttonAdsConsent, &SettingsWindow::ButtonAdsConsent);
    Subscribe(*this, buttonColourHelp, &SettingsWindow::ButtonColourHelp);
    Subscribe(*this, buttonReduceMotion, &SettingsWindow::ButtonReduceMotion);
    Subscribe(*this, buttonTextSize, &SettingsWindow::ButtonTextSize);
    Subscribe(*this, buttonLeftHand, &SettingsWindow::ButtonLeftHand);
    UpdateButtonsView();
}

void SettingsWindow::OnEnable() {
    AudioManager::Play("OpenSettings");
    UpdateButtonsView();  // the consent may have been answered since the window was last open
    // Reopening within the 0.2 seconds of a slide would otherwise leave two sequences writing the
    // same position and angle.
    slide.Kill();
    engine::Transform& t = gameObject().transform();
    auto* rect = gameObject().GetComponent<engine::RectTransform>();
    // The start pose is set before the sequence is built, so the window begins at x -150, turned
    // by -10 degrees, and both run to 0. The height keeps its scene value.
    if (rect) rect->SetAnchoredPosition({kSlideX, rect->anchoredPosition().y});
    t.SetLocalEulerAngles({0.0f, 0.0f, kSlideTurn});
    slide = engine::Tweens::Sequence();
    if (rect) {
        // The tween's callbacks hold a Ref and look the rect up at each step; once it is gone they
        // read 0 and write nothing.
        engine::Ref<engine::RectTransform> ref(rect);
        slide.Append(engine::Tweens::To<float>(
            [ref] {
                const engine::RectTransform* r = ref.Get();
                return r ? r->anchoredPosition().x : 0.0f;
            },
            [ref](float _x) {
                if (engine::RectTransform* r = ref.Get()) r->SetAnchoredPosition({_x, r->anchoredPosition().y});
            },
            0.0f, kSlideTime));
        // Joined to the move so both share the same 0.2 seconds; appended, the turn would wait for
        // the move to end.
        slide.Join(engine::Tweens::RotateLocal(t, {0.0f, 0.0f, 0.0f}, kSlideTime));
    } else {
        slide.Append(engine::Tweens::RotateLocal(t, {0.0f, 0.0f, 0.0f}, kSlideTime));
    }
    slide.SetTarget(&gameObject());
}

void SettingsWindow::UpdateButtonsView() {
    ShowIcon(iconSound, AudioManager::GetStateSound(), soundOn, soundOff);
    ShowIcon(iconMusic, AudioManager::GetStateMusic(), musicOn, musicOff);
    using Brelk::Vibrate::Strength;
    const Strength strength = Brelk::Vibrate::VibrateManager::Instance()->GetStrength();
    // Light strength still counts as on, so its icon goes in as the "on" sprite. At LIGHT without
    // a vibrateLight sprite the plain on icon shows; at OFF the first choice is ignored and
    // vibrateOff shows.
    ShowIcon(iconVibrate, strength != Strength::OFF, strength == Strength::LIGHT && vibrateLight ? vibrateLight : vibrateOn,
             vibrateOff);
    ShowIcon(iconShadow, IsShadowOn(), shadowOn, shadowOff);
    ShowIcon(iconAdsConsent, AdConsent::Personalised(), adsConsentOn, adsConsentOff);
    ShowIcon(iconLeftHand, LeftHand::IsOn(), leftHandOn, leftHandOff);
    using Brelk::Access::Options;
    ShowIcon(iconColourHelp, Options::ColourHelp(), optionOn, optionOff);
    ShowIcon(iconReduceMotion, Options::ReduceMotion(), optionOn, optionOff);
    ShowIcon(iconTextSize, Options::GetTextSize() == Brelk::Access::TextSize::LARGE, optionOn, optionOff);
}

void SettingsWindow::ButtonColourHelp() {
    AudioManager::Play("CheckBox");
    Brelk::Access::Options::SetColourHelp(!Brelk::Access::Options::ColourHelp());
    UpdateButtonsView();
}

void SettingsWindow::ButtonReduceMotion() {
    AudioManager::Play("CheckBox");
    Brelk::Access::Options::SetReduceMotion(!Brelk::Access::Options::ReduceMotion());
    UpdateButtonsView();
}

void SettingsWindow::ButtonTextSize() {
    using Brelk::Access::TextSize;
    AudioManager::Play("CheckBox");
    // Any size other than LARGE goes to LARGE, so the switch has just two positions.
    const bool large = Brelk::Access::Options::GetTextSize() == TextSize::LARGE;
    Brelk::Access::Options::SetTextSize(large ? TextSize::NORMAL : TextSize::LARGE);
    UpdateButtonsView();
}

void SettingsWindow::ButtonAdsConsent() {
    AudioManager::Play("CheckBox");
    // Since an unanswered consent reads as not personalised, the first press on it stores
    // Personalised.
    AdConsent::Set(AdConsent::Personalised() ? AdConsent::Answer::NonPersonalised : AdConsent::Answer::Personalised);
    UpdateButtonsView();
}

void SettingsWindow::ButtonLeftHand() {
    AudioManager::Play("CheckBox");
    LeftHand::Set(!LeftHand::IsOn());
    UpdateButtonsView();
}

// The check sound is requested before the flip, so it is asked for under the old sound state, both
// when switching off and when switching on.
void SettingsWindow::ButtonSound() {
    AudioManager::Play("CheckBox");
    AudioManager::ActivateSound(!AudioManager::GetStateSound());
    UpdateButtonsView();
}

void SettingsWindow::ButtonMusic() {
    AudioManager::Play("CheckBox");
    AudioManager::ActivateMusic(!AudioManager::GetStateMusic());
    UpdateButtonsView();
}

void SettingsWindow::ButtonVibrate() {
    AudioManager::Play("CheckBox");
    // The manager keeps the order of strengths; the window asks for the next one and learns which
    // it is when the icons are redrawn.
    Brelk::Vibrate::VibrateManager::Instance()->NextStrength();
    UpdateButtonsView();
}

void SettingsWindow::ButtonShadow() {
    AudioManager::Play("CheckBox");
    // The new choice is worked out once, before anything is written, so light and key agree: a
    // stored 1 gives no shadows and key 0. A stray value such as 2 reads as off, so the next press
    // writes 1.
    const bool on = !IsShadowOn();
    if (engine::Light* light = mainLight.Get())
        light->shadows = on ? enabledShadowsType : engine::LightShadows::None;
    else
        engine::Log::Warning("SettingsWindow: no main light; only the shadow choice is stored");
    // Must come before the redraw, because the shadow icon is drawn from this key and not from the
    // light.
    Brelk::Save::SaveManager::SetKey(kShadowKey, on ? 1 : 0);
    UpdateButtonsView();
}

void SettingsWindow::ButtonRate() {
    PlayTap();
    const std::string address = StoreAddress();
    // Without an identifier the link would be a bare prefix naming no application, so nothing is
    // opened.
    if (address.empty()) {
        engine::Log::Warning("SettingsWindow: the application has no identifier; there is no store page to open");
        return;
    }
    engine::Application::OpenURL(address);
}

void SettingsWindow::ButtonMoreGame() {
    PlayTap();
    engine::Application::OpenURL(linkMoreGamesAndroid);
}

void SettingsWindow::ButtonPrivacyPolicy() {
    PlayTap();
    engine::Application::OpenURL(linkPrivacyPolicy);
}

void SettingsWindow::PlayCloseSound() { AudioManager::Play("CloseSettings"); }

void StoredShadowMode::Awake() {
    const int stored = Brelk::Save::SaveManager::GetKeyChecked(SettingsWindow::kShadowKey, 1, "StoredShadowMode");
    // Checked before the light is looked up, so an odd value is logged even when the light is
    // missing.
    if (stored != 0 && stored != 1)
        engine::Log::Warning("StoredShadowMode: stored \"{}\" is {}, not 1 or 0; shadows stay off until switched",
                             SettingsWindow::kShadowKey, stored);
    engine::Light* light = mainLight.Get();
    if (!light) {
        engine::Log::Warning("StoredShadowMode on '{}': no light", gameObject().Name());
        return;
    }
    // A stored 2 gives no shadows here and is left in the store; it is replaced when the shadow
    // switch is next pressed.
    light->shadows = stored == 1 ? enabledShadowsType : engine::LightShadows::None;
}
