/*
 * Paints the adverts now on screen over the picture, as quads whose shapes are cut out by a single
 * fragment shader. Draw asks the engine's AdNetwork what is showing, lays out each advert and lets
 * DrawAd break it into Fill and Label calls. Those only queue: corners gather in quads_ and the
 * matching settings in draws_. DrawQuads then uploads once and draws the queue in order, so a
 * later quad covers an earlier one. The two queues are cleared together, because each entry of
 * draws_ refers to a quad in quads_.
 */
#include "AdOverlay.h"

#include "engine/platform/Device.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace frontend {

namespace {

// Shapes inside the quad (vLocal runs 0..uSize): 0 a box with rounded corners (uParam: radius),
// shaded from uBottom to uTop; 1 text (coverage in the texture's alpha); 2 a filled ellipse; 3 an
// elliptic ring (uParam: thickness); 4 a cross from corner to corner (uParam: stroke width).
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec2 vLocal;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec4 uTop;
uniform vec4 uBottom;
uniform vec2 uSize;
uniform int uShape;
uniform float uParam;
void main() {
    vec4 c = mix(uBottom, uTop, clamp(vLocal.y / max(uSize.y, 1.0), 0.0, 1.0));
    vec2 h = uSize * 0.5;
    vec2 p = vLocal - h;
    float cover = 1.0;
    if (uShape == 0) {
        float r = min(uParam, min(h.x, h.y));
        vec2 q = abs(p) - h + r;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        cover = clamp(0.5 - d, 0.0, 1.0);
    } else if (uShape == 1) {
        cover = texture(uTex, vUv).a;
    } else if (uShape == 2 || uShape == 3) {
        vec2 e = max(h, vec2(1.0));
        float len = length(p / e);
        float slope = length(p / (e * e)) / max(len, 1e-4);  // how fast len grows per pixel
        float edge = (1.0 - len) / max(slope, 1e-4);          // pixels inside the outline
        cover = clamp(edge + 0.5, 0.0, 1.0);
        if (uShape == 3) cover *= clamp(uParam - edge + 0.5, 0.0, 1.0);
    } else {
        vec2 a = abs(p);
        float d = abs(a.x - a.y) * 0.70710678 - uParam * 0.5;
        cover = clamp(0.5 - d, 0.0, 1.0) * step(max(a.x, a.y), min(h.x, h.y));
    }
    c.a *= cover;
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

// The given alpha replaces whatever FromHex put there, so the hex value needs to carry colour
// only.
engine::Color Rgb(std::uint32_t hex, float a = 1.0f) {
    engine::Color c = engine::Color::FromHex(hex);
    c.a = a;
    return c;
}

// The house adverts' colours: the café's browns and its cream.
const engine::Color kEspresso = Rgb(0x3B2418), kRoast = Rgb(0x6B3F26), kCream = Rgb(0xFFF3DC), kLatte = Rgb(0xF1D3A8),
                    kPorcelain = Rgb(0xFFFFFF), kPorcelainShade = Rgb(0xD8CCC0), kCoffee = Rgb(0x4A2A18),
                    kBadge = Rgb(0xFFC83D), kBadgeText = Rgb(0x2A1A10), kVideoTop = Rgb(0x2B3A55),
                    kVideoBottom = Rgb(0x10141F), kControl = Rgb(0x000000, 0.6f), kControlMark = Rgb(0xFFFFFF),
                    kProgress = Rgb(0xFFC83D), kTrack = Rgb(0xFFFFFF, 0.25f), kSteam = Rgb(0xFFFFFF, 0.55f);

// The part of r between two fractions of its width and height, measured from its left and bottom
// edges. For r at (10, 20) sized 100 x 200, the fractions 0.3, 0.3, 0.7, 0.7 give (40, 80) sized
// 40 x 80.
AdRect Inset(const AdRect& r, float fx0, float fy0, float fx1, float fy1) {
    return {r.x + r.w * fx0, r.y + r.h * fy0, r.w * (fx1 - fx0), r.h * (fy1 - fy0)};
}

}  // namespace

// Only the exact name "Russian" selects the Russian texts; any other string, an empty one
// included, gets the English ones.
AdTexts AdTextsFor(const std::string& language) {
    if (language == "Russian")
        return {"Реклама", "Cafe — налей идеальную чашку", "Досмотрите до конца, чтобы получить награду"};
    return {"Ad", "Cafe — pour the perfect cup", "Watch to the end for your reward"};
}

// Needs a current GL context. When the program cannot be built program_ stays 0, the uniform
// lookups are skipped and Draw returns early, so no advert is painted.
AdOverlay::AdOverlay(ProgramCache& programs, TextCache& text) : text_(text) {
    program_ = programs.Build("advert", kUiQuadVertexShader, kFragment);
    if (program_) {
        uProj_ = glGetUniformLocation(program_, "uProj");
        uTop_ = glGetUniformLocation(program_, "uTop");
        uBottom_ = glGetUniformLocation(program_, "uBottom");
        uSize_ = glGetUniformLocation(program_, "uSize");
        uShape_ = glGetUniformLocation(program_, "uShape");
        uParam_ = glGetUniformLocation(program_, "uParam");
        glUseProgram(program_);
        // Setting a uniform affects the program in use, hence the glUseProgram before it. Unit 0
        // matches the unit Draw makes active before textures are bound.
        glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
    }
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps, and without them this one-level texture would
    // count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    CheckGl("advert overlay setup");
}

// The GL context must still be current here. Textures that came from the text cache are not
// deleted.
AdOverlay::~AdOverlay() {
    if (program_) glDeleteProgram(program_);
    glDeleteTextures(1, &white_);
}

// Queues one quad and makes no GL call. An empty rectangle adds nothing, and texture 0 stands for
// the white pixel. What param means depends on the shape: corner radius, ring thickness or stroke
// width, in pixels.
void AdOverlay::Fill(const AdRect& r, Shape shape, const engine::Color& top, const engine::Color& bottom, float param,
                     GLuint texture) {
    if (r.empty()) return;
    // Corners run bottom left, top left, top right, bottom right, each as position, texture
    // coordinate and local position. The local position is in pixels, which lets the shader
    // measure radii and soften edges by about one pixel.
    const Vert v[4] = {{r.x, r.y, 0, 0, 0, 0},
                       {r.x, r.y + r.h, 0, 1, 0, r.h},
                       {r.x + r.w, r.y + r.h, 1, 1, r.w, r.h},
                       {r.x + r.w, r.y, 1, 0, r.w, 0}};
    draws_.push_back({quads_.Add(v), texture ? texture : white_, top, bottom, r.w, r.h, param, shape});
}

// Expects Draw to have set the program, blending and texture unit. Uniforms and the bound texture
// persist between draw calls, so only values that differ from the previous quad are sent; the
// first quad has no predecessor and sends them all. Sorting the queue to save changes would break
// the layering.
void AdOverlay::DrawQuads() {
    quads_.Upload();
    const QuadDraw* last = nullptr;
    for (const QuadDraw& d : draws_) {
        if (!last || d.texture != last->texture) glBindTexture(GL_TEXTURE_2D, d.texture);
        if (!last || d.top != last->top) glUniform4f(uTop_, d.top.r, d.top.g, d.top.b, d.top.a);
        if (!last || d.bottom != last->bottom) glUniform4f(uBottom_, d.bottom.r, d.bottom.g, d.bottom.b, d.bottom.a);
        if (!last || d.w != last->w || d.h != last->h) glUniform2f(uSize_, d.w, d.h);
        if (!last || d.shape != last->shape) glUniform1i(uShape_, d.shape);
        if (!last || d.param != last->param) glUniform1f(uParam_, d.param);
        UiQuadBuffer::Draw(d.quad);
        last = &d;
    }
}

// Queues the text as one quad of the texture's own size, so it is not scaled to the box. No
// texture means no label. The texture id is bound later, in DrawQuads, so it has to stay valid
// until then.
void AdOverlay::Label(const std::string& text, const std::string& font, float pixelSize, const AdRect& box,
                      const engine::Color& color) {
    const int px = std::max(1, static_cast<int>(std::lround(pixelSize)));
    const TextTexture* t = text_.Get(text, font, px, static_cast<int>(box.w), 1);
    if (!t) return;
    const float tw = static_cast<float>(t->width), th = static_cast<float>(t->height);
    // Centred in its box, on whole pixels so that the glyphs stay sharp.
    const AdRect at{std::round(box.x + (box.w - tw) * 0.5f), std::round(box.y + (box.h - th) * 0.5f), tw, th};
    Fill(at, kText, color, color, 0, t->id);
}

// The order of the fills builds the picture: the body hides the left part of the handle's ring,
// and the coffee ellipse lies inside the paler rim drawn just before it.
void AdOverlay::DrawCup(const AdRect& r, bool steam) {
    // A saucer, the cup on it with its handle, dark coffee at the brim and, over it, some steam.
    Fill(Inset(r, 0.02f, 0.0f, 0.98f, 0.16f), kEllipse, kPorcelainShade, kPorcelainShade);
    Fill(Inset(r, 0.60f, 0.22f, 0.92f, 0.52f), kRing, kPorcelain, kPorcelainShade, r.w * 0.06f);
    Fill(Inset(r, 0.14f, 0.08f, 0.74f, 0.60f), kBox, kPorcelain, kPorcelainShade, r.w * 0.12f);
    Fill(Inset(r, 0.14f, 0.54f, 0.74f, 0.66f), kEllipse, kPorcelain, kPorcelain);
    Fill(Inset(r, 0.18f, 0.56f, 0.70f, 0.64f), kEllipse, kCoffee, kRoast);
    if (!steam) return;
    // Each wisp fades out upwards, from the steam colour to zero alpha. At r.w = 200 it is 10
    // pixels wide and asks for a radius of 6, which the shader limits to 5, giving round ends.
    for (float fx : {0.28f, 0.42f, 0.56f})
        Fill(Inset(r, fx, 0.70f, fx + 0.05f, 0.95f), kBox, Rgb(0xFFFFFF, 0.0f), kSteam, r.w * 0.03f);
}

// Queues the background first, then the cup and texts, and last the badge and close control, which
// must stay on top. dp is pixels per dp; the banner's slogan is sized from its frame instead.
void AdOverlay::DrawAd(const engine::PresentedAd& ad, const AdLayout& l, const AdTexts& texts, float dp) {
    switch (ad.format) {
        case engine::AdFormat::Banner:
            Fill(l.frame, kBox, kRoast, kEspresso);
            DrawCup(l.cup, false);
            Label(texts.slogan, "DejaVuSans-Bold", l.frame.h * 0.3f, l.slogan, kCream);
            break;
        case engine::AdFormat::Interstitial:
            Fill(l.frame, kBox, kCream, kLatte);
            DrawCup(l.cup, true);
            Label(texts.slogan, "DejaVuSans-Bold", 22 * dp, l.slogan, kEspresso);
            break;
        case engine::AdFormat::Rewarded: {
            Fill(l.frame, kBox, kVideoTop, kVideoBottom);
            DrawCup(l.cup, true);
            Label(texts.slogan, "DejaVuSans-Bold", 22 * dp, l.slogan, kCream);
            // The hint hangs below the slogan's box with a gap of 4 dp: at dp = 2 it starts 80
            // pixels lower and is 72 high, leaving 8.
            const AdRect hint{l.slogan.x, l.slogan.y - 40 * dp, l.slogan.w, 36 * dp};
            Label(texts.rewardHint, "", 14 * dp, hint, kLatte);
            Fill(l.progress, kBox, kTrack, kTrack);
            // Share of the video already shown: 5 s of 20 gives 0.25. A length of zero or less
            // counts as finished, which also avoids dividing by it.
            const float done = ad.length > 0 ? static_cast<float>(std::clamp(ad.elapsed / ad.length, 0.0, 1.0)) : 1.0f;
            Fill({l.progress.x, l.progress.y, l.progress.w * done, l.progress.h}, kBox, kProgress, kProgress);
            Fill(l.countdown, kEllipse, kControl, kControl);
            Label(std::to_string(AdSecondsLeft(ad)), "DejaVuSans-Bold", l.countdown.h * 0.5f, l.countdown, kControlMark);
            break;
        }
    }
    // The label every advert carries (widened to its word), and the close control once it may be used.
    AdRect badge = l.badge;
    const int badgePx = std::max(1, static_cast<int>(std::lround(badge.h * 0.62f)));
    // The word is measured first so that the badge can grow to the right around it. With badge.h =
    // 20 the text is set at 12 pixels, and a word 40 wide needs 40 + 12 = 52. Without a texture
    // the layout's width stays.
    if (const TextTexture* t = text_.Get(texts.badge, "DejaVuSans-Bold", badgePx, 0, 1))
        badge.w = std::max(badge.w, static_cast<float>(t->width) + badge.h * 0.6f);
    Fill(badge, kBox, kBadge, kBadge, badge.h * 0.25f);
    // Label cuts the box width down to whole pixels; the extra pixel keeps the result from falling
    // below the badge's width.
    Label(texts.badge, "DejaVuSans-Bold", static_cast<float>(badgePx), {badge.x, badge.y, badge.w + 1, badge.h}, kBadgeText);
    if (!l.close.empty()) {
        Fill(l.close, kEllipse, kControl, kControl);
        Fill(Inset(l.close, 0.3f, 0.3f, 0.7f, 0.7f), kCross, kControlMark, kControlMark, l.close.w * 0.08f);
    }
}

// Paints into the w x h area at (x, y) of the current framebuffer. With no network, program or
// advert it returns before touching GL state. Blending is switched off again at the end, while
// depth testing and face culling stay off for whatever draws next.
void AdOverlay::Draw(engine::Engine& engine, int x, int y, int w, int h) {
    const engine::AdNetwork* network = engine.FindSystem<engine::AdNetwork>();
    if (!network || !program_) return;
    std::vector<engine::PresentedAd> ads = network->OnScreen();
    if (ads.empty()) return;
    // Banners go first so that full-screen adverts cover them; within each group the network's
    // order is kept.
    std::stable_partition(ads.begin(), ads.end(),
                          [](const engine::PresentedAd& a) { return a.format == engine::AdFormat::Banner; });
    const AdTexts texts = AdTextsFor(engine::Device::systemLanguage());
    const float dp = AdPixelsPerDp(w, h);
    glViewport(x, y, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so that an opaque picture stays opaque: a 0.6 control over
    // alpha 1 gives 0.6 + 0.4 = 1, whereas GL_SRC_ALPHA would give 0.36 + 0.4 = 0.76.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    // One unit is one pixel with the origin at the area's bottom left, so layouts ignore x and y,
    // which the viewport applies.
    const engine::Mat4 proj = glm::ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -1.0f, 1.0f);
    glUniformMatrix4fv(uProj_, 1, GL_FALSE, glm::value_ptr(proj));
    glActiveTexture(GL_TEXTURE0);
    quads_.Clear();
    draws_.clear();
    for (const engine::PresentedAd& ad : ads) DrawAd(ad, LayoutAd(ad, w, h, engine::AdBottomInset(h)), texts, dp);
    DrawQuads();
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    CheckGlInFrame("the adverts");
}

}  // namespace frontend
