/*
 * Checks each frame whether progress is being saved and, when it is not, asks the UI manager to
 * show a notification; it also builds the banner for it. The watcher and the banner don't know
 * each other: they meet in the UI manager, which needs the Notification returned here before a
 * message can appear in it.
 */
#include "scene/SaveNotice.h"

#include "engine/storage/SettingsStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/ui/Notification.h"
#include "framework/ui/UIManager.h"
#include "progression/localisation/LocalizationManager.h"
#include "scene/MainLayout.h"
#include "scene/UiElements.h"

namespace scenes {

namespace {
namespace C = MainLayout::colors;
constexpr engine::Vec2 kBannerSize{900.0f, 140.0f};
constexpr engine::Vec2 kBannerOffset{0.0f, -260.0f};  // below the top bar
constexpr int kFontSize = MainLayout::type::kBody;
}  // namespace

void SaveNotice::LateUpdate() {
    const bool saving = engine::PlayerPrefs::Store().saveState() == engine::SettingsStore::SaveState::Saving;
    // Working saves rearm the notice. Failed, failed, saving, failed over four frames thus shows
    // it twice, in the first and the last.
    if (saving) {
        shown_ = false;
        return;
    }
    if (shown_) return;
    shown_ = true;
    // An unknown language counts as not Russian and gives the English text.
    Brelk::UI::UIManager::ShowNotification(LocalizationManager::IsRussian().value_or(false) ? kSaveNoticeRus
                                                                                            : kSaveNoticeEng);
}

Brelk::UI::Notification* BuildSaveNotice(engine::Engine& _e, engine::GameObject* _uiRoot) {
    engine::GameObject* banner =
        ui::Anchored(_e, "notification", _uiRoot, {0.5f, 1.0f}, kBannerOffset, kBannerSize, {0.5f, 1.0f});
    auto* fill = banner->AddComponent<engine::Image>();
    fill->color = engine::Color::FromHex(C::kUiPanel);
    // Touches are off here and on the text, so the banner never blocks a button beneath it.
    fill->raycastTarget = false;
    banner->AddComponent<engine::CanvasGroup>();
    engine::GameObject* label = ui::Stretched(_e, "notification_text", banner);
    auto* text = label->AddComponent<engine::Text>();
    text->fontSize = kFontSize;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->shrinkToFit = true;
    text->color = engine::Color::FromHex(C::kUiText);
    text->raycastTarget = false;
    auto* notification = banner->AddComponentWith<Brelk::UI::Notification>([&](Brelk::UI::Notification& _n) {
        _n.textView = text;
    });
    banner->SetActive(false);
    _uiRoot->AddComponent<SaveNotice>();  // on the root: the hidden banner gets no frames
    return notification;
}

}  // namespace scenes
