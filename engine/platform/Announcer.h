// What the game says to a person who follows it with a screen reader: short sentences in the game's
// language, each read out once, as a page's live region reads them.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Announcer: hands each announcement to the speaker the platform installs (the browser's live
// region); with none it is only traced. Process-wide, main thread only.
class Announcer {
public:
    using Speaker = std::function<void(const std::string& text)>;

    // Installs a speaker (empty: none); returns the previous one.
    static Speaker SetSpeaker(Speaker speaker);

    // Leaves an "announce" trace record with the text and hands it to the speaker. An empty text is
    // dropped, and a text longer than kMaxLength is cut at a whole character before it.
    static void Announce(const std::string& text);
    static constexpr size_t kMaxLength = 300;
};

}  // namespace engine
