// One line of room improvements (the furniture, the stickers): an ordered list of steps bought one
// after the other, each switching on one more object of the room.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/render/ParticleSystem.h"

#include <string>
#include <vector>

// SpawnerImprovementObjects: a component holding one line's steps, its bought level and its save key
// ("Improve" + key). Loads the level before its first frame; AddLevel buys the next step (it takes no
// money: the caller does). Ownership: the step objects and effects are borrowed scene references (a
// missing one is skipped); the handlers of the two signals are the subscribers'.
class SpawnerImprovementObjects : public engine::Component {
public:
    // One step of the line.
    struct ImproveLevel {
        engine::Ref<engine::GameObject> showingObj;   // switched on when the step is bought; may be none
        engine::Ref<engine::ParticleSystem> effect;   // played once at the purchase; may be none
        int cost = 0;                                 // price; 0 makes the step free
    };

    // --- scene fields, in declaration order ---
    std::string key;                       // the line's name; the two lines of a scene must differ
    engine::Signal<int, int> OnUpdateLevel;  // (level, number of steps), whenever the level is set
    engine::Signal<int> OnUpdateCost;        // price of the next step, when the level is set and one exists
    std::vector<ImproveLevel> objects;       // the steps in buying order

    static constexpr const char* kSaveKeyPrefix = "Improve";

    // Number of steps bought.
    int Level() const { return level; }
    int StepCount() const { return static_cast<int>(objects.size()); }
    bool IsComplete() const { return level >= StepCount(); }
    // Price of the next step, or -1 when the line is complete.
    int NextCost() const;
    std::string SaveKey() const { return kSaveKeyPrefix + key; }

    // Reads the saved level, raises the notifications and shows the bought steps' objects (no effect).
    void Load();
    // Buys the next step: its object on, its effect played, the level raised and saved. Nothing when
    // the line is complete.
    void AddLevel();

protected:
    void Start() override;

private:
    void SetLevel(int _value);

    int level = 0;
};
