// Target drink generation of the round controller: the rack's stock for a cup and the layered target.
#include "gameplay/BottleManager.h"
#include "gameplay/GameManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <cmath>

// The first threshold above the level decides: level 4 fails `< 3`, passes `< 5` and gets 3.
int GameManager::CountMilksForLevel(int _level) {
    if (_level < 3) return 2;
    if (_level < 5) return 3;
    return 4;
}

// Each step comes one level later than for milks: level 3 has three milks but two syrups, level 5
// four and three.
int GameManager::CountSyrupsForLevel(int _level) {
    if (_level < 4) return 2;
    if (_level < 6) return 3;
    return 4;
}

namespace {

// Keeps the ids of one kind, in catalogue order, then removes random ones until `_count` remain.
IdListPtr DrawKind(const std::vector<GameManager::LayerView>& _catalogue, GameManager::EnTypeDrink _type, int _count) {
    // An id is the drink's index in the catalogue, so the list starts in rising order without
    // duplicates.
    auto ids = std::make_shared<IdList>();
    for (size_t i = 0; i < _catalogue.size(); ++i)
        if (_catalogue[i].typeDrink == _type) ids->push_back(static_cast<int>(i));
    // Computed as int so that k can go negative: a catalogue with fewer than `_count` of the kind
    // skips the loop and keeps them all. With 5 milks and a `_count` of 3, k is 2 and two are
    // erased.
    const int k = static_cast<int>(ids->size()) - _count;
    for (int i = 0; i < k; ++i) ids->erase(ids->begin() + engine::Random::Range(0, static_cast<int>(ids->size())));
    return ids;
}

}  // namespace

// The order matters: the front ids go to the rack, then leave the shelf lists, and only then is
// the target built from what remains. With milks {1, 4, 6} the rack gets 1 and the target is built
// from {4, 6}.
void GameManager::CreateDefaultDrink(int _countMilks, int _countSyrups) {
    BottleManager* rack = bottleManager.Get();
    if (rack) rack->SetCoffeeId(kCoffeeId);
    milkLevelIds = DrawKind(layers, EnTypeDrink::MILK, _countMilks);
    syrupLevelIds = DrawKind(layers, EnTypeDrink::SYRUP, _countSyrups);
    // A kind missing from the catalogue leaves its button without a drink instead of reading an empty list.
    if (milkLevelIds->empty() || syrupLevelIds->empty())
        engine::Log::Warning("GameManager: the catalogue has {} milks and {} syrups; a kind without drinks pours nothing",
                             milkLevelIds->size(), syrupLevelIds->size());
    if (rack) {
        rack->SetMilkId(milkLevelIds->empty() ? -1 : milkLevelIds->front());
        rack->SetSyrupId(syrupLevelIds->empty() ? -1 : syrupLevelIds->front());
        rack->Init(indexCurrentSublevel != 0);
    }
    if (!milkLevelIds->empty()) milkLevelIds->erase(milkLevelIds->begin());
    if (!syrupLevelIds->empty()) syrupLevelIds->erase(syrupLevelIds->begin());
    CreateTargetCoffee();
}

// Sets up the rack as CreateDefaultDrink does, but from given lists and a given target, so nothing
// is drawn at random. Milks {5, 7} put 5 on the rack and leave 7 on the shelf; an empty list gives
// the rack -1.
void GameManager::CreateSpecificDrink(const std::vector<CoffeeController::CoffeeLayer>& _targetLayers, IdListPtr _milks,
                                      IdListPtr _syrups) {
    BottleManager* rack = bottleManager.Get();
    SetMilkLevelIds(std::move(_milks));
    SetSyrupLevelIds(std::move(_syrups));
    if (rack) {
        rack->SetCoffeeId(kCoffeeId);
        rack->SetMilkId(milkLevelIds->empty() ? -1 : milkLevelIds->front());
        rack->SetSyrupId(syrupLevelIds->empty() ? -1 : syrupLevelIds->front());
        rack->Init(indexCurrentSublevel != 0);
    }
    if (!milkLevelIds->empty()) milkLevelIds->erase(milkLevelIds->begin());
    if (!syrupLevelIds->empty()) syrupLevelIds->erase(syrupLevelIds->begin());
    if (CoffeeController* target = targetCoffee.Get()) {
        target->Clear();
        target->CreateCoffee(_targetLayers);
    }
}

