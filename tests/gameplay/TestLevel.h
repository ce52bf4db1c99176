// A minimal level for the gameplay tests: the round controller, both cups, the rack, the machine, the
// tray and the windows, wired the way the scene wires them, over an in-memory settings store.
#pragma once

#include "framework/audio/AudioManager.h"
#include "framework/save/SaveManager.h"
#include "gameplay/BottleManager.h"
#include "gameplay/CameraController.h"
#include "gameplay/CoffeeController.h"
#include "gameplay/GameManager.h"
#include "gameplay/MachineController.h"
#include "gameplay/TrayController.h"
#include "gameplay/TutorialManager.h"
#include "progression/shop/ShopManager.h"
#include "scene/MainSceneData.h"
#include "screens/CompleteWindow.h"
#include "screens/FinishWindowAnimation.h"
#include "screens/LoseWindow.h"
#include "screens/WinWindow.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gameplay_test {

// Every call makes a separate object, so two materials with the same name still differ when
// compared by pointer.
inline std::shared_ptr<engine::Material> NewMaterial(const std::string& _name) {
    return std::make_shared<engine::Material>(engine::Shader::Default(), _name);
}

// Returns a new list on every call, even for equal numbers. A test that expects the very same list
// back has to keep the returned pointer, while code given Ids({0}) twice can only match the two by
// their contents.
inline IdListPtr Ids(std::vector<int> _ids) { return std::make_shared<IdList>(std::move(_ids)); }

// The mesh filter is left without a mesh. Materials are named after the object plus their index,
// so "SyrupBottle1" with two materials gets "SyrupBottle10" and "SyrupBottle11". With _materials
// at 0 the renderer receives an empty list.
inline engine::MeshRenderer* AddRenderer(engine::GameObject* _go, int _materials = 1) {
    _go->AddComponent<engine::MeshFilter>();
    auto* r = _go->AddComponent<engine::MeshRenderer>();
    std::vector<std::shared_ptr<engine::Material>> mats;
    for (int i = 0; i < _materials; ++i) mats.push_back(NewMaterial(_go->Name() + std::to_string(i)));
    r->SetSharedMaterials(mats);
    return r;
}

// A cup under `_holder`: layer meshes go below "Layers", the liquid surface is "Top".
inline CoffeeController* MakeCup(engine::Engine& _engine, engine::GameObject* _holder, engine::GameObject* _template,
                                 bool _withTop = true) {
    engine::GameObject* cupObject = _engine.CreateObject(_holder->Name() + " cup", _holder);
    auto* cup = cupObject->AddComponent<CoffeeController>();
    // The layer meshes have a parent of their own, so a test can count its children without
    // meeting the surface, which hangs directly under the cup.
    cup->parentView = _engine.CreateObject("Layers", cupObject);
    cup->meshTemplate = _template;
    cup->shaderOneColor = engine::Shader::Find("Cafe/LayerOne");
    cup->shaderTwoColor = engine::Shader::Find("Cafe/LayerTwo");
    cup->shaderTopOneColor = engine::Shader::Find("Cafe/TopOne");
    cup->shaderTopTwoColor = engine::Shader::Find("Cafe/TopTwo");
    // Without a surface topPlane stays unset, which is how a test gets a cup that has to cope with
    // the missing reference.
    if (_withTop) {
        engine::GameObject* top = _engine.CreateObject("Top", cupObject);
        AddRenderer(top);
        // Hidden while the cup is empty; the first poured percent is expected to switch it on.
        top->SetActive(false);
        cup->topPlane = top;
    }
    return cup;
}

// The whole level. Construct, adjust fields if needed, then Step: the first frame runs the start-up.
struct TestLevel {
    // Declared first, so it is built before the constructor body uses it and destroyed after the
    // other members. The raw pointers below refer to objects created through it and must not be
    // kept beyond the life of the level.
    engine::Engine engine;
    GameManager* gm = nullptr;
    CoffeeController* target = nullptr;
    CoffeeController* current = nullptr;
    engine::GameObject* holder = nullptr;
    BottleManager* rack = nullptr;
    TrayController* tray = nullptr;
    MachineController* machine = nullptr;
    // The tutorial with its lessons switched off, so every cup gets a generated target; none when the
    // level is built for a test that brings its own tutorial.
    TutorialManager* tutorial = nullptr;

