// What the scene says to a screen reader through the day (DayAnnouncer): its phrases and the drinks'
// names in both languages.
#pragma once

#include "engine/core/GameObject.h"

class DayAnnouncer;
class GameManager;

namespace scenes {

// Adds the DayAnnouncer to `_uiRoot`, watching `_gameManager` and the two result windows.
DayAnnouncer* BuildAnnouncer(engine::GameObject* _uiRoot, GameManager* _gameManager, engine::GameObject* _winWindow,
                             engine::GameObject* _loseWindow);

}  // namespace scenes
