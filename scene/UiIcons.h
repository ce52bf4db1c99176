// The interface's icons, drawn in code: each is a small texture painted from signed-distance shapes
// (rounded strokes of one weight, filled shapes in the café's palette), smooth-edged at the size it
// is drawn at. No image files.
#pragma once

#include "engine/render/Texture.h"

#include <memory>

namespace scenes::icons {

enum class Icon {
    Gift, Settings, View, Cups, Back, Close, Share, Coin, Tick,
    // The loading screen's cup on its saucer, and the coffee that fills its hollow (the coffee's
    // picture is the hollow alone: place it over kLoadingHollow of the cup's square).
    LoadingCup, LoadingCoffee
};

// The cup's hollow in the loading cup's square: centre and half size, in halves of the square's
// side from its centre (the square spans -1 to 1).
inline constexpr float kLoadingHollowX = -0.12f, kLoadingHollowY = -0.08f;
inline constexpr float kLoadingHollowHalfX = 0.47f, kLoadingHollowHalfY = 0.48f;

// The icon's sprite, `_size` pixels square: painted at the first call, shared by every later one
// (sprites are shared assets: nothing changes them).
// The glyphs (settings, view, cups, back, close, share, tick) are white, to be tinted by the image's
// colour; the gift and the coin carry their own colours and a dark outline.
std::shared_ptr<engine::Sprite> Make(Icon _icon, int _size = 96);

// A switch twice as wide as high: a rounded track of `_track` with its knob of `_knob`, at the right
// when on, the left when off.
// `_half`: the knob in the middle of the track (a choice between off and on).
std::shared_ptr<engine::Sprite> Switch(bool _on, engine::Color _track, engine::Color _knob, int _height = 64,
                                       bool _half = false);

}  // namespace scenes::icons
