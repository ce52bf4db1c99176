// The result card of the win and lose windows: the card drops in with a slight tilt, a stamp lands on
// it with a thud and a vibration, and the window's two buttons rise into place; the card shows the
// level's three cups, each with its icon (or an empty placeholder for a cup not played) and a percent
// counter that counts up one cup after another and takes the win or lose colour when it stops, plus
// a running total.
#pragma once

#include "gameplay/GameManager.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <array>
#include <string>
#include <vector>

// FinishWindowAnimation: scene component on a result window. Every field is a borrowed scene
// reference (a missing one is skipped); the three lists hold one entry per cup, in cup order. Owns
// the three counters and the running total; its counter tweens and "close" timers are bound to this
// component, the opening animation to the objects it moves.
class FinishWindowAnimation : public engine::Component {
public:
    engine::Ref<engine::RectTransform> background;  // the card
    engine::Ref<engine::RectTransform> seal;        // the stamp on the card
    engine::Ref<engine::RectTransform> buttonLeft;
    engine::Ref<engine::RectTransform> buttonRight;
    float defaultButtonsPosY = 0.0f;  // resting anchored y of both buttons
    std::vector<engine::Ref<engine::Text>> percentCups;
    std::vector<engine::Ref<engine::Image>> contentCups;
    std::vector<engine::Ref<engine::GameObject>> emptyCups;
    engine::Color defaultColor = engine::Color::White();
    engine::Color winColor = engine::Color::FromHex(0x7BC96F);
    engine::Color loseColor = engine::Color::FromHex(0xE0533D);
    float animationTimePercent = 0.5f;  // length of one counter, and the stagger between counters
    engine::Ref<engine::Text> totalView;

    // Localisation key and fallback of the label an unplayed cup shows.
    static constexpr const char* kCloseKey = "Close";
    static constexpr const char* kCloseFallback = "close";

    // Resets the labels, shows each cup's icon or placeholder, and starts the counters: cup i counts
    // from 0 to its percent over [i, i + 1) × animationTimePercent; an unplayed cup shows the close
    // text at i × animationTimePercent instead. Counters of an earlier Init still running are dropped.
    void Init(const std::vector<GameManager::TotalLevelData>& _completedLevelsData);

    int TotalMoney() const { return totalMoney; }
    // Stores the total and writes it to totalView.
    void SetTotalMoney(int _value);

    // The opening: the card starts this far above its place and settles tilted; the buttons rise this
    // far; the stamp lands from this scale.
    static constexpr float kCardDropY = 100.0f;
    static constexpr float kCardTilt = 5.0f;
    static constexpr float kButtonsRise = 50.0f;
    static constexpr float kOpenTime = 0.2f;
    static constexpr float kSealStartScale = 1.5f;
    static constexpr float kSealTime = 0.3f;

protected:
    // Each showing of the window replays the opening.
    void OnEnable() override;

private:
    void StartCounter(size_t _cup, int _percent, float _delay);
    void ShowClose(size_t _cup);
    engine::Text* PercentLabel(size_t _cup) const;

    std::array<int, GameManager::kMaxSublevels> counters{};
    int totalMoney = 0;
};
