// Finding the round controller once and keeping it, instead of searching the scenes every frame.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "gameplay/GameManager.h"

namespace cafe {

// The active round controller: the cached one while it lives and is active, else the first found.
inline GameManager* FindGameManager(const engine::Engine& _engine, engine::Ref<GameManager>& _cache) {
    GameManager* gm = _cache.Get();
    if (gm && gm->gameObject().activeInHierarchy()) return gm;
    gm = _engine.FindFirstActive<GameManager>();
    _cache = engine::Ref<GameManager>(gm);
    return gm;
}

}  // namespace cafe
