#include "RenderScale.h"

#include <algorithm>
#include <cmath>

namespace web {
namespace {

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

}  // namespace

double RenderScale::Floor(double devicePixelRatio) { return std::min(kFloor, std::max(0.1, devicePixelRatio)); }

double RenderScale::Interface(double scale, double devicePixelRatio) {
    return std::max(scale, std::min(kInterfaceFloor, std::max(0.1, devicePixelRatio)));
}

double RenderScale::Ceiling(double devicePixelRatio, double cssPixels) {
    const double ratio = std::max(0.1, devicePixelRatio);
    const double budget = cssPixels > 0 ? std::sqrt(kMaxPixels / cssPixels) : ratio;
    return std::max(Floor(ratio), std::min(ratio, budget));
}

double RenderScale::Update(double devicePixelRatio, double cssPixels, double intervalMs, double workMs) {
    const double floor = Floor(devicePixelRatio), ceiling = Ceiling(devicePixelRatio, cssPixels);
    if (scale_ <= 0) scale_ = ceiling;
    const double held = std::clamp(scale_, floor, ceiling);  // a new screen or ratio bounds it at once
    if (held != scale_) {
        scale_ = held;
        intervals_.clear();
        work_.clear();
        windowMs_ = 0;
    }
    intervals_.push_back(intervalMs);
    work_.push_back(workMs);
    windowMs_ += intervalMs;
    const int frames = static_cast<int>(intervals_.size());
    if (frames < kWindow && (frames < kMinWindow || windowMs_ < kWindowMs)) return scale_;

    const double interval = Median(intervals_), work = Median(work_);
    intervals_.clear();
    work_.clear();
    windowMs_ = 0;
    if (interval > kSlowMs && scale_ > floor) {
        if (tryingRaise_) {
            // That raise was a step too far: back to the scale that held, kept there for a while,
            // and the wait before the next try doubles.
            scale_ = raisedFrom_;
            limit_ = raisedFrom_;
            holdFrames_ = backoff_;
            backoff_ = std::min(kMaxBackoff, backoff_ * 2);
        } else {
            // The cost follows the pixels, the square of the scale: aim below the budget in one
            // step, at most a quarter of the pixels kept, at least a tenth fewer.
            const double factor = std::clamp(std::sqrt(kSlowMs * 0.8 / interval), std::sqrt(0.25), std::sqrt(0.9));
            scale_ = std::max(floor, scale_ * factor);
        }
        tryingRaise_ = false;
        goodFrames_ = 0;
        ++changes_;
        return scale_;
    }
    tryingRaise_ = false;
    holdFrames_ = std::max(0, holdFrames_ - frames);
    if (interval <= kPaceMs && work < kFastMs) goodFrames_ += frames;
    else goodFrames_ = 0;
    const double cap = holdFrames_ > 0 ? std::min(ceiling, limit_) : ceiling;
    if (goodFrames_ >= 2 * kWindow && scale_ < cap) {
        raisedFrom_ = scale_;
        scale_ = std::min(cap, scale_ * std::sqrt(1.25));  // a quarter more pixels
        tryingRaise_ = true;
        goodFrames_ = 0;
        ++changes_;
    }
    return scale_;
}

}  // namespace web
