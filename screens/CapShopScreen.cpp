/*
 * Connects the shop's buttons to ShopManager, which holds the selection, the prices and the number
 * of opened cups; the screen itself remembers only whether buy was pressed. Awake and Start
 * subscribe to the manager's events and also read its present state, because an event reports only
 * later changes. Enabling the screen shows the locked cups and the selection, and disabling it
 * clears the selection. Leaving goes through ButtonBack, which hides the locked cups and moves the
 * camera to the menu.
 */
#include "screens/CapShopScreen.h"

#include "framework/audio/AudioManager.h"
#include "framework/ui/UIManager.h"
#include "framework/vibrate/VibrateManager.h"
#include "gameplay/CameraController.h"
#include "progression/shop/ShopManager.h"
#include "services/ads/AdsManager.h"

#include "engine/core/Log.h"

#include <string>

void CapShopScreen::Awake() {
    ShopManager* shop = shopManager.Get();
    if (!shop) {
        engine::Log::Warning("CapShopScreen: no shop manager; the shop's buttons do nothing");
        return;
    }
    shop->OnChangeCost.Subscribe(*this, [this](int _cost) {
        if (engine::Text* t = costView.Get()) t->text = std::to_string(_cost);
    });
    // A negative cost is no price to show, so the label keeps its text.
    if (const int cost = shop->NextCost(); cost >= 0)
        if (engine::Text* t = costView.Get()) t->text = std::to_string(cost);
}

bool CapShopScreen::NoPriceLeft(int _countOpened) const {
    const ShopManager* shop = shopManager.Get();
    // The opened count runs one ahead of the prices used. With 5 prices, 5 opened cups give 4 >=
    // 5, so one price is left; 6 give 5 >= 5 and none is. The cast keeps the comparison signed, so
    // a count of 0 gives -1 and not a huge number. A missing shop counts as no price left.
    return !shop || _countOpened - 1 >= static_cast<int>(shop->costLevels.size());
}

void CapShopScreen::Start() {
    ShopManager* shop = shopManager.Get();
    if (shop) {
        shop->OnChangeLevel.Subscribe(*this, [this](int _count) {
            if (NoPriceLeft(_count))
                if (engine::Button* b = buttonBuy.Get()) b->gameObject().SetActive(false);
        });
        if (NoPriceLeft(shop->CountOpened()))
            if (engine::Button* b = buttonBuy.Get()) b->gameObject().SetActive(false);
    }
    if (engine::Button* b = buttonBack.Get()) b->onClick.Subscribe(*this, [this] { ButtonBack(); });
    if (engine::Button* b = buttonBuy.Get()) b->onClick.Subscribe(*this, [this] { ButtonBuy(); });
    if (engine::Button* b = buttonSelectAll.Get()) b->onClick.Subscribe(*this, [this] { ButtonSelectAll(); });
    for (size_t i = 0; i < buttonsCups.size(); ++i)
        if (engine::Button* b = buttonsCups[i].Get())
            b->onClick.Subscribe(*this, [this, i] { ButtonCup(static_cast<int>(i)); });
    ShowCheck();
}

void CapShopScreen::OnEnable() {
    if (ShopManager* shop = shopManager.Get()) {
        shop->SetViewAllLockedCups(true);
        shop->ShowSelectedItems();
    }
}

void CapShopScreen::OnDisable() {
    if (ShopManager* shop = shopManager.Get()) shop->DeselectAllItems();
}

void CapShopScreen::ShowCheck() {
    const ShopManager* shop = shopManager.Get();
    // A current item of -1 means that all cups are selected, the only state in which the check is
    // shown.
    if (engine::GameObject* check = checkSelectAll.Get()) check->SetActive(shop && shop->CurrentSelectedItem() == -1);
}

void CapShopScreen::ButtonCup(int _index) {
    Brelk::Vibrate::VibrateManager::VibratePop();
    if (ShopManager* shop = shopManager.Get()) shop->SelectItem(_index);
    // Picking one cup ends the selection of all, so the check goes off directly.
    if (engine::GameObject* check = checkSelectAll.Get()) check->SetActive(false);
    Brelk::Audio::AudioManager::Play("SelectCup");
}

void CapShopScreen::ButtonSelectAll() {
    if (ShopManager* shop = shopManager.Get()) {
        // Works as a toggle: with all selected it returns to the last single cup, otherwise it
        // selects all. ShowCheck has to follow, as it reads the selection just made.
        if (shop->CurrentSelectedItem() == -1) shop->SelectItem(shop->LastSelectCup());
        else shop->SelectAllItems();
    }
    ShowCheck();
    Brelk::Audio::AudioManager::Play("SelectCup");
}

void CapShopScreen::ButtonBuy() {
    // The manager calls back with false or true to hide or restore the buttons through
    // SetActiveButtons.
    if (ShopManager* shop = shopManager.Get()) shop->Buy([this](bool _state) { SetActiveButtons(_state); });
    buyCup = true;
}

void CapShopScreen::ButtonBack() {
    // The flag is cleared with the request, so going back again without another press of buy asks
    // for no interstitial.
    if (buyCup) {
        AdsManager::ShowInterstitial(false);
        buyCup = false;
    }
    if (ShopManager* shop = shopManager.Get()) shop->SetViewAllLockedCups(false);
    if (CameraController* cam = cameraController.Get()) cam->MoveToMenu();
    Brelk::UI::UIManager::ElementState money;
    money.ShowType = Brelk::UI::UIManager::EnTypeShow::SHOW;
    Brelk::UI::UIManager::ShowScreen(menuScreen.Get(), nullptr, &money, nullptr, nullptr);
    Brelk::Audio::AudioManager::Play(Brelk::Audio::AudioManager::Instance()->tapButton);
}

void CapShopScreen::SetActiveButtons(bool _state) {
    // The cup buttons are left alone; only back, select all and buy change.
    for (engine::Button* b : {buttonBack.Get(), buttonSelectAll.Get()})
        if (b) b->gameObject().SetActive(_state);
    // The buy button comes back only while a price is left (the roulette may have opened the last).
    const ShopManager* shop = shopManager.Get();
    if (engine::Button* b = buttonBuy.Get()) b->gameObject().SetActive(_state && shop && !NoPriceLeft(shop->CountOpened()));
}
