// The bottle rack: which drink each of the three drink buttons pours, the bottles in pouring position
// and on the shelves, the swap of a shelf bottle into pouring position, and the 3D drink buttons.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <functional>
#include <memory>
#include <vector>

// BottleManager: lays the rack out at every cup start from GameManager's shelf lists, swaps bottles on
// selection, animates the buttons and the cup view. Ownership: every scene reference is borrowed (a
// missing one is skipped); the materials are shared assets.
class BottleManager : public engine::Component {
public:
    // --- scene fields ---
    float animationTime = 0.5f;
    std::vector<engine::Ref<engine::MeshRenderer>> milks;
    std::vector<engine::Ref<engine::MeshRenderer>> syrups;
    engine::Ref<engine::GameObject> milkDefaultParent;
    engine::Ref<engine::GameObject> syrupDefaultParent;
    engine::Ref<engine::GameObject> coffeeView;
    std::vector<engine::Ref<engine::GameObject>> milkParents;
    std::vector<engine::Ref<engine::GameObject>> syrupParents;
    engine::Ref<engine::GameObject> milkPoint0;
    engine::Ref<engine::GameObject> milkPoint1;
    engine::Ref<engine::GameObject> syrupPoint0;
    engine::Ref<engine::GameObject> syrupPoint1;
    engine::Ref<engine::GameObject> buttonMilk;
    engine::Ref<engine::GameObject> buttonCoffee;
    engine::Ref<engine::GameObject> buttonSyrup;
    float defaultButtonPosZ = 0;
    float tapButtonPosZ = 0;
    std::shared_ptr<engine::Material> defaultButtonsView;
    std::shared_ptr<engine::Material> lockButtonsView;

    // --- run-time state: catalogue ids in pouring position, -1 for none ---
    int MilkId() const { return milkId; }
    int CoffeeId() const { return coffeeId; }
    int SyrupId() const { return syrupId; }
    void SetMilkId(int _id) { milkId = _id; }
    void SetCoffeeId(int _id) { coffeeId = _id; }
    void SetSyrupId(int _id) { syrupId = _id; }
    bool BlockSelectMilk() const { return blockSelectMilk; }
    bool BlockSelectSyrup() const { return blockSelectSyrup; }

    void Init(bool _isSound);
    void ResetBottlesParents();
    void Clear();
    void SelectMilk(int _index);
    void SelectSyrup(int _index);
    void StartTapButton(engine::GameObject* _button);
    void StopTapButton(engine::GameObject* _button);
    void HideCup();

protected:
    void Start() override;

private:
    // One kind of bottle (milk or syrup): the fields of that kind, so both share one implementation.
    struct Kind {
        std::vector<engine::Ref<engine::MeshRenderer>>& bottles;
        engine::Ref<engine::GameObject>& defaultParent;
        std::vector<engine::Ref<engine::GameObject>>& parents;
        engine::Ref<engine::GameObject>& point0;
        engine::Ref<engine::GameObject>& point1;
        int& currentId;
        bool& block;
        const char* sound;
        bool labelOnSecondMaterial;
    };
    Kind Milk();
    Kind Syrup();
    void ResetParents(Kind _kind);
    void LayOut(Kind _kind, const std::vector<int>& _ids);
    void ClearKind(Kind _kind);
    void Select(Kind _kind, std::vector<int>& _shelf, int _index);
    void SetButtonMaterial(const engine::Ref<engine::GameObject>& _button, const std::shared_ptr<engine::Material>& _m);
    void TweenScale(engine::GameObject& _object, float _to, std::function<void()> _onComplete = nullptr);

    int milkId = -1;
    int coffeeId = -1;
    int syrupId = -1;
    bool blockSelectMilk = false;
    bool blockSelectSyrup = false;
};
