/*
 * Runs a shelf of cup designs opened by purchase, and dresses the player's cup in a chosen one.
 * Load rebuilds the open flags, their count and the selection from the store; pricing and
 * selection rest on that state, so it has to come first, from Start or from an earlier SetCup. A
 * purchase goes from Buy, which checks and takes the price, to OpenItem: directly when a single
 * design is locked, otherwise through Animation and FinishAnimation. The roulette fields pass the
 * paid purchase between those steps, and animating marks them as in use.
 */
#include "progression/shop/ShopManager.h"

#include "framework/audio/AudioManager.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/save/SaveManager.h"
#include "framework/ui/UIManager.h"
#include "framework/vibrate/VibrateManager.h"
#include "services/analytics/AnalyticsEventer.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

#include <fmt/format.h>

#include <utility>

namespace {

// Whether a design's stored flag says it is bought: 1 is, 0 or nothing is not. A flag stored as
// another type is read through the number it holds; any other number keeps the design locked, with a
// word.
bool IsStoredOpen(const std::string& _key) {
    const int stored = Brelk::Save::SaveManager::GetKeyChecked(_key, 0, "ShopManager");
    // A stored 2 is reported and stays locked; -1 stays locked without a warning.
    if (stored != 0 && stored != 1 && stored != -1)
        engine::Log::Warning("ShopManager: stored \"{}\" is {}, not 1 or 0; the design stays locked", _key, stored);
    return stored == 1;
}

}  // namespace

// The id is the position in items, so inserting a design in the middle of the shelf would hand the
// stored flags after it to other designs.
std::string ShopManager::ItemKey(int _id) { return fmt::format("Item{}", _id); }

void ShopManager::Start() {
    // SetCup may have loaded already; a second load would raise OnChangeCost again.
    if (!loaded) Load();
}

int ShopManager::NextCost() const {
    // Design 0 is open without a purchase, so one open design means entry 0. With prices {10, 20},
    // one open gives 10, two give 20 and three give -1.
    const int index = countOpened - 1;
    if (index < 0 || index >= static_cast<int>(costLevels.size())) return -1;
    return costLevels[static_cast<size_t>(index)];
}

bool ShopManager::IsOpenId(int _id) const {
    return _id >= 0 && _id < static_cast<int>(items.size()) && items[static_cast<size_t>(_id)].IsOpen;
}

engine::GameObject* ShopManager::ParentOf(const Item& _item) const {
    // The parent is found through the back half alone, so a design without meshBack has neither a
    // marker nor a shelf object to show or hide.
    engine::MeshRenderer* back = _item.meshBack.Get();
    if (!back) return nullptr;
    engine::Transform* parent = back->transform().parent();
    return parent ? &parent->gameObject() : nullptr;
}

void ShopManager::SetLook(Item& _item, const std::shared_ptr<engine::Material>& _view) {
    if (!_view) return;
    for (engine::MeshRenderer* r : {_item.meshBack.Get(), _item.meshFront.Get()})
        if (r) r->SetSharedMaterial(_view);
}

void ShopManager::SetAnimationSelect(int _id, float _value) {
    if (_id < 0 || _id >= static_cast<int>(items.size())) return;
    Item& item = items[static_cast<size_t>(_id)];
    for (engine::MeshRenderer* r : {item.meshBack.Get(), item.meshFront.Get()})
        if (r)
            if (auto m = r->material()) m->SetFloat(kAnimationSelect, _value);
}

void ShopManager::SetMarker(int _id, bool _on) {
    if (_id < 0 || _id >= static_cast<int>(items.size())) return;
    engine::GameObject* parent = ParentOf(items[static_cast<size_t>(_id)]);
    if (engine::GameObject* marker = parent ? parent->FindChild(kSelectedMarker) : nullptr) marker->SetActive(_on);
}

// ---------------------------------------------------------------- load and the shelf

void ShopManager::Load() {
    loaded = true;
    countOpened = 0;  // a second load counts afresh
    for (size_t i = 0; i < items.size(); ++i) {
        const int id = static_cast<int>(i);
        // Design 0 is open whatever the store says, so a fresh save has a design to wear and
        // NextCost starts at the first price.
        const bool open = id == 0 || IsStoredOpen(ItemKey(id));
        items[i].IsOpen = open;
        SetLook(items[i], open ? normalView : lockedView);
        if (open) ++countOpened;
    }
    if (const int cost = NextCost(); cost >= 0) OnChangeCost.Raise(cost);

    const int saved = Brelk::Save::SaveManager::GetKeyChecked(kSelectedKey, 0, "ShopManager");
    // IsOpenId reads the flags set in the loop above, so this check must follow it. With no items
    // at all the stored value is kept as it is, and SetCup does its own range check.
    if (saved == -1 || IsOpenId(saved) || items.empty()) {
        currentSelectedItem = saved;
    } else {
        engine::Log::Warning("ShopManager: the stored cup design {} is not an open design; design 0 is worn", saved);
        currentSelectedItem = 0;
    }
    SetViewAllLockedCups(false);
}

