#include "UiRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace frontend {

namespace {

// Styles: 0 a flat image; 1 a pressable button (rounded, lit from above, a darker lip at the
// bottom, a lighter rim along the top edge); 2 text (coverage in alpha); 4 a rounded panel (a gentle
// light from above and the top rim); 5 a rounded flat shape. Shapes are signed distances in pixels
// of the shape's own frame (vLocal, its origin at the shape's corner), so they stay sharp at every
// size. With uDrop above 0 the same quad, grown by uSoft on every side and by uDrop more below, also
// draws the shape's soft shadow under it: one draw for both.
// The flat images and the text, most of the pixels drawn, go through kFlatFragment instead: the same
// colour for them, without the shapes' work. A software rasterizer runs every branch of a shader for
// every pixel, so the shapes' distances would otherwise be paid for by each full-screen image.
const char* kShapeFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec2 vLocal;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec2 uSize;
uniform int uStyle;
uniform float uRadius;
uniform float uSoft;
uniform float uDrop;
float RoundBox(vec2 p, vec2 half_, float r) {
    vec2 q = abs(p) - half_ + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    vec4 c = texture(uTex, vUv) * uColor;
    if (uStyle == 1 || uStyle == 4 || uStyle == 5) {
        vec2 p = vLocal - uSize * 0.5;
        float d = RoundBox(p, uSize * 0.5, uRadius);
        float t = vLocal.y / max(uSize.y, 1.0);
        if (uStyle == 1) {
            c.rgb *= mix(0.82, 1.12, smoothstep(0.0, 1.0, t));
            c.rgb *= vLocal.y < uSize.y * 0.1 ? 0.72 : 1.0;
            c.rgb += vec3(0.12) * smoothstep(0.8, 1.0, t);
        } else if (uStyle == 4) {
            c.rgb *= mix(0.9, 1.08, t);
        }
        // The lit rim: full along the top edge, fading out down the sides (a rim that stopped at a
        // height would end in a line across the shape).
        if (uStyle != 5) c.rgb = mix(c.rgb, min(c.rgb + 0.22, 1.0), smoothstep(-2.5, -1.0, d) * smoothstep(0.4, 0.95, t));
        c.a *= clamp(0.5 - d, 0.0, 1.0);
        if (uDrop > 0.0) {
            float ds = RoundBox(p + vec2(0.0, uDrop), uSize * 0.5, uRadius);
            float sa = uColor.a * 0.35 * (1.0 - smoothstep(-uSoft * 0.5, uSoft, ds));
            float a = c.a + sa * (1.0 - c.a);
            c = vec4(c.rgb * c.a / max(a, 0.0001), a);
        }
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";
const char* kFlatFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec4 uColor;
void main() {
    vec4 c = texture(uTex, vUv) * uColor;
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

// How much a held button shrinks and darkens while a finger is on it, and how long it takes to
// go down (and to spring back once let go).
constexpr float kPressedScale = 0.95f;
constexpr float kPressedShade = 0.86f;
constexpr float kPressSeconds = 0.07f;
// A button that cannot be pressed keeps this much of its colour's saturation.
constexpr float kDisabledSaturation = 0.35f;
// The air a label shrunk to fit keeps on each side, as a share of its font's size.
constexpr float kFitAir = 0.2f;

// Maps fractions of the item's rectangle to pixels, u along the edge from corner 0 to 3 and v
// along the edge from 0 to 1, so it holds for turned items too. With corners 0, 3 and 1 at (10,
// 20), (110, 20) and (10, 70), the fractions (0.5, 0.5) give (60, 45).
engine::Vec2 At(const engine::UIDrawItem& item, float u, float v) {
    const engine::Vec2 o = item.corners[0];
    return o + (item.corners[3] - o) * u + (item.corners[1] - o) * v;
}

}  // namespace

UiRenderer::UiRenderer(GpuCache& cache, ProgramCache& programs) : cache_(cache) {
    const auto link = [&](Program& _p, const char* _name, const char* _fragment) {
        _p.id = programs.Build(_name, kUiQuadVertexShader, _fragment);
        if (!_p.id) return;
        _p.uProj = glGetUniformLocation(_p.id, "uProj");
        _p.uColor = glGetUniformLocation(_p.id, "uColor");
        _p.uSize = glGetUniformLocation(_p.id, "uSize");
        _p.uStyle = glGetUniformLocation(_p.id, "uStyle");
        _p.uRadius = glGetUniformLocation(_p.id, "uRadius");
        _p.uSoft = glGetUniformLocation(_p.id, "uSoft");
        _p.uDrop = glGetUniformLocation(_p.id, "uDrop");
        glUseProgram(_p.id);
        glUniform1i(glGetUniformLocation(_p.id, "uTex"), 0);
    };
    link(flat_, "interface", kFlatFragment);
    link(shape_, "interface shapes", kShapeFragment);
    if (!flat_.id || !shape_.id) {  // nothing is drawn with half the interface
        if (flat_.id) glDeleteProgram(flat_.id);
        if (shape_.id) glDeleteProgram(shape_.id);
        flat_ = shape_ = Program{};
    }
    CheckGl("interface setup");
}

UiRenderer::~UiRenderer() {
    if (flat_.id) glDeleteProgram(flat_.id);
    if (shape_.id) glDeleteProgram(shape_.id);
}

void UiRenderer::Quad(const Vert (&v)[4], GLuint texture, const engine::Color& color, float w, float h, Style style,
                      float drop) {
    const float soft = drop > 0 ? soft_ : 0.0f;
    if (!pressed_) {
        draws_.push_back({quads_.Add(v), texture, color, w, h, radius_, soft, drop, style});
        return;
    }
    // Inside a held button: drawn a little smaller about the button's centre, and darker, by how far
    // it is down. A shape's own frame shrinks with it (a label's size is its texture's).
    const float scale = 1.0f - (1.0f - kPressedScale) * pressAmount_;
    const float shade = 1.0f - (1.0f - kPressedShade) * pressAmount_;
    const float k = style == kText ? 1.0f : scale;
    Vert p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = v[i];
        p[i].x = pressedCentre_.x + (v[i].x - pressedCentre_.x) * scale;
        p[i].y = pressedCentre_.y + (v[i].y - pressedCentre_.y) * scale;
        p[i].lx *= k;
        p[i].ly *= k;
    }
    const engine::Color c{color.r * shade, color.g * shade, color.b * shade, color.a};
    draws_.push_back({quads_.Add(p), texture, c, w * k, h * k, radius_ * k, soft * k, drop * k, style});
}

void UiRenderer::RaisedShape(const engine::UIDrawItem& item, float rw, float rh, GLuint texture, const engine::Color& color,
                             Style style, float radius, float drop) {
    // The shape's rectangle grown by the blur on every side and by the drop more below; its own frame
    // keeps the shape's corner as origin, so the distances are measured from the shape itself.
    soft_ = std::max(2.0f, drop * 1.6f);
    const float fx = soft_ / std::max(rw, 1.0f), below = (soft_ + drop) / std::max(rh, 1.0f), above = soft_ / std::max(rh, 1.0f);
    auto vert = [&](float ux, float uy) {
        const engine::Vec2 p = At(item, ux, uy);
        return Vert{p.x, p.y, ux, uy, ux * rw, uy * rh};
    };
    const Vert q[4] = {vert(-fx, -below), vert(-fx, 1 + above), vert(1 + fx, 1 + above), vert(1 + fx, -below)};
    radius_ = radius;
    Quad(q, texture, color, rw, rh, style, drop);
}

void UiRenderer::DrawQuads() {
    quads_.Upload();
    // Each program's uniforms only when they change from the last quad it drew; the texture only
    // when it changes from the quad before.
    const QuadDraw* last = nullptr;
    const QuadDraw* lastFlat = nullptr;
    const QuadDraw* lastShape = nullptr;
    const Program* current = nullptr;
    for (const QuadDraw& d : draws_) {
        const bool flat = d.style == kFlat || d.style == kText;
        const Program& p = flat ? flat_ : shape_;
        const QuadDraw*& before = flat ? lastFlat : lastShape;
        if (current != &p) {
            glUseProgram(p.id);
            current = &p;
        }
        if (!last || d.texture != last->texture) glBindTexture(GL_TEXTURE_2D, d.texture);
        if (!before || d.color != before->color) glUniform4f(p.uColor, d.color.r, d.color.g, d.color.b, d.color.a);
        if (!flat) {
            if (!before || d.w != before->w || d.h != before->h) glUniform2f(p.uSize, d.w, d.h);
            if (!before || d.style != before->style) glUniform1i(p.uStyle, d.style);
            if (!before || d.radius != before->radius) glUniform1f(p.uRadius, d.radius);
            if (!before || d.soft != before->soft) glUniform1f(p.uSoft, d.soft);
            if (!before || d.drop != before->drop) glUniform1f(p.uDrop, d.drop);
        }
        UiQuadBuffer::Draw(d.quad);
        last = &d;
        before = &d;
    }
}

void UiRenderer::Draw(engine::Engine& engine, int x, int y, int w, int h) {
    std::uint64_t version = 0;
    const std::vector<engine::UIDrawItem>& current = engine::CurrentDrawList(engine, &version);
    if (version != itemsVersion_) {  // copied only when the interface changed
        items_.assign(current.begin(), current.end());
        itemsVersion_ = version;
    }
    const std::vector<engine::UIDrawItem>& items = items_;
    labels_.clear();
    if (flat_.id && !items.empty()) {
        glViewport(x, y, w, h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        const engine::Mat4 proj = glm::ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -1.0f, 1.0f);
        for (const Program* p : {&shape_, &flat_}) {
            glUseProgram(p->id);
            glUniformMatrix4fv(p->uProj, 1, GL_FALSE, glm::value_ptr(proj));
        }
        glActiveTexture(GL_TEXTURE0);
        quads_.Clear();
        draws_.clear();

        pressed_ = nullptr;
        // Buttons go down and spring back over kPressSeconds of the game's real time.
        const double now = engine.time().unscaledTime;
        const float step = static_cast<float>(std::clamp(now - pressClock_, 0.0, 0.1)) / kPressSeconds;
        pressClock_ = now;
        pressNext_.clear();
        // Buttons' rounding: about 2.5 % of the picture's width, never more than half the shape.
        const float kitRadius = 0.025f * static_cast<float>(w);
        for (const engine::UIDrawItem& item : items) {
            // A held button's own graphic and everything inside it are drawn pressed.
            if (pressed_) {
                const engine::GameObject* o = item.object;
                while (o && o != pressed_) o = o->parent();
                if (!o) pressed_ = nullptr;
            }
            const engine::Button* itemButton = item.image && item.object ? item.object->GetComponent<engine::Button>() : nullptr;
            if (!pressed_ && itemButton) {
                float amount = 0.0f;
                for (const auto& [object, was] : press_)
                    if (object == item.object) amount = was;
                const bool held = itemButton->isPressed() && itemButton->IsInteractable();
                amount = held ? std::min(1.0f, amount + step) : std::max(0.0f, amount - step);
                if (amount > 0.0f) {
                    pressNext_.emplace_back(item.object, amount);
                    pressed_ = item.object;
                    pressedCentre_ = item.pixelRect.center();
                    pressAmount_ = amount;
                }
            }
            if (item.color.a <= 0.001f) continue;
            const float rw = glm::length(item.corners[3] - item.corners[0]);
            const float rh = glm::length(item.corners[1] - item.corners[0]);
            if (item.image) {
                const engine::Image& img = *item.image;
                engine::Vec4 region = img.VisibleRegion();
                const engine::Sprite* sp = img.sprite.get();
                const engine::Texture* tex = sp ? sp->texture.get() : nullptr;
                float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
                if (tex && tex->width() > 0 && tex->height() > 0) {
                    const float sw = sp->width > 0 ? sp->width : static_cast<float>(tex->width());
                    const float sh = sp->height > 0 ? sp->height : static_cast<float>(tex->height());
                    u0 = sp->x / static_cast<float>(tex->width());
                    v0 = sp->y / static_cast<float>(tex->height());
                    u1 = u0 + sw / static_cast<float>(tex->width());
                    v1 = v0 + sh / static_cast<float>(tex->height());
                    if (img.preserveAspect && rw > 0 && rh > 0) {
                        const float spriteAspect = sw / sh, rectAspect = rw / rh;
                        engine::Vec4 box{0, 0, 1, 1};
                        if (rectAspect > spriteAspect) box = {0.5f - spriteAspect / rectAspect * 0.5f, 0, 0.5f + spriteAspect / rectAspect * 0.5f, 1};
                        else box = {0, 0.5f - rectAspect / spriteAspect * 0.5f, 1, 0.5f + rectAspect / spriteAspect * 0.5f};
                        // The visible region inside the aspect box; the sprite spans the box.
                        const engine::Vec4 r = region;
                        region = {box.x + r.x * (box.z - box.x), box.y + r.y * (box.w - box.y),
                                  box.x + r.z * (box.z - box.x), box.y + r.w * (box.w - box.y)};
                        const float bu = (box.z - box.x), bv = (box.w - box.y);
                        auto uvAt = [&](float fx, float fy) {
                            return engine::Vec2(u0 + (u1 - u0) * (fx - box.x) / bu, v0 + (v1 - v0) * (fy - box.y) / bv);
                        };
                        const engine::Vec2 a = uvAt(region.x, region.y), b = uvAt(region.z, region.w);
                        const Vert v[4] = {
                            {At(item, region.x, region.y).x, At(item, region.x, region.y).y, a.x, a.y, 0, 0},
                            {At(item, region.x, region.w).x, At(item, region.x, region.w).y, a.x, b.y, 0, 0},
                            {At(item, region.z, region.w).x, At(item, region.z, region.w).y, b.x, b.y, 0, 0},
                            {At(item, region.z, region.y).x, At(item, region.z, region.y).y, b.x, a.y, 0, 0},
                        };
                        Quad(v, cache_.Texture(sp->texture), item.color, rw, rh, kFlat);
                        continue;
                    }
                }
                const bool button = !tex && itemButton != nullptr;
                auto vert = [&](float fx, float fy) {
                    const engine::Vec2 p = At(item, fx, fy);
                    return Vert{p.x, p.y, u0 + (u1 - u0) * fx, v0 + (v1 - v0) * fy, fx * rw, fy * rh};
                };
                const Vert v[4] = {vert(region.x, region.y), vert(region.x, region.w), vert(region.z, region.w),
                                   vert(region.z, region.y)};
                const GLuint texId = tex ? cache_.Texture(sp->texture) : cache_.white();
                engine::Color color = item.color;
                if (button && !itemButton->IsInteractable()) {
                    const float grey = 0.299f * color.r + 0.587f * color.g + 0.114f * color.b;
                    color = {grey + (color.r - grey) * kDisabledSaturation, grey + (color.g - grey) * kDisabledSaturation,
                             grey + (color.b - grey) * kDisabledSaturation, color.a};
                }
                const engine::ImageShape shape = tex ? engine::ImageShape::Rect : img.shape;
                if (button || shape != engine::ImageShape::Rect) {
                    const float radius = std::min({rw * 0.5f, rh * 0.5f, button ? std::max(kitRadius, std::min(rw, rh) * 0.22f) : kitRadius});
                    const Style style = button ? kPressable : shape == engine::ImageShape::Panel ? kPanel : kRounded;
                    const bool whole = region.x <= 0 && region.y <= 0 && region.z >= 1 && region.w >= 1;
                    // Buttons and panels stand off what is behind on a soft shadow a little below them,
                    // drawn by the same quad (a part-filled one goes without).
                    if (style != kRounded && whole) {
                        RaisedShape(item, rw, rh, texId, color, style, radius,
                                    std::max(2.0f, std::min(rh * 0.06f, 0.006f * static_cast<float>(h))));
                    } else {
                        radius_ = radius;
                        Quad(v, texId, color, rw, rh, style);
                    }
                } else {
                    Quad(v, texId, color, rw, rh, kFlat);
                }
            } else if (item.text) {
                const engine::Text& t = *item.text;
                const int px = static_cast<int>(std::lround(static_cast<float>(t.fontSize) * item.scaleFactor));
                const int a = static_cast<int>(t.alignment);
                const int halign = a % 3, vrow = a / 3;  // columns left/centre/right; rows upper/middle/lower
                const std::string* shown = &t.text;
                int size = px, wrap = t.wordWrap ? static_cast<int>(rw) : 0;
                if (t.shrinkToFit && rw > 0 && rh > 0) {
                    const int minPx = static_cast<int>(std::lround(static_cast<float>(t.minFontSize) * item.scaleFactor));
                    // A label made smaller to fit keeps a little air (a fifth of its size, at most a
                    // tenth of its box) on each side it is not aligned to, so that words never run into
                    // a button's edge; the side it is aligned to is placed by its box already.
                    const int air = std::min(static_cast<int>(std::lround(static_cast<float>(px) * kFitAir)),
                                             static_cast<int>(rw * 0.1f));
                    const int sides = halign == 1 ? 2 : 1;
                    const TextCache::Fitted& fitted = text_.Fit(t.text, t.font, px, minPx, static_cast<int>(std::floor(rw)) - sides * air,
                                                                static_cast<int>(std::floor(rh)), t.wordWrap);
                    shown = &fitted.lines;
                    size = fitted.pixelSize;
                    wrap = 0;
                }
                const TextTexture* tt = text_.Get(*shown, t.font, size, wrap, halign);
                if (!tt || rw <= 0 || rh <= 0) continue;
                const float tw = static_cast<float>(tt->width), th = static_cast<float>(tt->height);
                // The label's box inside the rectangle, by the alignment (it may stick out of a
                // rectangle too small for it, around the aligned edge or the centre).
                const float ox = halign == 0 ? 0 : halign == 1 ? (rw - tw) * 0.5f : rw - tw;
                const float oy = vrow == 0 ? rh - th : vrow == 1 ? (rh - th) * 0.5f : 0;
                // An upright label starts on a whole pixel, so that its texels land on pixels unblurred.
                engine::Vec2 snap{0, 0};
                if (std::abs(item.rotation) < 0.01f) {
                    const engine::Vec2 o = At(item, ox / rw, oy / rh);
                    snap = engine::Vec2(std::round(o.x), std::round(o.y)) - o;
                }
                // Placed in the rectangle's own frame (it may be turned), one texel per pixel.
                auto vert = [&](float px0, float py0, float u, float vv) {
                    const engine::Vec2 p = At(item, px0 / rw, py0 / rh) + snap;
                    return Vert{p.x, p.y, u, vv, 0, 0};
                };
                const Vert v[4] = {vert(ox, oy, 0, 0), vert(ox, oy + th, 0, 1), vert(ox + tw, oy + th, 1, 1),
                                   vert(ox + tw, oy, 1, 0)};
                Quad(v, tt->id, item.color, tw, th, kText);
                DrawnLabel& label = labels_.emplace_back();
                label.object = item.object;
                label.text = *shown;
                label.rect = item.pixelRect;
                float x0 = v[0].x, y0 = v[0].y, x1 = v[0].x, y1 = v[0].y;
                for (const Vert& corner : v) {
                    x0 = std::min(x0, corner.x);
                    y0 = std::min(y0, corner.y);
                    x1 = std::max(x1, corner.x);
                    y1 = std::max(y1, corner.y);
                }
                label.box = {x0, y0, x1 - x0, y1 - y0};
                constexpr float kSlack = 1.0f;  // the whole-pixel snap
                label.fits = ox >= -kSlack && oy >= -kSlack && ox + tw <= rw + kSlack && oy + th <= rh + kSlack;
                label.pixelSize = size;
            }
        }
        press_.swap(pressNext_);
        DrawQuads();
        glBindVertexArray(0);
        glDisable(GL_BLEND);
    }
    text_.EndFrame();
    CheckGlInFrame("the interface");
}

}  // namespace frontend
