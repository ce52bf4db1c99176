// What a finger put down on the screen reaches, routed as the window routes it: the adverts on the
// screen take it first (a banner what lands on it, a full-screen advert everything); otherwise the
// topmost interface element under it gets the press, and a ray from the main camera reaches the 3D
// object it hits (the drink buttons on the machine answer that ray). Scripts, the bot and the monkey
// press named objects only where this says a finger would reach them, and the invariants ask it of
// every button a window shows.
#pragma once

#include "engine/core/Math.h"
#include "engine/platform/AdLayout.h"
#include "engine/ui/Rect.h"

#include <optional>
#include <string>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace cafe {

struct FingerReach {
    bool advert = false;                    // an advert takes the finger: nothing else sees it
    engine::GameObject* element = nullptr;  // the topmost interface element under it
    engine::GameObject* object = nullptr;   // the 3D object the main camera's ray hits
};

// What a finger at `pixel` (origin bottom-left, in engine::Screen's pixels) reaches; without
// `cameraRay` the 3D object is not looked for (object stays none).
FingerReach ReachAt(engine::Engine& engine, engine::Vec2 pixel, bool cameraRay = true);

// Where a finger presses an object: an interface element at the centre of the part of its rectangle
// on the screen, a 3D object at its screen position; none when it is inactive or off the screen.
std::optional<engine::Vec2> PressPoint(const engine::GameObject& go);

// Why a finger could not press `go` at PressPoint (empty when it could): it is off the screen, an
// advert is over it, another element covers it (an interface element), or another object is in front
// (a 3D object). A hit on `go`, on an element inside it, or on one it lies inside, is a press of it.
// `at`, when given, is set to the press point.
std::string WhyAFingerCannotPress(engine::Engine& engine, const engine::GameObject& go, engine::Vec2* at = nullptr);

// The part of `pixels` (a rectangle of the screen, origin bottom-left) under an advert banner on the
// screen now, as the window draws it: empty when no banner covers more than `slack` pixels of it
// across and up (its rounded edge touching the rectangle's is not a cover).
engine::AdRect BannerOver(engine::Engine& engine, const engine::Rect& pixels, float slack = 0.5f);

}  // namespace cafe