    // Builds everything but runs no frame, so a test can still change fields before the first
    // Step. The settings come first, then the objects, and the round controller last, once all it
    // refers to exists.
    explicit TestLevel(int _savedLevel = 1, std::uint64_t _seed = 1, bool _ownTutorial = false) {
        // The new store goes in before the save manager's shared state is reset, and the saved
        // level is written only after both. In another order the key could land in the previous
        // test's store or be dropped by the reset.
        engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        // Level 1 writes no key at all, so the default level starts from an empty store, like a
        // first launch.
        if (_savedLevel != 1) Brelk::Save::SaveManager::SetKey("CurrentLevel", _savedLevel);
        // A fixed seed makes the random choices repeatable; a test passes another _seed to get
        // another sequence.
        engine::Random::Seed(_seed);

        auto* audio = engine.CreateObject("Audio")->AddComponent<Brelk::Audio::AudioManager>();
        // The clips are silent and last 0.2 s. The names are the keys by which sounds are
        // requested, so a sound added to the game under another name needs an entry here too.
        for (const char* name : {"SpawnBottles", "ChangeMilk", "ChangeSyrup", "Pouring", "Fail", "Luck", "Win", "Background"})
            audio->sounds.push_back({name, engine::AudioClip::CreateSilent(name, 0.2f)});

        engine::GameObject* templ = engine.CreateObject("LayerTemplate");
        AddRenderer(templ);
        // Switched off because it only serves as the meshTemplate of both cups and is not part of
        // the picture.
        templ->SetActive(false);

        engine::GameObject* targetHolder = engine.CreateObject("TargetHolder");
        target = MakeCup(engine, targetHolder, templ);
        // This holder is used twice: the player's cup hangs under it and the rack gets it as
        // coffeeView, so both must stay the same object. The target cup has a holder of its own.
        holder = engine.CreateObject("CupHolder");
        current = MakeCup(engine, holder, templ);

        engine::GameObject* rackObject = engine.CreateObject("Rack");
        rack = rackObject->AddComponent<BottleManager>();
        rack->coffeeView = holder;
        // Milk bottles get one material and syrup bottles two, so code that swaps materials by
        // slot meets both sizes.
        BuildKind(rackObject, "Milk", rack->milks, rack->milkDefaultParent, rack->milkParents, rack->milkPoint0,
                  rack->milkPoint1, 1);
        BuildKind(rackObject, "Syrup", rack->syrups, rack->syrupDefaultParent, rack->syrupParents, rack->syrupPoint0,
                  rack->syrupPoint1, 2);
        rack->buttonMilk = engine.CreateObject("ButtonMilk", rackObject);
        rack->buttonCoffee = engine.CreateObject("ButtonCoffee", rackObject);
        rack->buttonSyrup = engine.CreateObject("ButtonSyrup", rackObject);
        // The buttons need renderers because the rack has a default and a lock material for them.
        // Get() turns the references into plain pointers for the loop.
        for (auto* b : {rack->buttonMilk.Get(), rack->buttonCoffee.Get(), rack->buttonSyrup.Get()}) AddRenderer(b);
        rack->defaultButtonsView = NewMaterial("ButtonDefault");
        rack->lockButtonsView = NewMaterial("ButtonLock");
        rack->tapButtonPosZ = -0.1f;

        engine::GameObject* trayRoot = engine.CreateObject("TrayRig");
        tray = trayRoot->AddComponent<TrayController>();
        tray->trayObject = engine.CreateObject("Tray", trayRoot);
        // A child of the tray, so hiding the tray hides the cake as well. The cake is also
        // switched off itself, so that showing the tray alone does not reveal it.
        tray->cake = engine.CreateObject("Cake", tray->trayObject.Get());
        tray->position0 = engine.CreateObject("TrayIn", trayRoot);
        tray->position1 = engine.CreateObject("TrayOut", trayRoot);
        // Only the outer point is moved, to x = 5; the inner one stays at the origin, so the two
        // ends of the tray's path can be told apart.
        tray->position1->transform().SetPosition({5, 0, 0});
        tray->cake->SetActive(false);
        tray->trayObject->SetActive(false);

        machine = engine.CreateObject("Machine")->AddComponent<MachineController>();
        auto* camera = engine.CreateObject("CameraRig")->AddComponent<CameraController>();
        auto* shop = engine.CreateObject("Shop")->AddComponent<ShopManager>();
        if (!_ownTutorial) {
            tutorial = engine.CreateObject("Tutorial")->AddComponent<TutorialManager>();
            // Has to be set before the first Step, since the start-up runs in that frame.
            tutorial->enableTutorial = false;
        }

        engine::GameObject* ui = engine.CreateObject("UI");
        auto* complete = engine.CreateObject("CompleteWindow", ui)->AddComponent<CompleteWindow>();
        engine::GameObject* win = engine.CreateObject("WinWindow", ui);
        // The window and its animation sit on one object, as they do for the lose window below.
        win->AddComponent<WinWindow>();
        win->AddComponent<FinishWindowAnimation>();
        engine::GameObject* loseObject = engine.CreateObject("LoseWindow", ui);
        auto* lose = loseObject->AddComponent<LoseWindow>();
        loseObject->AddComponent<FinishWindowAnimation>();

        gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
        // Applied before the assignments that follow, so where both set the same field the objects
        // of this level win.
        MainSceneData::Apply(*gm);
        gm->gameScreen = engine.CreateObject("GameScreen", ui);
        gm->completeWindow = complete;
        // Takes the object itself, whereas completeWindow and loseWindow take the component.
        gm->winWindow = win;
        gm->loseWindow = lose;
        gm->bottleManager = rack;
        gm->machineController = machine;
        gm->trayController = tray;
        gm->cameraController = camera;
        gm->shopManager = shop;
        gm->targetCoffee = target;
        gm->currentCoffee = current;
        gm->defaultCoffePosition = engine.CreateObject("CupPlace");
        // Hangs under the tray, so the cup's place travels with it; the zero local position puts
        // it exactly at the tray's origin.
        gm->trayCoffeePosition = engine.CreateObject("TrayCupPlace", tray->trayObject.Get());
        gm->trayCoffeePosition->transform().SetLocalPosition({0, 0, 0});
    }

