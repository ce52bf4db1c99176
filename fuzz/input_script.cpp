// The input-script parser (--input): any bytes give either actions the run can play or one short,
// printable error line; the actions written back in the script format parse to the same actions.
#include "app/runner/FlagValues.h"
#include "app/runner/InputScript.h"
#include "engine/input/KeyCode.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cmath>

namespace {

bool PrintableAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cafe::fuzz::QuietLog();
    const std::string text = cafe::fuzz::Text(data, size);
    const cafe::ScriptParseResult r = cafe::ParseInputScript(text);
    if (!r.ok()) {
        FUZZ_CHECK(r.actions.empty());
        FUZZ_CHECK(r.error.starts_with("line "));
        // One short line that never echoes raw bytes to a terminal.
        FUZZ_CHECK(PrintableAscii(r.error));
        FUZZ_CHECK(r.error.size() <= 200);
        return 0;
    }
    FUZZ_CHECK(std::is_sorted(r.actions.begin(), r.actions.end(),
                              [](const auto& a, const auto& b) { return a.seconds < b.seconds; }));
    std::string written;
    for (const cafe::ScriptAction& a : r.actions) {
        FUZZ_CHECK(std::isfinite(a.seconds) && a.seconds >= 0 && a.seconds <= cafe::kMaxRunSeconds);
        FUZZ_CHECK(!a.argument.empty() && a.line >= 1);
        FUZZ_CHECK(a.argument.find_first_of(" \t\r\n#") == std::string::npos);
        // Names are echoed in the run's messages: nothing that steers a terminal.
        FUZZ_CHECK(std::none_of(a.argument.begin(), a.argument.end(),
                                [](char c) { return (c >= 0 && c < 0x20) || c == 0x7f; }));
        if (a.verb == cafe::ScriptVerb::KeyDown || a.verb == cafe::ScriptVerb::KeyUp)
            FUZZ_CHECK(engine::KeyFromName(a.argument) != engine::KeyCode::None);
        written += cafe::FormatAction(a) + "\n";
    }
    // What --record writes is read back as the same run.
    const cafe::ScriptParseResult again = cafe::ParseInputScript(written);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.actions.size() == r.actions.size());
    for (std::size_t i = 0; i < r.actions.size(); ++i) {
        FUZZ_CHECK(again.actions[i].seconds == r.actions[i].seconds);
        FUZZ_CHECK(again.actions[i].verb == r.actions[i].verb);
        FUZZ_CHECK(again.actions[i].argument == r.actions[i].argument);
    }
    return 0;
}
