// The cup shop's catalogue: the cup designs on the shelf of the room, which of them are open, which
// one the player's cup wears (or all of them, a random open one per cup), and the roulette that
// picks the design a purchase opens.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// ShopManager: a scene component. Owns the designs' open state, the selection and the roulette
// routine; the designs' renderers, the two looks, the player cup's mesh holders and the
// not-enough-money window are borrowed scene references (a missing one is skipped). Every design
// but design 0 is opened by a purchase whose price depends only on how many have been bought.
// Stored: "Item{i}" (design i is open) and "CurrentSelectedItem" (the chosen design, -1 for all).
class ShopManager : public engine::Component {
public:
    // One design on the shelf: its back and front halves share a parent object, which also holds
    // the selection marker "Selected".
    struct Item {
        engine::Ref<engine::MeshRenderer> meshBack;
        engine::Ref<engine::MeshRenderer> meshFront;
        bool IsOpen = false;  // rebuilt from the stored keys by Load
    };

    // --- scene fields, in declaration order ---
    std::shared_ptr<engine::Material> lockedView;
    std::shared_ptr<engine::Material> normalView;
    std::vector<Item> items;  // shelf order; the index is the design's id
    int countStepInAnimation = 5;
    float animationTime = 3.0f;  // seconds of real time for the whole roulette
    std::vector<int> costLevels;  // entry k: the price paid while k + 1 designs are open
    engine::Ref<engine::MeshFilter> backSideCup;   // the player's cup
    engine::Ref<engine::MeshFilter> frontSideCup;  // the player's cup; its front fades while pouring
    // The material of the player's cup's far half for each design, by id (a glass design's far half
    // is glass, a painted one's is not); a missing or empty entry leaves the far half's as it is.
    std::vector<std::shared_ptr<engine::Material>> backSideViews;
    engine::Ref<engine::GameObject> notEnoughMoneyWindow;

    static constexpr const char* kSelectedKey = "CurrentSelectedItem";
    static constexpr const char* kSelectedMarker = "Selected";
    static constexpr const char* kAnimationSelect = "_AnimationSelect";
    // "Item{0}" with the design's id.
    static std::string ItemKey(int _id);

    // Raised with the new number of open designs after each unlock.
    engine::Signal<int> OnChangeLevel;
    // Raised with the next price after each unlock and at load (not once every price is paid).
    engine::Signal<int> OnChangeCost;

    int CurrentSelectedItem() const { return currentSelectedItem; }
    int CountOpened() const { return countOpened; }
    int LastSelectCup() const { return lastSelectCup; }
    // Whether a purchase's roulette is running (paid, not yet opened).
    bool IsAnimating() const { return animating; }
    // The price of the next purchase, or -1 when no price is left.
    int NextCost() const;

    // Restores the open designs and the selection from the store; hides locked designs.
    void Load();
    // Shows every design on the shelf when `_state`, else only the open ones.
    void SetViewAllLockedCups(bool _state);
    // Marks the current selection (every open design in all-designs mode).
    void ShowSelectedItems();
    void SelectAllItems();
    // Chooses one open design; a locked or unknown one changes nothing.
    void SelectItem(int _index);
    void DeselectAllItems();
    // Takes the next price and opens a random locked design, through the roulette when two or more
    // are locked. `_setViewUI(false)` when the roulette starts, `(true)` when it ends.
    void Buy(std::function<void(bool)> _setViewUI = nullptr);
    // Opens design `_id` (no payment).
    void OpenItem(int _id);
    // Dresses the player's cup in the chosen design (a random open one in all-designs mode).
    void SetCup();

protected:
    void Start() override;
    // A roulette cut short (the shop deactivated or destroyed) opens its design at once: the
    // purchase is already paid.
    void OnDisable() override;

private:
    engine::Routine Animation();
    void FinishAnimation();
    bool IsOpenId(int _id) const;
    void SetLook(Item& _item, const std::shared_ptr<engine::Material>& _view);
    void SetAnimationSelect(int _id, float _value);
    void SetMarker(int _id, bool _on);
    engine::GameObject* ParentOf(const Item& _item) const;

    int currentSelectedItem = 0;
    int countOpened = 0;
    int lastSelectCup = 0;
    bool loaded = false;
    bool animating = false;
    // The running roulette: the locked ids it draws from, the position lit last, its callback.
    std::vector<int> rouletteLocked;
    int rouletteLast = -1;
    std::function<void(bool)> rouletteSetViewUI;
};
