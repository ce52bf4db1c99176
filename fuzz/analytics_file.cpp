// The analytics file the local SDK appends to (analytics.jsonl), as a crash or another program may
// have left it: its bytes are the input. Opening it repairs a torn last line; then every event is
// one whole JSON line after what was there, whatever the names and values hold (they come from the
// input's end too, invalid UTF-8 and all).
#include "engine/platform/AnalyticsSdk.h"
#include "fuzz/FuzzSupport.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cafe::fuzz::QuietLog();
    namespace fs = std::filesystem;
    const std::string bytes = cafe::fuzz::Text(data, size);
    // The last line of the input also names the event, a parameter and a user property.
    const std::size_t cut = bytes.rfind('\n');
    // (at most 64 bytes of it: the names are not what is under test, the file is).
    const std::string tail = (cut == std::string::npos ? bytes : bytes.substr(cut + 1)).substr(0, 64);
    const fs::path dir = cafe::fuzz::FreshScratch();
    const fs::path file = dir / std::string(engine::LocalAnalyticsSdk::kFileName);
    cafe::fuzz::WriteFile(file, bytes);
    // What a repaired file keeps: everything up to its last line end.
    const std::string kept = cut == std::string::npos ? std::string() : bytes.substr(0, cut + 1);
    {
        engine::LocalAnalyticsSdk sdk(dir.string(), 1u << 20);
        sdk.SetUserProperty(tail, tail);
        sdk.LogEvent(tail, {{tail, std::string(tail)}, {"n", std::int64_t{-7}}, {"x", 0.25}});
        sdk.LogEvent("level_start");
        FUZZ_CHECK(sdk.failedWrites() == 0);
    }
    const std::string after = cafe::fuzz::ReadFile(file);
    FUZZ_CHECK(after.starts_with(kept));
    std::string_view added(after);
    added.remove_prefix(kept.size());
    int lines = 0;
    while (!added.empty()) {
        const std::size_t end = added.find('\n');
        FUZZ_CHECK(end != std::string_view::npos);
        const nlohmann::json j = nlohmann::json::parse(added.substr(0, end), nullptr, false);
        FUZZ_CHECK(!j.is_discarded() && j.is_object() && j.contains("event") && j.contains("session"));
        added.remove_prefix(end + 1);
        ++lines;
    }
    FUZZ_CHECK(lines == 2);
    return 0;
}
