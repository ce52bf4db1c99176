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

private:
    static inline int width_ = 1080;
    static inline int height_ = 1920;
    static inline SafeArea safeArea_{0, 0, 1080, 1920};
};

inline void Screen::SetSize(int width, int height) {
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
    safeArea_ = {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
}

}  // namespace engine
