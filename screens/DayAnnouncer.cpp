/*
 * Polls the game once a frame and speaks only differences: Update compares the round state, the
 * cup scores, the topmost window and the money with what it remembered from the frame before, then
 * stores the new values. Each text goes through Fill, which puts values into phrases of the
 * language picked by Now. DescribeOrder builds the longest one from the target coffee's layers,
 * with DrinkName supplying each drink.
 */
#include "screens/DayAnnouncer.h"

#include "gameplay/CoffeeController.h"
#include "gameplay/GameManager.h"
#include "progression/localisation/LocalizationManager.h"
#include "screens/WinWindow.h"

#include "framework/currency/Currency.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/ui/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Announcer.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// A phrase with its placeholders filled; a phrase the scene got wrong is said as it stands.
template <typename... Args>
std::string Fill(const std::string& _phrase, Args&&... _args) {
    try {
        // The phrase is scene data, so its placeholders can be checked only at run time: one
        // without a matching value throws, while surplus values are ignored.
        return fmt::format(fmt::runtime(_phrase), std::forward<Args>(_args)...);
    } catch (const fmt::format_error&) {
        engine::Log::Warning("DayAnnouncer: the phrase \"{}\" does not take its values", _phrase);
        return _phrase;
    }
}

}  // namespace

// A language that is not yet known counts as English.
const DayAnnouncer::Phrases& DayAnnouncer::Now() const { return LocalizationManager::IsRussian().value_or(false) ? rus : eng; }

std::string DayAnnouncer::DrinkName(int _id) const {
    if (_id >= 0 && static_cast<size_t>(_id) < drinkNames.size()) {
        const Name& n = drinkNames[static_cast<size_t>(_id)];
        const std::string& said = LocalizationManager::IsRussian().value_or(false) ? n.rus : n.eng;
        // A name missing in the current language alone also falls through to the drink's kind.
        if (!said.empty()) return said;
    }
    const Phrases& p = Now();
    const GameManager* gm = gameManager.Get();
    const GameManager::LayerView* view = gm ? gm->FindLayer(_id) : nullptr;
    if (!view) return p.coffee;
    switch (view->typeDrink) {
        case GameManager::EnTypeDrink::MILK: return p.milk;
        case GameManager::EnTypeDrink::SYRUP: return p.syrup;
        default: return p.coffee;
    }
}

std::string DayAnnouncer::DescribeOrder() const {
    const GameManager* gm = gameManager.Get();
    const CoffeeController* target = gm ? gm->targetCoffee.Get() : nullptr;
    if (!gm || !target) return {};
    const Phrases& p = Now();
    // The count is held to at least 1, and the zero-based cup index is spoken from 1.
    const int cups = std::clamp(gm->countSublevelsInLevel, 1, GameManager::kMaxSublevels);
    std::string said = Fill(p.cup, gm->indexCurrentSublevel + 1, cups) + " " + p.fromBottom;
    bool first = true;
    // With the header's sample phrases, milk at 40 and a syrup-coffee blend at 60 give "Cup 1 of
    // 3. From the bottom: milk 40 %, syrup and coffee 60 %."
    for (const CoffeeController::CoffeeLayer& layer : target->CoffeeLayers()) {
        std::string drinks;
        for (int id : layer.Ids()) drinks += (drinks.empty() ? "" : p.blendJoin) + DrinkName(id);
        said += (first ? " " : ", ") + Fill(p.layer, drinks, layer.GetPercents());
        first = false;
    }
    return said + ".";
}

void DayAnnouncer::Update() {
    GameManager* gm = gameManager.Get();
    if (!gm) return;
    const Phrases& p = Now();

    // A cup set: its order.
    if (gm->isGame && !wasPouring_) engine::Announcer::Announce(DescribeOrder());
    // Stored every frame, so an order is spoken only when isGame goes from false to true.
    wasPouring_ = gm->isGame;

    // A cup scored: its score.
    const auto& results = gm->completedLevelsData;
    // A list of another length forgets all the scores; -1 stands for a cup not yet scored.
    if (scores_.size() != results.size()) scores_.assign(results.size(), -1);
    for (size_t i = 0; i < results.size(); ++i) {
        const int score = results[i].percent;
        if (score >= 0 && score != scores_[i])
            engine::Announcer::Announce(Fill(p.scored, i + 1, score) + " " + (score >= gm->percentForComplete ? p.passed : p.failed));
        // A cup going back to -1 is stored silently, so the same score is spoken again when it is
        // next earned.
        scores_[i] = score;
    }

    // The day's result, as its window comes up.
    const Brelk::UI::UIManager* ui = Brelk::UI::UIManager::Instance();
    engine::GameObject* top = ui && !ui->WindowStack().empty() ? ui->WindowStack().back().Get() : nullptr;
    if (top != topWindow_ && top) {
        if (top == winWindow.Get()) {
            const WinWindow* win = top->GetComponentInChildren<WinWindow>(true);
            engine::Announcer::Announce(Fill(p.dayWon, win ? win->RewardMoney() : 0));
        } else if (top == loseWindow.Get()) {
            engine::Announcer::Announce(p.dayLost);
        }
    }
    // Stored even when null, so a result window that closes and comes up again is announced again.
    // The pointer is only compared, never followed.
    topWindow_ = top;

    // The money, once it changes.
    if (const Brelk::Currency::Currency* money = Brelk::Currency::CurrencyManager::Money()) {
        const int value = money->Value();
        // money_ is empty until the first reading, which keeps the starting balance silent.
        if (money_ && *money_ != value) engine::Announcer::Announce(Fill(p.money, value));
        money_ = value;
    }
}