void ShopManager::SetViewAllLockedCups(bool _state) {
    for (const Item& item : items)
        if (engine::GameObject* parent = ParentOf(item)) parent->SetActive(item.IsOpen || _state);
}

// Goes through the full selection methods, so showing the selection also saves it again and, in
// all-designs mode, logs the event again.
void ShopManager::ShowSelectedItems() {
    if (currentSelectedItem == -1) SelectAllItems();
    else SelectItem(currentSelectedItem);
}

void ShopManager::SelectAllItems() {
    Nimb::AnalyticsEventer::AddLog("SelectRandomCup");
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].IsOpen) SetMarker(static_cast<int>(i), true);
    currentSelectedItem = -1;
    Brelk::Save::SaveManager::SetKey(kSelectedKey, -1);
}

void ShopManager::SelectItem(int _index) {
    if (!IsOpenId(_index)) return;
    // Must precede the assignment below, which overwrites the -1 that tells of leaving all-designs
    // mode.
    if (currentSelectedItem == -1) Nimb::AnalyticsEventer::AddLog("DeselectRandomCup");
    lastSelectCup = _index;
    // Clears the old markers first; the other way round, the new marker would be switched off as
    // well.
    DeselectAllItems();
    currentSelectedItem = _index;
    SetMarker(_index, true);
    Brelk::Save::SaveManager::SetKey(kSelectedKey, _index);
}

void ShopManager::DeselectAllItems() {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].IsOpen && items[i].meshBack) SetMarker(static_cast<int>(i), false);
}

// ---------------------------------------------------------------- purchase

void ShopManager::Buy(std::function<void(bool)> _setViewUI) {
    // There is one set of roulette fields, so a second purchase would overwrite the design draw
    // already paid for.
    if (animating) {
        engine::Log::Warning("ShopManager: a purchase is still being drawn; this one is not taken");
        return;
    }
    const int price = NextCost();
    if (price < 0) {
        engine::Log::Warning("ShopManager: no price is left for design {}; nothing is sold", countOpened);
        return;
    }
    std::vector<int> locked;
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].IsOpen) locked.push_back(static_cast<int>(i));
    // More prices than designs: the money stays where it is when there is nothing left to open.
    if (locked.empty()) {
        engine::Log::Warning("ShopManager: every cup design is open; nothing is sold");
        return;
    }
    Brelk::Currency::Currency* money = Brelk::Currency::CurrencyManager::Money();
    // Take comes after the refusals above, so those cost nothing. Without a money currency only a
    // price of 0 goes through.
    const bool paid = money ? money->Take(price) : price == 0;
    if (!paid) {
        Brelk::UI::UIManager::ShowWindow(notEnoughMoneyWindow.Get());
        return;
    }
    // The logged "Cost" is the number of designs bought before this one, not the price: 0 for the
    // first purchase.
    Nimb::AnalyticsEventer::AddLog("BuyCup", {{"Cost", std::to_string(countOpened - 1)}});
    // With one design left there is nothing to draw, and Animation's redraw loop needs at least
    // two. _setViewUI is not called on this path.
    if (locked.size() == 1) {
        OpenItem(locked.front());
        return;
    }
    // The fields are filled before the routine starts, because Animation and FinishAnimation read
    // them.
    rouletteLocked = std::move(locked);
    rouletteLast = -1;
    rouletteSetViewUI = std::move(_setViewUI);
    animating = true;
    StartRoutine(Animation());
}

engine::Routine ShopManager::Animation() {
    if (rouletteSetViewUI) rouletteSetViewUI(false);
    const int steps = countStepInAnimation > 0 ? countStepInAnimation : 1;
    if (countStepInAnimation <= 0)
        engine::Log::Warning("ShopManager: {} roulette steps is too few; one step is drawn", countStepInAnimation);
    // The time is shared evenly: 3 seconds over 5 steps gives 0.6 seconds each. The last step
    // waits too, so the winning design stays lit before it opens.
    const float wait = animationTime > 0 ? animationTime / static_cast<float>(steps) : 0.0f;
    const int count = static_cast<int>(rouletteLocked.size());
    for (int step = 0; step != steps;) {
        // Redraws until the position differs from the last one, so the light visibly moves at each
        // step. It ends only because Buy starts the roulette with two or more locked designs.
        int r = engine::Random::Range(0, count);
        while (r == rouletteLast) r = engine::Random::Range(0, count);
        if (rouletteLast != -1) SetAnimationSelect(rouletteLocked[static_cast<size_t>(rouletteLast)], 0.0f);
        SetAnimationSelect(rouletteLocked[static_cast<size_t>(r)], 1.0f);
        rouletteLast = r;
        // Counted before the sound is chosen, so the fifth of five steps plays the finishing tick.
        ++step;
        Brelk::Vibrate::VibrateManager::VibratePeek();
        Brelk::Audio::AudioManager::Play(step == steps ? "ShopFinishTick" : "ShopTick");
        co_await engine::WaitForSecondsRealtime{wait};
    }
    FinishAnimation();
}

