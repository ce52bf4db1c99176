// The system clipboard, for text.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Clipboard: forwards text to the writer the frontend installs; headless (no writer) the text is
// only traced. Process-wide, main thread only.
class Clipboard {
public:
    // Puts the text on the system clipboard; returns whether it did.
    using Writer = std::function<bool(const std::string& text)>;

    // Installs a writer (empty: none); returns the previous one.
    static Writer SetWriter(Writer writer);
    static bool hasWriter();

    // Copies `text` through the installed writer and leaves a "clipboard" trace record (text,
    // copied). Text holding a NUL character is refused with a log line (no record): a C string would
    // cut it short. Returns whether the writer took it; with none, logs that nothing was copied.
    static bool SetText(std::string_view text);
};

}  // namespace engine
