// The player's progress as the stored settings hold it, read as the game reads it when "Main" starts:
// for a report made while that scene is not up (a run that ends during the loading screen).
#pragma once

#include <map>
#include <string>

namespace scenes {

struct StoredProgress {
    int level = 1;       // the day, from 1
    int money = 0;
    std::map<std::string, int> improvements;  // each room line by its key: the steps bought
    int cupsOpened = 1;  // cup designs open, the first one always
};

// Reads the installed engine::PlayerPrefs store under the game's keys. A value that is missing or
// not a whole number reads as the game's start (day 1, the start money, nothing bought).
StoredProgress ReadStoredProgress();

}  // namespace scenes
