/*
 * Reads a flag's text from left to right, one comma-separated item at a time, into a local fault
 * mix. The caller's mix is assigned only after the last item has passed, so a failure halfway
 * changes nothing but the error text. The first bad item ends the reading.
 */
#include "app/runner/AdFaults.h"

#include "app/runner/FlagValues.h"

#include <fmt/format.h>

#include <set>

namespace cafe {

bool ReadAdFaultsFlag(std::string_view text, engine::AdFaultMix& out, std::string& error) {
    constexpr std::string_view kFlag = "--ad-faults";
    auto fail = [&](std::string_view why, std::string_view item) {
        error = fmt::format("{}: {} (got {})", kFlag, why, Quote(item));
        return false;
    };
    // Counts only as the whole text: in "none,drop=0.1" it is an unknown key and is refused.
    if (text == "none") {
        out = engine::AdFaultMix{};
        return true;
    }
    if (text.empty()) return fail("takes items such as drop=0.1,dup=0.1,reorder=0.2,delay=0.5,thread, or none", text);
    engine::AdFaultMix mix;
    std::set<std::string, std::less<>> seen;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // Without another comma, start goes one past the end and the loop stops. After a trailing
        // comma it equals the size, so one more round finds the empty item: "drop=1," has 7
        // characters, start becomes 7, and 7 <= 7 still runs.
        start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        if (item.empty()) return fail("has an empty item", text);
        const std::size_t eq = item.find('=');
        const std::string_view key = item.substr(0, eq);
        // Compares keys without their values, so "drop=0.1,drop=0.2" is refused too.
        if (seen.contains(key)) return fail("names an item twice", item);
        seen.emplace(key);
        if (key == "thread") {
            if (eq != std::string_view::npos) return fail("thread takes no value", item);
            mix.thread = true;
            continue;
        }
        // Stays null for max-delay as well, which is why the unknown-key test below checks both.
        double* chance = key == "drop" ? &mix.drop : key == "dup" ? &mix.duplicate : key == "reorder" ? &mix.reorder
                       : key == "delay" ? &mix.delay : nullptr;
        const bool maxDelay = key == "max-delay";
        if (!chance && !maxDelay)
            return fail("knows drop, dup, reorder, delay (chances 0 to 1), max-delay (seconds 0 to 60) and thread", item);
        if (eq == std::string_view::npos) return fail("needs a value after =", item);
        const std::string_view value = item.substr(eq + 1);
        double read = 0;
        const double hi = maxDelay ? 60.0 : 1.0;
        if (ReadReal(value, read) != NumberRead::Ok || read < 0 || read > hi)
            return fail(maxDelay ? "max-delay takes seconds from 0 to 60" : "a chance is a number from 0 to 1", item);
        if (maxDelay) mix.maxDelay = read;
        else *chance = read;
    }
    out = mix;
    return true;
}

}  // namespace cafe
