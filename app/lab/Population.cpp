/*
 * Turns a study seed and a player index into a player's traits, by mixing the two into a seed and
 * reading a fixed sequence of draws from it.
 */
#include "app/lab/Population.h"

namespace lab {

const char* ViewerName(Viewer viewer) {
    switch (viewer) {
        case Viewer::Watch: return "watch";
        case Viewer::Close: return "close";
        case Viewer::Person: return "person";
    }
    return "watch";
}

std::uint64_t Draws::Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The multiplication spreads neighbouring values of `b` far apart before they meet `a`, and the
// first draw is thrown away.
std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    Draws d(a ^ (b * 0xD6E8FEB86659FD93ull));
    d.Next();
    return d.Next();
}

// The order of the draws matters: adding or moving one changes every trait drawn after it, and
// with it the results of old seeds.
Player DrawPlayer(std::uint64_t studySeed, long index) {
    Player p;
    p.index = index;
    p.seed = Mix(studySeed, static_cast<std::uint64_t>(index));
    Draws d(p.seed);
    // The mean of three draws: most players near the middle of the range, a few near its ends.
    const double bell = (d.Uniform() + d.Uniform() + d.Uniform()) / 3.0;
    p.skill = kLeastSkill + (1.0f - kLeastSkill) * static_cast<float>(bell);
    const double v = d.Uniform();
    // One draw against running totals: 0.7 is past 0.6 but below 0.85, so Close.
    p.viewer = v < kWatchShare ? Viewer::Watch : v < kWatchShare + kCloseShare ? Viewer::Close : Viewer::Person;
    p.saver = d.Uniform() < kSaverShare;
    p.churn = 0.01 + 0.06 * d.Uniform();
    p.churnAfterLoss = 0.05 + 0.15 * d.Uniform();
    return p;
}

}  // namespace lab