    // The body runs before the members are destroyed, so the shared save state is cleared while
    // the engine still exists, and the next test does not inherit it.
    ~TestLevel() { Brelk::Save::SaveManager::ResetSharedStateForTests(); }

    // Bottle 0 in pouring position, one shelf slot per further bottle but the last one (3 slots).
    void BuildKind(engine::GameObject* _rack, const std::string& _kind, std::vector<engine::Ref<engine::MeshRenderer>>& _bottles,
                   engine::Ref<engine::GameObject>& _home, std::vector<engine::Ref<engine::GameObject>>& _slots,
                   engine::Ref<engine::GameObject>& _p0, engine::Ref<engine::GameObject>& _p1, int _materials) {
        // The parameters are references to the rack's own fields, so one routine fills the milk
        // set and the syrup set. It appends to the lists and must run only once per kind.
        _home = engine.CreateObject(_kind + "Home", _rack);
        // The slots stand at x = 1, 2 and 3 with y = 1, each at a different place, so a test can
        // tell by position which slot a bottle went to.
        for (int k = 0; k < 3; ++k) {
            engine::GameObject* slot = engine.CreateObject(_kind + "Slot" + std::to_string(k), _rack);
            slot->transform().SetPosition({static_cast<float>(k + 1), 1, 0});
            _slots.push_back(slot);
        }
        // Four bottles against three slots: one is at the pouring place and the other three are on
        // the shelf. Changing one count means changing the other.
        for (int i = 0; i < 4; ++i)
            _bottles.push_back(AddRenderer(engine.CreateObject(_kind + "Bottle" + std::to_string(i), _rack), _materials));
        _p0 = engine.CreateObject(_kind + "Point0", _rack);
        _p1 = engine.CreateObject(_kind + "Point1", _rack);
    }

    // Advances the game by _frames times _dt seconds: Steps(10, 0.05f) runs half a second. A count
    // of zero or less runs nothing.
    void Steps(int _frames, float _dt) {
        for (int i = 0; i < _frames; ++i) engine.Step(_dt);
    }
};

// Names of the one-shot sounds played so far (the audio manager's trace records; the background
// music is left out).
inline std::vector<std::string> SoundsPlayed() {
    // A play can be traced in two forms: a "seam" record with the sound name as its first
    // argument, or a "sound" record with a name field. Any other record leaves the name empty and
    // is skipped. Repeats are kept, in the order of the trace.
    std::vector<std::string> out;
    for (const auto& r : engine::EventTrace::Records()) {
        std::string name;
        if (r.value("type", "") == "seam" && r.value("call", "") == "AudioManager.Play")
            name = r["args"][0].get<std::string>();
        else if (r.value("type", "") == "sound")
            name = r.value("name", "");
        if (!name.empty() && name != "Background") out.push_back(name);
    }
    return out;
}

// How many times a window of this name was shown, whether the UI manager is the stand-in or the real one.
inline int CountWindowShows(const std::string& _name) {
    int n = 0;
    for (const auto& r : engine::EventTrace::Records()) {
        // The type and call are tested first, so args is read only on a record of this call; other
        // records need not have it.
        if (r.value("type", "") == "seam" && r.value("call", "") == "UIManager.ShowWindow" && r["args"][0] == _name) ++n;
        // A record has a single type, so it can match only one of the two tests and is not counted
        // twice.
        if (r.value("type", "") == "window" && r.value("name", "") == _name && r.value("op", "") == "show") ++n;
    }
    return n;
}

// Matches the full name, class and method together, as in "AudioManager.Play". The trace is only
// read, not cleared, so to measure one action compare the counts before and after it.
inline int CountSeamCalls(const std::string& _call) {
    int n = 0;
    for (const auto& r : engine::EventTrace::RecordsOf("seam"))
        if (r.value("call", "") == _call) ++n;
    return n;
}

}  // namespace gameplay_test
