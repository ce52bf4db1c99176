// The checked reader of stored values (SaveManager::ReadInt / GetKeyChecked), over whatever a
// settings file can hold under a key: nothing, an integer, a float or a text. Input: a kind byte,
// the range's two ends and the default (32-bit each), then the stored value's bytes.
// A read gives a sound value within the range, converts only what holds a whole number, changes
// nothing stored, and says so (one warning) whenever it read anything but a sound integer.
#include "engine/core/Log.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "framework/save/SaveManager.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {

using Brelk::Save::SaveManager;

std::int32_t Int32At(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool Space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// What a text holding a whole number reads as, worked out apart from the reader: blanks around, one
// optional sign, decimal digits; past the 64-bit range, that range's end.
std::optional<std::int64_t> ExpectedFromText(std::string_view s) {
    while (!s.empty() && Space(s.front())) s.remove_prefix(1);
    while (!s.empty() && Space(s.back())) s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    // The magnitude, saturated at 2^63 (the 64-bit range's negative end).
    constexpr std::uint64_t kCap = std::uint64_t{1} << 63;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        v = v > (kCap - d) / 10 ? kCap : v * 10 + d;
    }
    if (negative) return v == kCap ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(v);
    return v >= kCap ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cafe::fuzz::QuietLog();
    if (size < 13) return 0;
    std::int32_t lo = Int32At(data + 1), hi = Int32At(data + 5);
    if (lo > hi) std::swap(lo, hi);
    // Callers pass a sound default.
    const std::int32_t fallback = std::clamp(Int32At(data + 9), lo, hi);
    const std::uint8_t* payload = data + 13;
    const std::size_t payloadSize = size - 13;

    auto store = std::make_shared<engine::MemorySettingsStore>();
    engine::PlayerPrefs::Install(store);
    SaveManager::ResetSharedStateForTests();
    SaveManager::nameProjectRuntime = "cafe_";
    const std::string stored = "cafe_CurrentLevel";

    std::optional<std::int64_t> expected;  // the number held, when there is one
    bool absent = false, integer = false;
    switch (data[0] % 4) {
        case 0:
            absent = true;
            break;
        case 1:
            if (payloadSize < 4) return 0;
            store->SetInt(stored, Int32At(payload));
            expected = Int32At(payload);
            integer = true;
            break;
        case 2: {
            if (payloadSize < 4) return 0;
            float f;
            std::memcpy(&f, payload, sizeof f);
            store->SetFloat(stored, f);
            absent = std::isnan(f);  // the store refuses a NaN
            if (std::isfinite(f) && std::trunc(f) == f)
                expected = static_cast<std::int64_t>(std::clamp(static_cast<double>(f), -9.2e18, 9.2e18));
            break;
        }
        case 3: {
            const std::string text(reinterpret_cast<const char*>(payload), payloadSize);
            store->SetString(stored, text);
            expected = ExpectedFromText(text);
            break;
        }
    }
    store->Commit();

    const SaveManager::StoredInt read = SaveManager::ReadInt("CurrentLevel");
    using Kind = SaveManager::StoredInt::Kind;
    FUZZ_CHECK((read.kind == Kind::Absent) == absent);
    FUZZ_CHECK((read.kind == Kind::Integer) == integer);
    if (read.kind == Kind::Integer || read.kind == Kind::Converted) {
        FUZZ_CHECK(expected.has_value());
        FUZZ_CHECK(read.value == *expected);
    } else if (read.kind == Kind::Unreadable) {
        FUZZ_CHECK(!expected.has_value());
    }

    int got = 0;
    std::size_t warnings = 0;
    {
        engine::LogCapture capture;
        got = SaveManager::GetKeyChecked("CurrentLevel", fallback, "fuzz", lo, hi);
        for (const auto& line : capture.Lines()) warnings += line.level == engine::LogLevel::Warning ? 1 : 0;
        FUZZ_CHECK(capture.Lines().size() == warnings);
    }
    FUZZ_CHECK(got >= lo && got <= hi);
    const std::int64_t want = expected ? std::clamp<std::int64_t>(*expected, lo, hi) : fallback;
    FUZZ_CHECK(got == want);
    const bool sound = absent || (integer && *expected >= lo && *expected <= hi);
    FUZZ_CHECK(warnings == (sound ? 0u : 1u));
    // Reading wrote nothing.
    FUZZ_CHECK(!store->HasPendingWrites());

    // The other readers take any stored value too, and a write of the game's own type wins.
    (void)SaveManager::GetKey("CurrentLevel", true);
    (void)SaveManager::GetKey("CurrentLevel", 1.5f);
    (void)SaveManager::GetKey("CurrentLevel", std::string("x"));
    {
        engine::LogCapture capture;
        SaveManager::SetKey("CurrentLevel", static_cast<int>(lo));
        FUZZ_CHECK(SaveManager::GetKeyChecked("CurrentLevel", fallback, "fuzz", lo, hi) == lo);
    }
    engine::PlayerPrefs::Install(nullptr);
    return 0;
}
