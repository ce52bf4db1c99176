// What a person who cannot see the screen needs to follow a day, said through engine::Announcer in
// the game's language: each cup's order in words as it is set, each cup's score, the day's result
// with its reward, and the money as it changes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <optional>
#include <string>
#include <vector>

class GameManager;

// DayAnnouncer: one per scene, on the interface root. It watches the round controller, the window
// stack and the money each frame and says what changed:
//   - a cup's order when the cup is set: its number, then its layers from the bottom, each as its
//     drinks' names (a blend joined by the language's "and") and its share of the cup;
//   - a cup's score when it is scored, and whether it passed;
//   - the day's result when the win or lose window comes up (the win's reward with it);
//   - the money whenever its value changes after the first frame.
// The phrases and drink names are the scene's (two languages each); a drink id without a name is
// said as the drink's kind. Borrows the round controller and the two result windows.
class DayAnnouncer : public engine::Component {
public:
    // The phrases of one language. Placeholders are fmt's "{}", filled in the order given.
    struct Phrases {
        std::string cup;          // "Cup {} of {}."  (number, count)
        std::string fromBottom;   // "From the bottom:"
        std::string layer;        // "{} {} %"  (drinks, share)
        std::string blendJoin;    // " and "
        std::string scored;       // "Cup {}: {} %."
        std::string passed;       // "Well done."
        std::string failed;       // "Not quite."
        std::string dayWon;       // "Day complete. Reward: {} coins."
        std::string dayLost;      // "The day is not done: try again."
        std::string money;        // "Money: {}."
        std::string milk, coffee, syrup;  // a drink's kind, when it has no name
    };
    struct Name {
        std::string rus, eng;
    };

    Phrases rus, eng;
    std::vector<Name> drinkNames;  // by drink id
    engine::Ref<GameManager> gameManager;
    engine::Ref<engine::GameObject> winWindow;
    engine::Ref<engine::GameObject> loseWindow;

    // The order of the cup the round controller has set, as said.
    std::string DescribeOrder() const;

protected:
    void Update() override;

private:
    const Phrases& Now() const;
    std::string DrinkName(int _id) const;

    bool wasPouring_ = false;
    std::vector<int> scores_;
    engine::GameObject* topWindow_ = nullptr;
    std::optional<int> money_;
};
