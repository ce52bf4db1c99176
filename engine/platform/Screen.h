// Screen and device facts: the window's size in pixels and its safe area. Set by the frontend (or a
// test, or the headless runner); read by cameras, the canvas and the game.
#pragma once

namespace engine {

struct SafeArea {
    float x = 0, y = 0, width = 0, height = 0;  // pixels, origin at the bottom left
};

class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    // Sets the size; the safe area becomes the whole screen unless SetSafeArea follows.
    static void SetSize(int width, int height);
    static SafeArea safeArea() { return safeArea_; }
    static void SetSafeArea(SafeArea area) { safeArea_ = area; }
    // Pixels per point: a point is the size a finger and an eye see the same on every screen (a CSS
    // pixel in the browser, a window coordinate on the desktop: 2 on a doubled display). Minimum
    // touch sizes are given in points. Not changed by SetSize.
    static float pixelsPerPoint() { return pixelsPerPoint_; }
    static void SetPixelsPerPoint(float ratio) { pixelsPerPoint_ = ratio > 0 && ratio < 64 ? ratio : 1.0f; }

private:
    static inline int width_ = 1080;
    static inline int height_ = 1920;
    static inline SafeArea safeArea_{0, 0, 1080, 1920};
    static inline float pixelsPerPoint_ = 1.0f;
};

inline void Screen::SetSize(int width, int height) {
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
    safeArea_ = {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
}

}  // namespace engine
