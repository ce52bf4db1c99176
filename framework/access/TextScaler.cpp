/*
 * Scales the labels under the object from a record of how each one was first found, never from its
 * present size, so repeated passes do not compound. Option changes call Apply through the signal,
 * and LateUpdate repeats it only while the last scale read was not 1.
 */
#include "framework/access/TextScaler.h"

#include "framework/access/Options.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Brelk::Access {

void TextScaler::Start() {
    engine::Ref<TextScaler> self(this);
    Options::changed().Subscribe(*this, [self] {
        if (TextScaler* s = self.Get()) s->Apply();
    });
    Apply();
}

void TextScaler::LateUpdate() {
    if (scale_ == 1.0f) return;
    if (++frames_ < kRescanFrames) return;
    frames_ = 0;
    Apply();
}

void TextScaler::Apply() {
    // Forget labels that are gone, learn the new ones as they were built.
    std::erase_if(built_, [](const Built& _b) { return !_b.text.Get(); });
    for (engine::Text* text : gameObject().GetComponentsInChildren<engine::Text>(true)) {
        const bool known = std::any_of(built_.begin(), built_.end(), [text](const Built& _b) { return _b.text.Get() == text; });
        // Must be recorded before the loop below scales it, and only once: a label built at 20 and
        // shown at 24 would otherwise be taken as 24 and grow to 29.
        if (!known) built_.push_back({engine::Ref<engine::Text>(text), text->fontSize, text->shrinkToFit, text->minFontSize});
    }
    const float scale = Options::TextScale();
    scale_ = scale;
    for (const Built& b : built_) {
        engine::Text* text = b.text.Get();
        if (scale == 1.0f) {
            text->fontSize = b.fontSize;
            text->shrinkToFit = b.shrinkToFit;
            text->minFontSize = b.minFontSize;
            continue;
        }
        text->fontSize = static_cast<int>(std::lround(static_cast<float>(b.fontSize) * scale));
        text->shrinkToFit = true;
        // A label built at 20 without shrinking gets size 24 and minimum 20 at scale 1.2.
        text->minFontSize = b.shrinkToFit ? b.minFontSize : std::min(b.fontSize, text->fontSize);
    }
}

}  // namespace Brelk::Access
