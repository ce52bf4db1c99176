// The settings window: switches (sound, music, vibration with its strength, shadows, personalised
// adverts, colour-blind help, reduce motion, large text) and three links (rate the
// game in the store, more games, the privacy policy); and the component that gives the scene's main
// light the stored shadow choice at start.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Light.h"
#include "engine/render/Texture.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

#include <memory>
#include <string>

// SettingsWindow: a component on the window's root object. Sound and music belong to the audio
// manager, vibration to the vibration manager, which store them; the window only flips them and
// redraws its icons from their state. The shadow switch is the window's own: it sets the main light's
// shadow mode and stores the choice under "Shadow" (1 on, anything else off, default 1). Every
// reference is borrowed from the scene; any switch's button and icon may be missing (it is then
// skipped), and so may the light (the choice is still stored). Sprites are shared assets. Owns its
// slide-in sequence, bound to the window's object.
class SettingsWindow : public engine::Component {
public:
    engine::Ref<engine::Button> buttonSound;
    engine::Ref<engine::Image> iconSound;
    std::shared_ptr<engine::Sprite> soundOn, soundOff;
    engine::Ref<engine::Button> buttonMusic;
    engine::Ref<engine::Image> iconMusic;
    std::shared_ptr<engine::Sprite> musicOn, musicOff;
    engine::Ref<engine::Button> buttonVibrate;
    engine::Ref<engine::Image> iconVibrate;
    std::shared_ptr<engine::Sprite> vibrateOn, vibrateOff;
    // The icon at light strength (missing: the on icon).
    std::shared_ptr<engine::Sprite> vibrateLight;
    engine::Ref<engine::Button> buttonShadow;
    engine::Ref<engine::Light> mainLight;
    engine::LightShadows enabledShadowsType = engine::LightShadows::Soft;  // the mode when switched on
    engine::Ref<engine::Image> iconShadow;
    std::shared_ptr<engine::Sprite> shadowOn, shadowOff;
    // Whether the adverts may be personalised (the consent window's answer, AdConsent).
    engine::Ref<engine::Button> buttonAdsConsent;
    engine::Ref<engine::Image> iconAdsConsent;
    std::shared_ptr<engine::Sprite> adsConsentOn, adsConsentOff;
    // The player's comfort and colour-vision choices (Brelk::Access::Options); on/off icons, the text
    // size's "on" being large text.
    engine::Ref<engine::Button> buttonColourHelp;
    engine::Ref<engine::Image> iconColourHelp;
    engine::Ref<engine::Button> buttonReduceMotion;
    engine::Ref<engine::Image> iconReduceMotion;
    engine::Ref<engine::Button> buttonTextSize;
    engine::Ref<engine::Image> iconTextSize;
    std::shared_ptr<engine::Sprite> optionOn, optionOff;
    // The left-hand choice (LeftHand.h): the bottom corner buttons change sides.
    engine::Ref<engine::Button> buttonLeftHand;
    engine::Ref<engine::Image> iconLeftHand;
    std::shared_ptr<engine::Sprite> leftHandOn, leftHandOff;
    engine::Ref<engine::Button> buttonRate;
    engine::Ref<engine::Button> buttonMoreGames;
    std::string linkMoreGamesAndroid;
    engine::Ref<engine::Button> buttonPrivacyPolicy;
    std::string linkPrivacyPolicy;

    static constexpr const char* kShadowKey = "Shadow";
    static constexpr const char* kStorePrefix = "market://details?id=";
    static constexpr float kSlideX = -150.0f;
    static constexpr float kSlideTurn = -10.0f;
    static constexpr float kSlideTime = 0.2f;

    // Whether the stored shadow choice is on ("Shadow" is 1; it defaults to 1).
    static bool IsShadowOn();
    // The game's store page: kStorePrefix followed by the application's identifier; empty while the
    // application has none.
    static std::string StoreAddress();

    void UpdateButtonsView();
    void ButtonSound();
    void ButtonMusic();
    // Steps the vibration's strength: normal, light, off, normal again.
    void ButtonVibrate();
    void ButtonColourHelp();
    void ButtonReduceMotion();
    void ButtonTextSize();
    void ButtonShadow();
    // Personalised adverts on or off (an unanswered consent counts as off).
    void ButtonAdsConsent();
    void ButtonLeftHand();
    void ButtonRate();
    void ButtonMoreGame();
    void ButtonPrivacyPolicy();
    // "CloseSettings"; the scene plays it when the window is closed.
    void PlayCloseSound();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    engine::Sequence slide;
};

// StoredShadowMode: a component beside the scene's main light. When it wakes (after the save store)
// it gives the light the stored shadow choice: `enabledShadowsType` when "Shadow" is 1 (or unset),
// none otherwise; a stored value other than 1 or 0 is logged and read as off. Borrows the light.
class StoredShadowMode : public engine::Component {
public:
    engine::Ref<engine::Light> mainLight;
    engine::LightShadows enabledShadowsType = engine::LightShadows::Soft;

protected:
    void Awake() override;
};
