// The adverts the simulated network has on the screen, drawn over the picture as the game's own
// house adverts (a coffee cup and a slogan, labelled as an advert), and the touches they take: a
// banner takes those that land on it, a full-screen advert every touch that begins while it is up;
// a press released on a close control closes the advert as a person would.
#pragma once

#include "Gl.h"
#include "ProgramCache.h"
#include "TextCache.h"
#include "UiQuad.h"

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/platform/AdNetwork.h"

#include <map>
#include <vector>
#include <string>

namespace frontend {

// A rectangle of the picture in pixels, origin at the bottom left; w or h 0: nothing there.
struct AdRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool Contains(engine::Vec2 p) const { return !empty() && p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    engine::Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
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

// The texts of the house adverts in the game's language.
struct AdTexts {
    std::string badge, slogan, rewardHint;
};

// Picture pixels per dp: the picture stands for a phone 360 dp wide.
float AdPixelsPerDp(int pictureWidth);
// The banner's size in dp: the one it asked for, else the standard 320 x 50.
engine::Vec2 AdBannerDp(const engine::PresentedAd& ad);
// Whole seconds a rewarded video has left (length − elapsed, rounded up; never below 0).
int AdSecondsLeft(const engine::PresentedAd& ad);
// The layout of one advert. `bottomInset`: pixels at the picture's bottom outside the safe area,
// which a banner sits above.
AdLayout LayoutAd(const engine::PresentedAd& ad, int w, int h, float bottomInset = 0);
// "English" or "Russian", as engine::Device::systemLanguage() names them.
AdTexts AdTextsFor(const std::string& language);

// AdOverlay: owns its GL program and buffers; borrows the program cache and the text cache, which
// must outlive it. Reads the engine's AdNetwork without adding one. Needs a current GL context.
class AdOverlay {
public:
    AdOverlay(ProgramCache& programs, TextCache& text);
    ~AdOverlay();
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    // Draws the adverts on the screen over the picture (x, y, w x h pixels of the drawable):
    // banners first, a full-screen advert over everything.
    void Draw(engine::Engine& engine, int x, int y, int w, int h);

    // A finger (or the mouse, as finger 0) going down at `p` (picture pixels, bottom-left origin) in
    // a picture of w x h. True when an advert takes it: the game must not see this finger until it is
    // released. A press on a close control arms it.
    bool Press(engine::Engine& engine, int finger, engine::Vec2 p, int w, int h);
    // Whether the adverts hold this finger (its moves are theirs).
    bool Holds(int finger) const { return held_.count(finger) != 0; }
    // The finger going up at `p`: true when it was the adverts' (the game must not see it). Released
    // on the close control it went down on, the advert is closed through AdNetwork::Close.
    bool Release(engine::Engine& engine, int finger, engine::Vec2 p, int w, int h);
    // Forgets every finger (the window lost its focus).
    void ReleaseAll() { held_.clear(); }

private:
    using Vert = UiQuadVertex;
    enum Shape { kBox = 0, kText = 1, kEllipse = 2, kRing = 3, kCross = 4 };
    // Collects one quad; Draw uploads the frame's quads together and draws them in order.
    void Fill(const AdRect& r, Shape shape, const engine::Color& top, const engine::Color& bottom, float param = 0,
              GLuint texture = 0);
    void DrawQuads();
    void Label(const std::string& text, const std::string& font, float pixelSize, const AdRect& box,
               const engine::Color& color);
    void DrawCup(const AdRect& r, bool steam);
    void DrawAd(const engine::PresentedAd& ad, const AdLayout& l, const AdTexts& texts, float dp);
    float BottomInset(int h) const;

    TextCache& text_;
    GLuint program_ = 0, white_ = 0;
    UiQuadBuffer quads_;
    struct QuadDraw {
        int quad;
        GLuint texture;
        engine::Color top, bottom;
        float w, h, param;
        Shape shape;
    };
    std::vector<QuadDraw> draws_;
    GLint uProj_ = -1, uTop_ = -1, uBottom_ = -1, uSize_ = -1, uShape_ = -1, uParam_ = -1;
    std::map<int, int> held_;  // finger -> the advert whose close control it pressed (0: none)
};

}  // namespace frontend
