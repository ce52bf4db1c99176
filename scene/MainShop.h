// The cup shop's part of the scene "Main": the shelf of cup designs in the room (each design a back
// and a front half, its selection marker, its locked and open looks), the shop manager with the
// price list, and the shop screen with a button over each design, the buy button with the price,
// the select-all button with its tick and the way back.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

class CameraController;
class ShopManager;

namespace scenes {

// The player's cup's two mesh holders (children of the cup object) the shop dresses.
inline constexpr const char* kCupBack = "CupBack";
inline constexpr const char* kCupFront = "CupFront";

// The two halves of a cup design, standing on their origin (the cup's base), the handle on +X.
struct CupDesignMeshes {
    std::shared_ptr<engine::Mesh> back;   // the far half (z >= 0) and the handle
    std::shared_ptr<engine::Mesh> front;  // the near half, faded while the cup is poured
};
// The number of designs, and the meshes of design `_index` (design 0 for an unknown index).
int CupDesignCount();
CupDesignMeshes BuildCupDesign(int _index);
// The painted surfaces the designs' uv point into: the open looks, or the locked ones (dimmed, with a
// lock). Both painted together on first use, then shared for the rest of the run.
std::shared_ptr<engine::Texture> CupDesignLooks(bool _locked);

// The highest point of the cup shelf with its designs on it (a selected design's marker included),
// above the middle of the shelf.
engine::Vec3 CupShelfTop();

// Builds the shelf under `_room` (the scene root when none) and the shop manager on "shop_manager",
// dressing `_back` and `_front` (the player's cup's holders; either may be missing).
ShopManager* BuildShop(engine::Engine& _e, engine::GameObject* _room, engine::MeshFilter* _back,
                       engine::MeshFilter* _front);

// The shop manager of the scene (nullptr when none is built).
ShopManager* FindShop(engine::Engine& _e);

// Builds the shop screen (inactive) under `_uiRoot`, placed before `_blackout` so that windows dim
// it, for the scene's shop manager; `_notEnoughMoneyWindow` is what a short purchase shows, `_menuScreen`
// where the back button leads, `_camera` moves with it.
engine::GameObject* BuildCapShopScreen(engine::Engine& _e, engine::GameObject* _uiRoot, CameraController* _camera,
                                       engine::GameObject* _menuScreen, engine::GameObject* _notEnoughMoneyWindow,
                                       engine::GameObject* _blackout);

}  // namespace scenes
