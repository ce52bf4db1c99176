/*
 * Computes where each advert's parts sit in a picture and decides which fingers the adverts keep
 * from the game. Sizes in dp are scaled by AdPixelsPerDp, and LayoutAd builds the rectangles that
 * the touch code then tests, so a hit always agrees with the layout. AdTouches records a finger in
 * Press and settles it in Release; AdvertTakes answers the same question without recording
 * anything.
 */
#include "engine/platform/AdLayout.h"

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kPhoneWidthDp = 360.0f, kPhoneHeightDp = 640.0f;
constexpr float kBannerWidthDp = 320.0f, kBannerHeightDp = 50.0f;
constexpr float kTolerance = 1e-6f;

Vec2 BannerDp(Vec2 asked) {
    if (asked.x > 0 && asked.y > 0) return asked;
    return {kBannerWidthDp, kBannerHeightDp};
}

}  // namespace

// The smaller ratio wins, so the whole phone frame fits: 1080 x 1920 gives 3, and 1920 x 1080
// gives min(5.33, 1.69) = 1.69. A size of 0 or less counts as 1, which keeps the scale above 0.
float AdPixelsPerDp(int pictureWidth, int pictureHeight) {
    return std::min(static_cast<float>(std::max(1, pictureWidth)) / kPhoneWidthDp,
                    static_cast<float>(std::max(1, pictureHeight)) / kPhoneHeightDp);
}

Vec2 AdBannerDp(const PresentedAd& ad) { return BannerDp(ad.size); }

int AdSecondsLeft(const PresentedAd& ad) {
    const double left = ad.length - ad.elapsed;
    if (left <= kTolerance) return 0;
    // Taking the tolerance off first stops rounding noise from adding a second: 5.0000005 left
    // shows 5, while 4.2 shows 5 as well.
    return static_cast<int>(std::ceil(left - kTolerance));
}

AdRect AdBannerFrame(Vec2 sizeDp, int w, int h, float bottomInset) {
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const Vec2 size = BannerDp(sizeDp) * AdPixelsPerDp(w, h);
    const float bw = std::min(size.x, fw), bh = std::min(size.y, fh);
    // In a 1080 x 1920 picture the standard banner is 960 x 150 at x = 60. The clamp lifts a
    // negative inset to 0 and holds a large one at 1770, so the strip stays inside the picture.
    return {std::round((fw - bw) * 0.5f), std::round(std::clamp(bottomInset, 0.0f, std::max(0.0f, fh - bh))), std::round(bw),
            std::round(bh)};
}

float AdBannerTop(const AdNetwork& network, int w, int h) {
    float top = 0;
    network.ForEachBannerShown([&](Vec2 sizeDp) {
        const AdRect f = AdBannerFrame(sizeDp, w, h, AdBottomInset(h));
        if (!f.empty()) top = std::max(top, f.y + f.h);
    });
    return top;
}

AdLayout LayoutAd(const PresentedAd& ad, int w, int h, float bottomInset) {
    AdLayout l;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float dp = AdPixelsPerDp(w, h);
    if (ad.format == AdFormat::Banner) {
        l.frame = AdBannerFrame(ad.size, w, h, bottomInset);
        const AdRect& f = l.frame;
        // With that banner at y = 0 and 3 pixels per dp, the badge spans y 108 to 144 and the cup
        // 6 to 105, so they do not overlap. The slogan keeps 4 dp free on both sides.
        l.badge = {f.x + 2 * dp, f.y + f.h - 14 * dp, 22 * dp, 12 * dp};
        l.cup = {f.x + 6 * dp, f.y + f.h * 0.04f, f.h * 0.66f, f.h * 0.66f};  // below the badge
        l.slogan = {l.cup.x + l.cup.w + 4 * dp, f.y, f.x + f.w - (l.cup.x + l.cup.w + 8 * dp), f.h};
        return l;
    }
    l.frame = {0, 0, fw, fh};
    const float control = 36 * dp, margin = 12 * dp;
    const float badgeW = 64 * dp, badgeH = 22 * dp;
    l.badge = {margin, fh - margin - badgeH, badgeW, badgeH};
    if (ad.closeAvailable) l.close = {fw - margin - control, fh - margin - control, control, control};
    // The slogan ends at 0.42 of the height and the cup starts at 0.45, reaching 0.73 at most.
    const float cupSize = std::min(fw * 0.5f, fh * 0.28f);  // sideways too, it stays above the slogan
    l.cup = {(fw - cupSize) * 0.5f, fh * 0.45f, cupSize, cupSize};
    l.slogan = {fw * 0.08f, fh * 0.28f, fw * 0.84f, fh * 0.14f};
    if (ad.format == AdFormat::Rewarded) {
        // The countdown moves to the corner when there is no close control to stand beside.
        const float right = l.close.empty() ? fw - margin : l.close.x - 8 * dp;
        l.countdown = {right - control, fh - margin - control, control, control};
        l.progress = {0, 0, fw, 6 * dp};
    }
    return l;
}

float AdBottomInset(int h) {
    const SafeArea safe = Screen::safeArea();
    if (safe.width <= 0 || safe.height <= 0) return 0;
    return std::clamp(safe.y, 0.0f, static_cast<float>(h));
}

bool AdvertTakes(const AdNetwork& network, Vec2 p, int w, int h) {
    // Asked before every press the bot or a script makes: the list's memory is kept.
    static thread_local std::vector<PresentedAd> shown;
    network.OnScreen(shown);
    for (const PresentedAd& ad : shown) {
        if (ad.format != AdFormat::Banner) return true;  // nothing beneath a full-screen advert can be touched
        if (LayoutAd(ad, w, h, AdBottomInset(h)).frame.Contains(p)) return true;
    }
    return false;
}

bool AdTouches::Press(Engine& engine, int finger, Vec2 p, int w, int h) {
    const AdNetwork* network = engine.FindSystem<AdNetwork>();
    if (!network) return false;
    bool taken = false;
    int armed = 0;
    for (const PresentedAd& ad : network->OnScreen()) {
        const AdLayout l = LayoutAd(ad, w, h, AdBottomInset(h));
        if (ad.format != AdFormat::Banner) {
            taken = true;  // nothing beneath a full-screen advert can be touched
            if (l.close.Contains(p)) armed = ad.id;
        } else if (l.frame.Contains(p)) {
            taken = true;
        }
    }
    if (taken) held_[finger] = armed;
    return taken;
}

bool AdTouches::Release(Engine& engine, int finger, Vec2 p, int w, int h) {
    auto it = held_.find(finger);
    if (it == held_.end()) return false;
    const int armed = it->second;
    // The finger is let go before anything else is checked, so it is free again even if its advert
    // or the network has gone.
    held_.erase(it);
    AdNetwork* network = engine.FindSystem<AdNetwork>();
    if (!armed || !network) return true;
    for (const PresentedAd& ad : network->OnScreen()) {
        if (ad.id != armed) continue;
        // The layout is computed afresh at release, so a finger that slid off the control closes
        // nothing.
        if (LayoutAd(ad, w, h, AdBottomInset(h)).close.Contains(p)) network->Close(ad.id);
    }
    return true;
}

}  // namespace engine
