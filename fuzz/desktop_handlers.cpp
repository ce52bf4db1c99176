// The desktop's URL-handler lists (mimeapps.list and friends, read to know whether market:// links
// can be opened here): the input is such a file, put in a scratch configuration folder that the
// XDG variables point at (the system's folders are left out). The answer must be that of the
// format: a "x-scheme-handler/market=" line naming an application, outside "[Removed
// Associations]".
#include "engine/platform/Application.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool Expected(std::string_view text) {
    bool removed = false;
    std::string_view rest = text;
    while (!rest.empty()) {
        std::string_view line = cafe::fuzz::NextLine(rest);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line.front() == '[') {
            removed = line == "[Removed Associations]";
            continue;
        }
        constexpr std::string_view kKey = "x-scheme-handler/market=";
        if (removed || !line.starts_with(kKey)) continue;
        if (line.substr(kKey.size()).find_first_not_of("; \t") != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cafe::fuzz::QuietLog();
    namespace fs = std::filesystem;
    const fs::path dir = cafe::fuzz::FreshScratch();
    const std::string text = cafe::fuzz::Text(data, size);
    cafe::fuzz::WriteFile(dir / "mimeapps.list", text);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (dir / "none").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "none").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (dir / "none").c_str(), 1);
    FUZZ_CHECK(engine::Application::HasDesktopHandler("market") == Expected(text));
    FUZZ_CHECK(engine::Application::HasDesktopHandler("MARKET") == Expected(text));
    return 0;
}
