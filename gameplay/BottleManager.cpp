/*
 * Lays out and animates the milk and syrup bottles and the drink buttons. Init puts the bottles
 * back under their home parents, then LayOut dresses them from GameManager's id lists and grows
 * them in; Clear shrinks them away again. Select swaps a shelf bottle with the one in pouring
 * position: ids change at once, while the scene hierarchy follows when the move ends. Milk and
 * syrup run through the same private methods, each described by a Kind whose references lead back
 * to this component's fields.
 */
#include "gameplay/BottleManager.h"

#include "framework/audio/AudioManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/TutorialManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

namespace {
engine::TweenSystem& Tweens() { return engine::Engine::Get().GetOrAddSystem<engine::TweenSystem>(); }
}  // namespace

// The initialisers follow the field order of Kind. Most are references, so a Kind passed by value
// still writes to the component itself: setting currentId in Select changes milkId.
BottleManager::Kind BottleManager::Milk() {
    return {milks, milkDefaultParent, milkParents, milkPoint0, milkPoint1, milkId, blockSelectMilk, "ChangeMilk", false};
}

BottleManager::Kind BottleManager::Syrup() {
    return {syrups, syrupDefaultParent, syrupParents, syrupPoint0, syrupPoint1, syrupId, blockSelectSyrup,
            "ChangeSyrup", true};
}

void BottleManager::Start() {
    SetButtonMaterial(buttonMilk, defaultButtonsView);
    SetButtonMaterial(buttonCoffee, defaultButtonsView);
    SetButtonMaterial(buttonSyrup, defaultButtonsView);
}

void BottleManager::SetButtonMaterial(const engine::Ref<engine::GameObject>& _button,
                                      const std::shared_ptr<engine::Material>& _m) {
    if (engine::GameObject* b = _button.Get())
        if (auto* r = b->GetComponent<engine::MeshRenderer>()) r->SetSharedMaterial(_m);
}

// Starts the tween and returns at once. _onComplete runs when the scaling ends, so whatever it
// captures has to cope with objects destroyed in the meantime.
void BottleManager::TweenScale(engine::GameObject& _object, float _to, std::function<void()> _onComplete) {
    auto t = Tweens().To(_object.transform(), engine::TransformChannel::LocalScale, engine::Vec3(_to), animationTime);
    if (_onComplete) t.OnComplete(std::move(_onComplete));
}

void BottleManager::ResetBottlesParents() {
    ResetParents(Milk());
    ResetParents(Syrup());
}

// Bottle 0 goes to the pouring slot and bottle k + 1 to shelf slot k. With 3 bottles and 3 shelf
// slots, slots 0 and 1 take bottles 1 and 2, and slot 2 is logged and left empty.
void BottleManager::ResetParents(Kind _kind) {
    if (_kind.bottles.empty()) return;
    engine::MeshRenderer* first = _kind.bottles[0].Get();
    engine::GameObject* home = _kind.defaultParent.Get();
    if (!first || !home) {
        engine::Log::Warning("BottleManager: no bottle or pouring slot for '{}', the rack is not reset", _kind.sound);
        return;
    }
    // Read before the first bottle changes parent, then given to each bottle placed, so that all
    // share one local scale whatever slot they land in.
    const engine::Vec3 scale = first->transform().localScale();
    first->gameObject().SetParent(home);
    first->transform().SetLocalScale(scale);
    for (size_t k = 0; k < _kind.parents.size(); ++k) {
        if (k + 1 >= _kind.bottles.size()) {
            // The scene gives fewer bottles than shelf slots: the extra slots stay empty.
            engine::Log::Warning("BottleManager: shelf slot {} of '{}' has no bottle", k, _kind.sound);
            break;
        }
        engine::MeshRenderer* bottle = _kind.bottles[k + 1].Get();
        engine::GameObject* slot = _kind.parents[k].Get();
        if (!bottle || !slot) continue;
        bottle->gameObject().SetParent(slot);
        bottle->transform().SetLocalScale(scale);
    }
    // Centres each bottle on its parent, which also clears any offset left from an earlier swap.
    for (const auto& b : _kind.bottles)
        if (engine::MeshRenderer* bottle = b.Get()) bottle->transform().SetLocalPosition({0, 0, 0});
}

