// The page's render scale: canvas pixels per CSS pixel. It starts at the screen's device pixel ratio,
// capped so the canvas never holds more than kMaxPixels, and follows the measured frames (dynamic
// resolution): a window of slow frames lowers it, a long run of fast ones tries it higher again, and
// a raise that turns slow is undone at once and not tried again for twice as long as the last time
// (hysteresis: no see-saw).
// The scale is the 3D scene's: the interface is drawn at the same scale but never below
// kInterfaceFloor (the smallest text, 12 CSS px, keeps 9 pixels of height), the scene then drawn at
// a fraction of the canvas and stretched over it. The scene's scale never goes below kFloor, nor
// above the device's ratio.
#pragma once

#include <vector>

namespace web {

class RenderScale {
public:
    // About 1.6 million canvas pixels: a 390 x 844 screen at a ratio of about 2.2.
    static constexpr double kMaxPixels = 1.6e6;
    static constexpr double kFloor = 0.5;     // the scene's pixels per CSS pixel, at least (or the device's, if lower)
    static constexpr double kInterfaceFloor = 0.75;  // the interface's (the canvas's), likewise
    static constexpr double kSlowMs = 20.0;   // a window's median frame interval above this: lower
    static constexpr double kFastMs = 12.0;   // its median work below this, at the display's pace: higher
    static constexpr double kPaceMs = 18.0;   // "at the display's pace": intervals within this
    static constexpr int kWindow = 30;        // frames per decision, at most
    // A decision also comes after kWindowMs of frames (at least kMinWindow of them), so that very
    // slow frames (a few a second) bring the scale down in seconds rather than in minutes.
    static constexpr double kWindowMs = 500.0;
    static constexpr int kMinWindow = 3;
    static constexpr int kMaxBackoff = 32 * kWindow;

    // The largest scale for a screen: its device ratio, within the pixel budget, never below the floor.
    static double Ceiling(double devicePixelRatio, double cssPixels);
    static double Floor(double devicePixelRatio);
    // The canvas's scale (the interface's) for a scene drawn at `scale`: the same, or the
    // interface's floor when the scene is below it.
    static double Interface(double scale, double devicePixelRatio);

    // Feeds one frame: the interval since the last one and the work it took (both in ms), on a
    // screen of `cssPixels` at `devicePixelRatio`. Returns the scale for the next frame.
    double Update(double devicePixelRatio, double cssPixels, double intervalMs, double workMs);
    double scale() const { return scale_; }
    int changes() const { return changes_; }

private:
    double scale_ = 0;  // 0: not started
    std::vector<double> intervals_, work_;
    double windowMs_ = 0;        // the intervals of the frames in the window, summed
    int goodFrames_ = 0;         // frames of good pace since the last change
    bool tryingRaise_ = false;   // the last change was a raise not yet proven
    double raisedFrom_ = 0;      // the scale before that raise
    double limit_ = 0;           // the scale a failed raise came back to, kept for holdFrames_
    int holdFrames_ = 0;
    int backoff_ = 2 * kWindow;  // how long the next failed raise keeps its limit
    int changes_ = 0;
};

}  // namespace web
