// The simulated players of a balance study: each drawn from the study's seed and its own index alone,
// so a player is the same whichever process, machine or shard plays it.
#pragma once

#include <cstdint>
#include <string>

namespace lab {

// How a player treats the adverts (the simulated network's viewer): watches them to the end, closes
// them early, or closes them by hand once they may be closed.
enum class Viewer { Watch, Close, Person };
const char* ViewerName(Viewer viewer);

struct Player {
    long index = 0;
    std::uint64_t seed = 0;     // of the games it plays (one per day) and of its own draws
    float skill = 1.0f;         // the bot's skill
    Viewer viewer = Viewer::Watch;
    bool saver = false;         // buys only once the money is kSaverFactor times the price
    double churn = 0;           // the chance of not coming back on a day
    double churnAfterLoss = 0;  // added after a lost day
};

// The population's make-up.
inline constexpr double kWatchShare = 0.6;    // watch the adverts to the end
inline constexpr double kCloseShare = 0.25;   // close them early; the rest close them by hand
inline constexpr double kSaverShare = 0.3;    // save before they buy
inline constexpr float kSaverFactor = 3.0f;
inline constexpr float kLeastSkill = 0.5f;    // skills lie from this to 1, most near the middle

Player DrawPlayer(std::uint64_t studySeed, long index);

// A stream of numbers in [0, 1) from one seed, the same on every machine (splitmix64).
class Draws {
public:
    explicit Draws(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    std::uint64_t state_;
};

// One well-mixed number from two (a player's seed from the study's and its index).
std::uint64_t Mix(std::uint64_t a, std::uint64_t b);

}  // namespace lab