void BottleManager::Init(bool _isSound) {
    // Comes before LayOut, which scales whatever parent each bottle has at that moment.
    ResetBottlesParents();
    GameManager* gm = GameManager::Instance();
    // An empty id list means the level has no such drink, so its button gets the locked look.
    SetButtonMaterial(buttonMilk, gm->MilkLevelIds().empty() ? lockButtonsView : defaultButtonsView);
    SetButtonMaterial(buttonSyrup, gm->SyrupLevelIds().empty() ? lockButtonsView : defaultButtonsView);
    if (engine::GameObject* view = coffeeView.Get()) {
        view->transform().SetLocalScale(engine::Vec3(0));
        TweenScale(*view, 1.0f);
    }
    LayOut(Milk(), gm->MilkLevelIds());
    LayOut(Syrup(), gm->SyrupLevelIds());
    if (_isSound) Brelk::Audio::AudioManager::Play("SpawnBottles");
}

// Bottle i shows _ids[i], so after ResetBottlesParents the first id is on the bottle in pouring
// position. Bottles beyond the list are hidden: with 4 bottles and 2 ids, bottles 2 and 3 go
// inactive.
void BottleManager::LayOut(Kind _kind, const std::vector<int>& _ids) {
    GameManager* gm = GameManager::Instance();
    for (size_t i = 0; i < _kind.bottles.size(); ++i) {
        engine::MeshRenderer* bottle = _kind.bottles[i].Get();
        if (!bottle) continue;
        if (i >= _ids.size()) {
            bottle->gameObject().SetActive(false);
            continue;
        }
        const GameManager::LayerView* entry = gm->FindLayer(_ids[i]);
        // An id without a catalogue entry still gets a bottle, in white and without an icon.
        const engine::Color color = entry ? entry->bottleView.color : engine::Color::White();
        std::shared_ptr<engine::Texture> icon = entry ? entry->bottleView.icon : nullptr;
        std::vector<std::shared_ptr<engine::Material>> mats = bottle->materials();
        if (!mats.empty() && mats[0]) mats[0]->SetColor(color);
        // Milk bottles carry the label on material 0, the one that is also tinted; syrup bottles
        // carry it on material 1.
        const size_t labelSlot = _kind.labelOnSecondMaterial ? 1 : 0;
        if (labelSlot < mats.size() && mats[labelSlot]) mats[labelSlot]->SetMainTexture(icon);
        // The slot is scaled, not the bottle, so the local scale set by ResetParents stays intact.
        // A bottle without a parent just appears.
        if (engine::GameObject* slot = bottle->gameObject().parent()) {
            slot->transform().SetLocalScale(engine::Vec3(0));
            bottle->gameObject().SetActive(true);
            TweenScale(*slot, 1.0f);
        } else {
            bottle->gameObject().SetActive(true);
        }
    }
}

void BottleManager::Clear() {
    ClearKind(Milk());
    ClearKind(Syrup());
}

// Shrinks the slots of the active bottles and hides each bottle only once its slot reaches 0. The
// slots stay at 0 until LayOut grows them again.
void BottleManager::ClearKind(Kind _kind) {
    for (const auto& b : _kind.bottles) {
        engine::MeshRenderer* bottle = b.Get();
        if (!bottle || !bottle->gameObject().activeSelf()) continue;
        // The callback holds a Ref, not a pointer, because the bottle can be destroyed while the
        // tween runs.
        engine::Ref<engine::GameObject> bottleObject(&bottle->gameObject());
        engine::GameObject* slot = bottle->gameObject().parent();
        if (!slot) {
            bottle->gameObject().SetActive(false);
            continue;
        }
        TweenScale(*slot, 0.0f, [bottleObject] {
            if (engine::GameObject* o = bottleObject.Get()) o->SetActive(false);
        });
    }
}

// The id list is passed by reference, so the swap in Select is written into GameManager's own
// list.
void BottleManager::SelectMilk(int _index) { Select(Milk(), GameManager::Instance()->MilkLevelIds(), _index); }

void BottleManager::SelectSyrup(int _index) { Select(Syrup(), GameManager::Instance()->SyrupLevelIds(), _index); }

