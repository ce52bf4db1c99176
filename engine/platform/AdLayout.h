// Where the adverts the simulated network has on the screen sit in the picture, and which touches
// they take: a banner those that land on it, a full-screen advert every touch that begins while it
// is up; a press released on a close control closes the advert as a person would. The window draws
// them there and routes its fingers through AdTouches; the headless runner routes a script's fingers
// through one too, so that a finger reaches the same things in both.
#pragma once

#include "engine/core/Math.h"
#include "engine/platform/AdNetwork.h"

#include <map>

namespace engine {

class Engine;

// A rectangle of the picture in pixels, origin at the bottom left; w or h 0: nothing there.
struct AdRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool Contains(Vec2 p) const { return !empty() && p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

// Where an advert's parts sit in a picture of w x h pixels.
struct AdLayout {
    AdRect frame;      // the banner's strip, or the whole picture
    AdRect badge;      // the "Ad" label
    AdRect close;      // the close control; empty while it is not available
    AdRect countdown;  // a rewarded video's seconds left; empty for the other formats
    AdRect progress;   // a rewarded video's progress bar along the bottom; empty otherwise
    AdRect cup;        // the house advert's coffee cup
    AdRect slogan;
};

// Picture pixels per dp: a phone of 360 x 640 dp fits inside the picture (as the interface's
// reference frame does), so a banner keeps to the same share of the frame on any shape.
float AdPixelsPerDp(int pictureWidth, int pictureHeight);
// The banner's size in dp: the one it asked for, else the standard 320 x 50.
Vec2 AdBannerDp(const PresentedAd& ad);
// Whole seconds a rewarded video has left (length − elapsed, rounded up; never below 0).
int AdSecondsLeft(const PresentedAd& ad);
// Where a banner of `sizeDp` (AdBannerDp's rules: none asked for is 320 x 50) sits in a picture of
// w x h pixels: centred across, its bottom on `bottomInset`, never larger than the picture.
AdRect AdBannerFrame(Vec2 sizeDp, int w, int h, float bottomInset = 0);
// The top edge, in pixels from the picture's bottom, of the highest banner `network` has on the
// screen now, laid out as LayoutAd does with AdBottomInset; 0 while none shows.
float AdBannerTop(const AdNetwork& network, int w, int h);
// The layout of one advert. `bottomInset`: pixels at the picture's bottom outside the safe area,
// which a banner sits above.
AdLayout LayoutAd(const PresentedAd& ad, int w, int h, float bottomInset = 0);
// The pixels at the bottom of a picture `h` high outside engine::Screen's safe area.
float AdBottomInset(int h);
// Whether an advert on the screen would take a finger going down at `p` in a picture of w x h.
bool AdvertTakes(const AdNetwork& network, Vec2 p, int w, int h);

// AdTouches: the fingers the adverts hold, from the press that went down on one to its release.
// Reads the engine's AdNetwork without adding one.
class AdTouches {
public:
    // A finger going down at `p` (picture pixels, bottom-left origin) in a picture of w x h. True
    // when an advert takes it: the game must not see this finger until it is released. A press on a
    // close control arms it.
    bool Press(Engine& engine, int finger, Vec2 p, int w, int h);
    // Whether the adverts hold this finger (its moves are theirs).
    bool Holds(int finger) const { return held_.count(finger) != 0; }
    // The finger going up at `p`: true when it was the adverts' (the game must not see it). Released
    // on the close control it went down on, the advert is closed through AdNetwork::Close.
    bool Release(Engine& engine, int finger, Vec2 p, int w, int h);
    // Forgets every finger (the focus was lost).
    void ReleaseAll() { held_.clear(); }

private:
    std::map<int, int> held_;  // finger -> the advert whose close control it pressed (0: none)
};

}  // namespace engine
