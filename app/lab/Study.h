// Playing the simulated players: each day of a player is one session of the game (a launch on the
// player's stored progress, one level played by the bot, the app closed), run headless in a child
// process of its own so that every session starts as a fresh launch does.
#pragma once

#include "app/lab/Population.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace lab {

// The keys of a player-day line, in the order they are written.
//   player, day, skill, viewer, habit: who played (the player's draws)
//   level: the level (the game's day) played; won: whether it was won
//   money: the money at the session's end; purchases: the room pieces and cup designs bought
//   improvements, cupsOpened: what is bought by the session's end
//   cupsPassed, cupsFailed: the cups scored at or above, and below, the pass mark
//   advertsOffered: advert requests (interstitial and rewarded); advertsShown: full-screen adverts
//   on the screen; advertsWatched: rewarded adverts that paid; revenue: what the impressions paid
//   (dollars, banners too)
using DayLine = nlohmann::ordered_json;

// One session of `player` on the installed stored settings: day `day` (from 1). Plays in this
// process; meant for a child process (the game's class-level state is left as the session leaves
// it). `writes`, when given, receives the session's writes to the stored settings, in order.
DayLine PlayDay(const Player& player, int day, nlohmann::json* writes = nullptr);

// Plays `player`'s days (up to `days`; a player may stop coming back before), each in a child process
// forked from this one, on stored settings in memory that this process keeps from day to day (each
// session's writes come back with its line). The lines in order; false, with `error` set, when a
// session could not be played.
bool PlayPlayer(const Player& player, int days, std::vector<DayLine>& lines, std::string& error);

// Whether `player` comes back on day `day` (from 2) after a day won or lost: from its own draws.
bool ComesBack(const Player& player, int day, bool wonYesterday);

}  // namespace lab
