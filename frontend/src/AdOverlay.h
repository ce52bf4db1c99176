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
#include "engine/platform/AdLayout.h"
#include "engine/platform/AdNetwork.h"

#include <vector>
#include <string>

namespace frontend {

// The adverts' places in the picture and the touches they take (engine/platform/AdLayout.h).
using engine::AdBannerDp;
using engine::AdLayout;
using engine::AdPixelsPerDp;
using engine::AdRect;
using engine::AdSecondsLeft;
using engine::LayoutAd;

// The texts of the house adverts in the game's language.
struct AdTexts {
    std::string badge, slogan, rewardHint;
};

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

    // The fingers the adverts hold (a banner's, a full-screen advert's): see engine::AdTouches.
    bool Press(engine::Engine& engine, int finger, engine::Vec2 p, int w, int h) { return touches_.Press(engine, finger, p, w, h); }
    bool Holds(int finger) const { return touches_.Holds(finger); }
    bool Release(engine::Engine& engine, int finger, engine::Vec2 p, int w, int h) {
        return touches_.Release(engine, finger, p, w, h);
    }
    void ReleaseAll() { touches_.ReleaseAll(); }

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
    engine::AdTouches touches_;
};

}  // namespace frontend
