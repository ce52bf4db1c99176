/*
 * Cuts an announcement to the allowed length, traces it, and passes the same text on to the
 * speaker installed at that moment.
 */
#include "engine/platform/Announcer.h"

#include "engine/core/EventTrace.h"

#include <utility>

namespace engine {
namespace {

Announcer::Speaker& Installed() {
    static Announcer::Speaker speaker;
    return speaker;
}

}  // namespace

Announcer::Speaker Announcer::SetSpeaker(Speaker speaker) { return std::exchange(Installed(), std::move(speaker)); }

void Announcer::Announce(const std::string& text) {
    if (text.empty()) return;
    std::string said = text;
    if (said.size() > kMaxLength) {
        // With 299 ASCII bytes and then a two-byte character, byte 300 is its second half, so the
        // cut falls back to 299.
        size_t cut = kMaxLength;
        // Back to the start of a UTF-8 character: never half of one.
        while (cut > 0 && (static_cast<unsigned char>(said[cut]) & 0xC0) == 0x80) --cut;
        said.resize(cut);
    }
    EventTrace::Emit("announce", [&](nlohmann::json& j) { j["text"] = said; });
    if (const Speaker& speaker = Installed()) speaker(said);
}

}  // namespace engine
