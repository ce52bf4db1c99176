/*
 * Passes text to one process-wide writer and traces each attempt, except text refused for a NUL
 * character; a missing writer and a failing one both end in copied = false.
 */
#include "engine/platform/Clipboard.h"

#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
Clipboard::Writer& Installed() {
    static Clipboard::Writer writer;
    return writer;
}
}  // namespace

Clipboard::Writer Clipboard::SetWriter(Writer writer) {
    Writer previous = std::move(Installed());
    Installed() = std::move(writer);
    return previous;
}

bool Clipboard::hasWriter() { return static_cast<bool>(Installed()); }

bool Clipboard::SetText(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        Log::Warning("clipboard: refused a text holding a NUL character; nothing copied");
        return false;
    }
    // The writer takes a std::string, and a string_view need not be terminated; the trace below
    // uses the same copy.
    const std::string copy(text);
    bool copied = false;
    // An empty std::function would throw when called, hence the test.
    if (Installed()) {
        copied = Installed()(copy);
        if (!copied) Log::Warning("clipboard: the platform did not take the text");
    } else {
        Log::Info("clipboard: none installed (headless); nothing copied");
    }
    EventTrace::Emit("clipboard", [&](nlohmann::json& j) {
        j["text"] = copy;
        j["copied"] = copied;
    });
    return copied;
}

}  // namespace engine
