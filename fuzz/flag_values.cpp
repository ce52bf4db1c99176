// The executable's number flags (--dt, --frames, --seconds, --seed, --autoplay, --bot-skill,
// --ad-fill, --ad-latency), the quoting of what was typed in messages, the key names of scripts and
// the --ads values. The first byte picks the reader, the rest is the value as typed.
#include "app/runner/FlagValues.h"
#include "engine/input/KeyCode.h"
#include "fuzz/FuzzSupport.h"
#include "scene/MainAds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

bool PrintableAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The strict decimal form, checked apart from the reader: [-] digits [. digits] [e [+-] digits].
bool StrictReal(std::string_view s) {
    std::size_t i = s.starts_with('-') ? 1 : 0;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++digits;
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == start) return false;
    }
    return i == s.size();
}

void CheckMessage(const std::string& error) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(PrintableAscii(error));
    FUZZ_CHECK(error.size() <= 160);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cafe::fuzz::QuietLog();
    if (size == 0) return 0;
    const std::string value = cafe::fuzz::Text(data + 1, size - 1);
    std::string error;
    switch (data[0] % 5) {
        case 0: {
            double out = -1;
            const cafe::NumberRead r = cafe::ReadReal(value, out);
            FUZZ_CHECK((r == cafe::NumberRead::NotANumber) == !StrictReal(value));
            if (r == cafe::NumberRead::Ok) {
                FUZZ_CHECK(std::isfinite(out));
                // The same number the C library reads from the same text.
                FUZZ_CHECK(out == std::strtod(value.c_str(), nullptr));
            }
            // Every real flag: in its range, or refused with a short line.
            double flag = 0.5;
            if (cafe::ReadRealFlag("--seconds", value, 0.0, cafe::kMaxRunSeconds, flag, error)) {
                FUZZ_CHECK(r == cafe::NumberRead::Ok && flag == out && flag >= 0.0 && flag <= cafe::kMaxRunSeconds);
            } else {
                FUZZ_CHECK(flag == 0.5);
                CheckMessage(error);
            }
            break;
        }
        case 1: {
            std::uint64_t out = 7;
            const cafe::NumberRead r = cafe::ReadWhole(value, out);
            const bool negative = value.starts_with('-');
            const std::string_view digits = negative ? std::string_view(value).substr(1) : std::string_view(value);
            FUZZ_CHECK((r == cafe::NumberRead::NotANumber) == !AllDigits(digits));
            if (r == cafe::NumberRead::Ok) {
                FUZZ_CHECK(!negative);
                // Decimal, whatever the leading zeros: "010" is ten.
                const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
                FUZZ_CHECK(std::to_string(out) == digits.substr(first));
            }
            std::uint64_t frames = 3;
            if (cafe::ReadWholeFlag("--frames", value, 0, cafe::kMaxRunFrames, frames, error)) {
                FUZZ_CHECK(r == cafe::NumberRead::Ok && frames == out && frames <= cafe::kMaxRunFrames);
            } else {
                FUZZ_CHECK(frames == 3);
                CheckMessage(error);
            }
            break;
        }
        case 2: {
            const std::size_t max = value.empty() ? 0 : static_cast<unsigned char>(value[0]) % 64;
            const std::string quoted = cafe::Quote(value, max);
            FUZZ_CHECK(PrintableAscii(quoted));
            FUZZ_CHECK(quoted.size() <= max + 5 && quoted.front() == '"' && quoted.back() == '"');
            FUZZ_CHECK(cafe::Printable(value, max).size() <= max + 3);
            break;
        }
        case 3: {
            const engine::KeyCode key = engine::KeyFromName(value);
            // A key that is read has a name that reads as the same key.
            if (key != engine::KeyCode::None) FUZZ_CHECK(engine::KeyFromName(engine::KeyName(key)) == key);
            break;
        }
        case 4: {
            scenes::AdProvider provider = scenes::AdProvider::Max;
            if (scenes::ParseAdProvider(value, provider))
                FUZZ_CHECK(value == scenes::AdProviderName(provider));
            else
                FUZZ_CHECK(provider == scenes::AdProvider::Max);
            break;
        }
    }
    return 0;
}
