// The room's two improvement lines of the scene "Main": the furniture (pieces standing on the
// counter, on the floor in front of it and on the wall) and the stickers (pictures drawn pixel by
// pixel on quads on the wall), each step with its price and its appearance burst. The pieces, their
// places, colours and prices are at the top of MainImprovements.cpp.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <string>
#include <vector>

class SpawnerImprovementObjects;

namespace scenes {

// One step of a line as sold: the name of the piece it switches on and its price.
struct ImprovementStepInfo {
    std::string name;
    int cost = 0;
};

// The steps of both lines, in buying order, with the current prices (MainSceneData). The first
// furniture step is free (the menu's tutorial points at it); the prices rise from there.
struct ImprovementContent {
    std::vector<ImprovementStepInfo> furniture;
    std::vector<ImprovementStepInfo> stikers;
};
ImprovementContent MainImprovementContent();

// Draws the stickers' pictures now and keeps them: every later build of the lines shares them. For a
// process that forks sessions of the game (the balance lab): each starts with the pictures drawn.
void DrawRoomArtAhead();

// What BuildImprovements made: the two lines' components (each on its own object under the room).
struct ImprovementLines {
    SpawnerImprovementObjects* furniture = nullptr;
    SpawnerImprovementObjects* stikers = nullptr;
};

// Builds both lines under `_room` (scene roots when there is none): every piece hidden until its step
// is bought, each with a one-shot burst (an engine::ParticleSystem on a child "effect") at it.
// The lines save under "Improve" + `_furnitureKey` and "Improve" + `_stikersKey`.
ImprovementLines BuildImprovements(engine::Engine& _e, engine::GameObject* _room, const std::string& _furnitureKey,
                                   const std::string& _stikersKey);

// A layered cake with cream, piping and a cherry, built under `_parent` standing at height `_baseY`,
// `_scale` times its size on the cake stand (0.3 across).
void BuildCake(engine::Engine& _e, engine::GameObject* _parent, float _baseY, float _scale);

}  // namespace scenes
