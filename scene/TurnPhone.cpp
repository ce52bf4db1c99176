#include "scene/TurnPhone.h"

#include "scene/MainLayout.h"
#include "scene/UiElements.h"
#include "screens/TurnPhonePrompt.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace scenes {
namespace {

using engine::Color;
using engine::Vec2;
namespace C = MainLayout::colors;

constexpr int kPictureSize = 256;
constexpr Vec2 kPictureUnits{620, 620};
constexpr Vec2 kLabelUnits{1000, 240};
constexpr int kLabelFontSize = MainLayout::type::kTitle;
constexpr int kSortingOrder = 100;  // above the interface's canvas

// Signed distance from `_p` to a rectangle with rounded corners (negative inside).
float RoundedBox(Vec2 _p, Vec2 _centre, Vec2 _half, float _radius) {
    const Vec2 q = glm::abs(_p - _centre) - _half + Vec2(_radius);
    return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - _radius;
}

// The colour of the picture at a point (pixels of the texture, y up), clear where nothing is drawn.
Color PictureAt(Vec2 _p) {
    const Color cream = Color::FromHex(C::kUiText), accent = Color::FromHex(C::kUiAccent), dark = Color::FromHex(C::kUiPanel);
    const Vec2 centre{128, 128};
    // The upright phone: a cream body, its screen in the accent colour, a dark speaker slot.
    const float body = RoundedBox(_p, centre, {44, 80}, 14);
    if (body <= 0) {
        if (RoundedBox(_p, centre + Vec2(0, 68), {12, 2.5f}, 2.5f) <= 0) return dark;
        if (RoundedBox(_p, centre - Vec2(0, 6), {34, 58}, 5) <= 0) return accent;
        return cream;
    }
    // The arrow: an arc over the top from the left to the right, its head pointing down the right.
    const Vec2 d = _p - centre;
    const float radius = glm::length(d);
    const float angle = glm::degrees(std::atan2(d.y, d.x));
    constexpr float kArc = 104, kThick = 6;
    if (std::abs(radius - kArc) <= kThick && angle >= 40 && angle <= 150) return cream;
    // The head: a triangle at the arc's right end, pointing along its clockwise tangent.
    const Vec2 tip = centre + kArc * Vec2(std::cos(glm::radians(22.0f)), std::sin(glm::radians(22.0f)));
    const Vec2 baseMid = centre + kArc * Vec2(std::cos(glm::radians(46.0f)), std::sin(glm::radians(46.0f)));
    const Vec2 across = glm::normalize(baseMid - centre) * 18.0f;
    const Vec2 b0 = baseMid + across, b1 = baseMid - across;
    auto side = [](Vec2 _a, Vec2 _b, Vec2 _q) { return (_b.x - _a.x) * (_q.y - _a.y) - (_b.y - _a.y) * (_q.x - _a.x); };
    const float s0 = side(tip, b0, _p), s1 = side(b0, b1, _p), s2 = side(b1, tip, _p);
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return cream;
    // The phone lying sideways behind: an outline, faded.
    const float lying = RoundedBox(_p, centre - Vec2(0, 52), {80, 44}, 14);
    if (lying <= 0 && lying >= -6) return Color(cream.r, cream.g, cream.b, 0.35f);
    return Color::Clear();
}

}  // namespace

std::shared_ptr<engine::Sprite> TurnPhoneSprite() {
    // Drawn once per process (a million samples): every later scene shares the asset, which nothing
    // changes.
    static const std::shared_ptr<engine::Sprite> drawn = DrawTurnPhoneSprite();
    return drawn;
}

std::shared_ptr<engine::Sprite> DrawTurnPhoneSprite() {
    auto texture = std::make_shared<engine::Texture>(kPictureSize, kPictureSize, Color::Clear());
    texture->name = "turn phone";
    constexpr int kSamples = 4;  // per side: smooth edges
    for (int y = 0; y < kPictureSize; ++y)
        for (int x = 0; x < kPictureSize; ++x) {
            float r = 0, g = 0, b = 0, alpha = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Color c = PictureAt({static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples,
                                               static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples});
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    alpha += c.a;
                }
            if (alpha <= 0) continue;
            texture->SetPixel(x, y, Color(r / alpha, g / alpha, b / alpha, alpha / (kSamples * kSamples)));
        }
    texture->Apply();
    auto sprite = engine::Sprite::Create(texture, "turn phone");
    sprite->width = sprite->height = static_cast<float>(kPictureSize);
    return sprite;
}

void BuildTurnPhonePrompt(engine::Engine& _e) {
    engine::GameObject* root = _e.CreateObject("ui_turn_phone");
    root->AddComponentWith<engine::Canvas>([](engine::Canvas& _c) {
        _c.referenceResolution = MainLayout::kReferenceResolution;
        _c.scaleMode = engine::CanvasScaleMode::FitInside;
        _c.sortingOrder = kSortingOrder;
    });
    engine::GameObject* prompt = ui::Stretched(_e, kTurnPhonePrompt, root);
    ui::Fill(prompt, Color::FromHex(C::kUiPanel));  // opaque, and it takes every touch
    engine::GameObject* picture = ui::Node(_e, "picture", prompt, {0, 150}, kPictureUnits);
    engine::Image* image = picture->AddComponentWith<engine::Image>([](engine::Image& _i) { _i.raycastTarget = false; });
    engine::Ref<engine::Image> pictureRef(image);
    engine::GameObject* label = ui::Node(_e, "label", prompt, {0, -320}, kLabelUnits);
    ui::AddText(label, "Turn your phone upright", kLabelFontSize);
    ui::Localize(label, "Поверните телефон вертикально", "Turn your phone upright");
    prompt->SetActive(false);
    root->AddComponentWith<TurnPhonePrompt>([&](TurnPhonePrompt& _t) {
        _t.prompt = prompt;
        _t.beforeFirstShown = [pictureRef] {
            if (engine::Image* i = pictureRef.Get()) i->sprite = TurnPhoneSprite();
        };
    });
}

}  // namespace scenes