// _index counts shelf slots, not bottles. A call is ignored while a swap of the same kind runs or
// when the index is outside the list; milk and syrup have separate flags and can move at the same
// time.
void BottleManager::Select(Kind _kind, std::vector<int>& _shelf, int _index) {
    if (_kind.block || _index < 0 || _index >= static_cast<int>(_shelf.size())) return;
    engine::GameObject* home = _kind.defaultParent.Get();
    engine::GameObject* slot = static_cast<size_t>(_index) < _kind.parents.size()
                                   ? _kind.parents[static_cast<size_t>(_index)].Get()
                                   : nullptr;
    if (!home || !slot || home->childCount() == 0 || slot->childCount() == 0) {
        // More shelf drinks than the scene has slots (or bottles): swapping would lose a bottle.
        engine::Log::Warning("BottleManager: no bottle in shelf slot {} or in pouring position for '{}', ignored",
                             _index, _kind.sound);
        return;
    }

    // Trades the two ids: with 3 in pouring position and a shelf of 5, 7, index 1 gives 7 in
    // pouring position and a shelf of 5, 3. The checks above come first so that ids never change
    // without a bottle to move.
    const int old = _kind.currentId;
    _kind.currentId = _shelf[static_cast<size_t>(_index)];
    _shelf[static_cast<size_t>(_index)] = old;
    _kind.block = true;

    engine::GameObject* chosen = slot->GetChild(0);
    engine::GameObject* previous = home->GetChild(0);
    // Without a waypoint the bottle's own position is used, so it stands still for the first half
    // of the move.
    const engine::Vec3 p0 = _kind.point0 ? _kind.point0->transform().position() : chosen->transform().position();
    const engine::Vec3 p1 = _kind.point1 ? _kind.point1->transform().position() : previous->transform().position();
    const engine::Vec3 homePos = home->transform().position();
    const engine::Vec3 slotPos = slot->transform().position();

    engine::TweenSystem& tw = Tweens();
    engine::Ref<engine::GameObject> chosenRef(chosen), previousRef(previous), homeRef(home), slotRef(slot);
    engine::Ref<BottleManager> self(this);
    // The callback runs after this call has returned, when the local _kind is gone. A member
    // pointer together with the self Ref reaches the right flag without touching a destroyed
    // component.
    bool BottleManager::*blockFlag = &_kind.block == &blockSelectMilk ? &BottleManager::blockSelectMilk
                                                                       : &BottleManager::blockSelectSyrup;
    // Two steps of 0.25 seconds: both bottles go to their waypoints together, then the chosen one
    // to the pouring position and the previous one to the shelf slot.
    tw.NewSequence()
        .Append(tw.To(chosen->transform(), engine::TransformChannel::Position, p0, 0.25f))
        .Join(tw.To(previous->transform(), engine::TransformChannel::Position, p1, 0.25f))
        .Append(tw.To(chosen->transform(), engine::TransformChannel::Position, homePos, 0.25f))
        .Join(tw.To(previous->transform(), engine::TransformChannel::Position, slotPos, 0.25f))
        .AppendCallback([self, blockFlag, previousRef, homeRef, slotRef] {
            engine::GameObject* s = slotRef.Get();
            engine::GameObject* h = homeRef.Get();
            // The slot holds both bottles for a moment. The chosen one is taken as child 0, which
            // relies on the previous one being added behind it.
            if (engine::GameObject* prev = previousRef.Get(); prev && s) prev->SetParent(s, true);
            if (s && h && s->childCount() > 0) s->GetChild(0)->SetParent(h, true);
            // Selection stays blocked until here, since before this point the hierarchy does not
            // yet match the swapped ids.
            if (BottleManager* m = self.Get()) m->*blockFlag = false;
        })
        .SetTarget(this);

    // Runs as the move starts: the ids are already swapped, but the bottles are still under their
    // old parents.
    TutorialManager::Instance()->UpdateHandPosition();
    Brelk::Audio::AudioManager::Play(_kind.sound);
}

void BottleManager::StartTapButton(engine::GameObject* _button) {
    if (!_button) return;
    // Only z changes; x and y keep the values the button has now.
    engine::Vec3 end = _button->transform().localPosition();
    end.z = tapButtonPosZ;
    Tweens().To(_button->transform(), engine::TransformChannel::LocalPosition, end, 0.2f);
}

void BottleManager::StopTapButton(engine::GameObject* _button) {
    if (!_button) return;
    // Stops a press still in progress, which would otherwise keep pulling z the other way. The
    // position is read afterwards, so the return starts from wherever the press had got to.
    Tweens().Kill(_button);
    engine::Vec3 end = _button->transform().localPosition();
    end.z = defaultButtonPosZ;
    Tweens().To(_button->transform(), engine::TransformChannel::LocalPosition, end, 0.2f);
}

void BottleManager::HideCup() {
    if (engine::GameObject* view = coffeeView.Get()) TweenScale(*view, 0.0f);
}