// An empty list gives -1, which callers test for before using the id. The list is not changed, so
// several layers can get the same drink.
int GameManager::DrawId(const IdList& _list) const {
    if (_list.empty()) return -1;
    return _list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_list.size()) - 1))];
}

void GameManager::CreateTargetCoffee() {
    int count = engine::Random::Range(minCountLayers, maxCountLayers + 1);
    // Up to level index 10 the tuning values are ignored and the target has 2 or 3 layers.
    if (indexCurrentLevel <= 10) count = engine::Random::Range(2, 4);
    if (count < 1) {
        // Tuning values that ask for no layer would leave a target no cup can match.
        engine::Log::Warning("GameManager: {} target layers asked for; making 1", count);
        count = 1;
    }
    // One layer is set aside for coffee before the loop, so every target contains it whatever the
    // other draws give.
    const int coffeeLayer = engine::Random::Range(0, count);
    // True while the layer just built holds two ids; the next one then stays single, so two-colour
    // layers never touch.
    bool twoBelow = false;
    bool shelfMissing = false;

    // A drawn id of the kind asked for, or of the other kind when that shelf is empty.
    auto drawEither = [&](bool _milk) {
        int id = DrawId(_milk ? *milkLevelIds : *syrupLevelIds);
        if (id == -1) {
            shelfMissing = true;
            id = DrawId(_milk ? *syrupLevelIds : *milkLevelIds);
        }
        return id;
    };

    std::vector<CoffeeController::CoffeeLayer> result;
    const int w = 100 / count;
    for (int i = 0; i < count; ++i) {
        auto ids = std::make_shared<IdList>();
        if (i == coffeeLayer) {
            ids->push_back(kCoffeeId);
            const int p = engine::Random::Range(0, 100);
            // p works as a percentage: at 0 no layer gets a second colour, at 100 each layer not
            // directly above a two-colour one tries for it.
            if (twoBelow || p >= percentTwoColorsInLayer) {
                twoBelow = false;
            } else {
                const int q = engine::Random::Range(0, 100);
                const int id = DrawId(q < 50 ? *milkLevelIds : *syrupLevelIds);
                if (id != -1) ids->push_back(id);
                else shelfMissing = true;
                twoBelow = id != -1;
            }
        } else {
            const int q = engine::Random::Range(0, 100);
            const bool milk = q < 50;
            const int id = drawEither(milk);
            // Both shelves empty: the layer falls back to coffee so that it can still be poured.
            ids->push_back(id != -1 ? id : kCoffeeId);
            const int p = engine::Random::Range(0, 100);
            if (p >= percentTwoColorsInLayer || twoBelow) {
                twoBelow = false;
            } else {
                const int other = DrawId(milk ? *syrupLevelIds : *milkLevelIds);
                if (other != -1) ids->push_back(other);
                else shelfMissing = true;
                twoBelow = other != -1;
            }
        }
        const int start = w * i;
        // The division drops the remainder, so the last layer is stretched to 100: three layers
        // give 0-33, 33-66 and 66-100.
        const int end = i == count - 1 ? 100 : w * i + w;
        result.emplace_back(ids, start, end);
    }
    if (shelfMissing)
        engine::Log::Warning("GameManager: a shelf list is empty (milks {}, syrups {}); the target uses what there is",
                             milkLevelIds->size(), syrupLevelIds->size());

    // The largest shift of a border is a fifth of an even layer, rounded down: for 3 layers 33.3 *
    // 0.2 = 6.7, so 6.
    const int j = static_cast<int>(std::trunc(100.0f / static_cast<float>(count) * 0.2f));
    int e = 0;
    for (size_t i = 0; i < result.size(); ++i) {
        // Each layer starts at the shifted end of the one below, so no gap or overlap appears, and
        // the last end stays 100. Shifts of +4 and -2 turn three layers into 0-37, 37-64 and
        // 64-100.
        result[i].startPercent = e;
        if (i + 1 < result.size()) {
            e = result[i].endPercent + engine::Random::Range(-j, j);
            result[i].endPercent = e;
        }
    }

    if (CoffeeController* target = targetCoffee.Get()) {
        target->Clear();
        target->CreateCoffee(result);
    }
}
