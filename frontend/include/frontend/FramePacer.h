// Keeps the window's loop at the display's refresh rate when the swap does not wait for it (no
// vsync: a virtual display, some drivers), instead of drawing as fast as a core allows.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace frontend {

// FramePacer: told how long each frame's own work took (stepping, drawing and presenting, without
// any pause it asked for), it answers how long to wait before the next frame. While the swap waits
// for the display, frames take about a refresh period and no wait is asked. When most recent
// frames finish well inside a period, the swap is not waiting (vsync is not in effect) and the
// pacer fills each frame up to the period. Plain data; no clock of its own.
class FramePacer {
public:
    // `refreshHz` of the display; 0 or less (unknown) counts as 60 Hz.
    explicit FramePacer(double refreshHz) : period_(1.0 / (refreshHz > 0 ? refreshHz : 60.0)) {}

    double period() const { return period_; }
    // Whether recent frames show the swap waiting for the display.
    bool vsyncInEffect() const { return vsync_; }

    // Seconds to wait after a frame whose own work took `workSeconds`.
    double AfterFrame(double workSeconds) {
        recent_[next_] = workSeconds;
        next_ = (next_ + 1) % recent_.size();
        if (count_ < recent_.size()) ++count_;
        // Frames that took at least half a period are the swap waiting (or a slow frame: either
        // way no wait is needed). A window of frames keeps one hitch from switching the pacing.
        std::size_t waited = 0;
        for (std::size_t i = 0; i < count_; ++i)
            if (recent_[i] >= period_ * 0.5) ++waited;
        vsync_ = waited * 2 > count_;
        if (vsync_) return 0.0;
        return std::max(0.0, period_ - workSeconds);
    }

private:
    double period_;
    std::array<double, 16> recent_{};
    std::size_t next_ = 0;
    std::size_t count_ = 0;
    bool vsync_ = false;
};

}  // namespace frontend
