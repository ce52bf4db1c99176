// The top bar: the player's money panel and the day label over every screen. It has no buttons of
// its own; it only listens to the screen manager, the money currency and the round controller.
#pragma once

#include "framework/ui/UIManager.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

// UpBar: a component on the top strip of the interface. Every field is a borrowed scene reference
// (a missing one is skipped). At its creation it subscribes, guarded by itself and never removed, to
// the screen manager's money-element state (the panel is shown exactly for SHOW), to the money
// currency's OnChanging (the label counts from the number it shows to the new amount in
// animationTime seconds; a new count takes over from one in progress, so the last change's amount
// is what stays) and to the round controller's level (the day label reads "<Day> <level>",
// the word from the translation table). Its only state is what its labels show.
class UpBar : public engine::Component {
public:
    // --- scene data (construction defaults) ---
    // The money panel, shown or hidden as a whole.
    engine::Ref<engine::GameObject> background;
    // The money amount, a decimal integer (the scene gives it a numeric starting text).
    engine::Ref<engine::Text> moneyView;
    // The day label.
    engine::Ref<engine::Text> levelView;
    // Duration of one money count, in seconds.
    float animationTime = 0.5f;

    // Shows the money panel when `_state` is given with the show type SHOW; hides it otherwise.
    void ChangeViewMoney(const Brelk::UI::UIManager::ElementState* _state);
    // Counts the money label from the number it shows to `_count`. A label that holds no number is
    // set to `_count` at once (with a warning).
    void ChangeMoney(int _count);
    // Writes "<Day> <level>" to the day label; without a translation of "Day" the key itself stands
    // in (warned once).
    void ChangeLevel(int _level);

protected:
    void Awake() override;

private:
    engine::Tween count;  // the money count in progress
    bool warnedDay = false;
};