void ShopManager::FinishAnimation() {
    // Lets a roulette finish once, whether the routine or OnDisable gets here first.
    if (!animating) return;
    animating = false;
    // The design lit last wins. If the roulette was cut short before lighting one, a random locked
    // design is drawn, so the payment still opens something.
    const int last = rouletteLast >= 0 ? rouletteLast : engine::Random::Range(0, static_cast<int>(rouletteLocked.size()));
    const int id = rouletteLocked[static_cast<size_t>(last)];
    rouletteLocked.clear();
    rouletteLast = -1;
    // The callback is moved out and the roulette state reset before outside code runs, so a
    // handler that calls Buy again finds the fields free.
    std::function<void(bool)> setViewUI = std::exchange(rouletteSetViewUI, nullptr);
    // The highlight goes off before OpenItem replaces the material it was set on.
    SetAnimationSelect(id, 0.0f);
    OpenItem(id);
    if (setViewUI) setViewUI(true);
}

void ShopManager::OnDisable() {
    if (animating) {
        // Stopped first, so that the routine cannot resume on the cleared list.
        StopAllRoutines();
        FinishAnimation();
    }
}

void ShopManager::OpenItem(int _id) {
    if (_id < 0 || _id >= static_cast<int>(items.size())) {
        engine::Log::Warning("ShopManager: there is no cup design {} to open", _id);
        return;
    }
    Item& item = items[static_cast<size_t>(_id)];
    if (item.IsOpen) return;  // opening twice would count it twice
    // The count goes up before NextCost is read, so OnChangeCost carries the price of the
    // following purchase.
    ++countOpened;
    OnChangeLevel.Raise(countOpened);
    if (const int cost = NextCost(); cost >= 0) OnChangeCost.Raise(cost);
    // Has to be set before the selection below, since SelectItem refuses a locked design and
    // SelectAllItems marks only open ones.
    item.IsOpen = true;
    SetLook(item, normalView);
    Brelk::Save::SaveManager::SetKey(ItemKey(_id), true);
    // All-designs mode survives a purchase; otherwise the newly opened design becomes the chosen
    // one.
    if (currentSelectedItem == -1) SelectAllItems();
    else SelectItem(_id);
}

// ---------------------------------------------------------------- the player's cup

void ShopManager::SetCup() {
    if (!loaded) Load();  // a cup asked for before this component's first frame
    int id = currentSelectedItem;
    // The draw stays local: currentSelectedItem remains -1, so each call picks afresh.
    if (id == -1) {
        std::vector<int> open;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].IsOpen) open.push_back(static_cast<int>(i));
        if (open.empty()) return;
        id = open[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(open.size())))];
    }
    if (id < 0 || id >= static_cast<int>(items.size())) return;
    const Item& item = items[static_cast<size_t>(id)];
    // Takes the mesh from the MeshFilter beside the shelf renderer; null when either is absent,
    // and that half of the player's cup then keeps its mesh.
    auto meshOf = [](const engine::Ref<engine::MeshRenderer>& _r) -> std::shared_ptr<engine::Mesh> {
        engine::MeshRenderer* r = _r.Get();
        engine::MeshFilter* f = r ? r->gameObject().GetComponent<engine::MeshFilter>() : nullptr;
        return f ? f->mesh() : nullptr;
    };
    if (engine::MeshFilter* back = backSideCup.Get()) {
        if (auto mesh = meshOf(item.meshBack)) back->SetMesh(mesh);
        // Only the back half gets a material here, by design id; the front half changes its mesh
        // alone.
        const size_t view = static_cast<size_t>(id);
        if (view < backSideViews.size() && backSideViews[view])
            if (auto* r = back->gameObject().GetComponent<engine::MeshRenderer>()) r->SetSharedMaterial(backSideViews[view]);
    }
    if (engine::MeshFilter* front = frontSideCup.Get())
        if (auto mesh = meshOf(item.meshFront)) front->SetMesh(mesh);
}
