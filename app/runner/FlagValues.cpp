/*
 * Reads numbers out of text in two stages: a scan of the characters decides whether the form is
 * allowed, then std::from_chars computes the value. The flag readers add a range check and turn
 * each refusal into one message, with the given text passed through Quote so that it stays short
 * and printable. A number goes out through its reference parameter only on success, so a caller's
 * default survives a refusal. The path checks ask the file system and keep no state, so an answer
 * describes the moment of the call.
 */
#include "app/runner/FlagValues.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cafe {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of digits starting at `i`.
std::size_t Digits(std::string_view s, std::size_t i) {
    // An `i` at or past the end gives 0, so callers may pass the index after a '.' or an 'e'
    // without checking it first.
    std::size_t n = 0;
    while (i + n < s.size() && IsDigit(s[i + n])) ++n;
    return n;
}

}  // namespace

std::string Printable(std::string_view text, std::size_t max) {
    std::string out;
    const bool cut = text.size() > max;
    for (char c : text.substr(0, cut ? max : text.size())) out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    if (cut) out += "...";
    return out;
}

std::string Quote(std::string_view text, std::size_t max) { return "\"" + Printable(text, max) + "\""; }

NumberRead ReadReal(std::string_view text, double& out) {
    // [-] digits [. digits] [e [+|-] digits], at least one digit before the exponent.
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    const std::size_t whole = Digits(text, i);
    i += whole;
    std::size_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        fraction = Digits(text, i + 1);
        // Steps over the point and its digits. "5." and ".5" both pass, as a digit on one side is
        // enough.
        i += 1 + fraction;
    }
    // "inf", "nan", "+1" and "-" have no digit where the scan looks and end here; from_chars
    // itself would take the first two.
    if (whole + fraction == 0) return NumberRead::NotANumber;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t exponent = Digits(text, j);
        if (exponent == 0) return NumberRead::NotANumber;
        i = j + exponent;
    }
    if (i != text.size()) return NumberRead::NotANumber;
    // from_chars does not take a leading '+', and reads '-' itself.
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The form is right but the value does not fit a double, as with "1e999".
    if (ec == std::errc::result_out_of_range) return NumberRead::OutOfRange;
    if (ec != std::errc() || ptr != text.data() + text.size()) return NumberRead::NotANumber;
    if (!std::isfinite(value)) return NumberRead::OutOfRange;
    out = value;
    return NumberRead::Ok;
}

NumberRead ReadWhole(std::string_view text, std::uint64_t& out) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || Digits(digits, 0) != digits.size()) return NumberRead::NotANumber;
    // The digits are checked before the sign counts, so "-5" is out of range while "-x" is not a
    // number. "-0" is refused as well.
    if (negative) return NumberRead::OutOfRange;
    std::uint64_t value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
    if (ec == std::errc::result_out_of_range) return NumberRead::OutOfRange;
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return NumberRead::NotANumber;
    out = value;
    return NumberRead::Ok;
}

bool ReadRealFlag(std::string_view flag, std::string_view text, double lo, double hi, double& out, std::string& error) {
    double value = 0;
    // Both bounds are included. The two kinds of failure are not told apart, as the message gives
    // the range and the text either way.
    if (ReadReal(text, value) == NumberRead::Ok && value >= lo && value <= hi) {
        out = value;
        return true;
    }
    error = fmt::format("{} takes a number from {} to {} (got {})", flag, lo, hi, Quote(text));
    return false;
}

bool ReadWholeFlag(std::string_view flag, std::string_view text, std::uint64_t lo, std::uint64_t hi,
                   std::uint64_t& out, std::string& error) {
    std::uint64_t value = 0;
    if (ReadWhole(text, value) == NumberRead::Ok && value >= lo && value <= hi) {
        out = value;
        return true;
    }
    error = fmt::format("{} takes a whole number from {} to {} (got {})", flag, lo, hi, Quote(text));
    return false;
}

std::string CheckOutputPath(const std::string& path) {
    if (path.empty()) return "no file name";
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "it is a folder";
        // Opened for writing without truncating or creating: nothing changes. Non-blocking, so a
        // pipe with nobody reading is refused rather than waited on.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return engine::ErrnoText(errno);
        ::close(fd);
        return {};
    }
    // Only a missing entry goes on to the folder check; another failure, such as a folder on the
    // way that may not be searched, is reported as it is.
    if (errno != ENOENT) return engine::ErrnoText(errno);
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare name such as "out.csv" has no parent path and would be created in the working
    // directory.
    if (folder.empty()) folder = ".";
    if (::stat(folder.c_str(), &st) != 0) return fmt::format("no folder {}", Quote(folder, 48));
    if (!S_ISDIR(st.st_mode)) return fmt::format("{} is not a folder", Quote(folder, 48));
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return engine::ErrnoText(errno);
    return {};
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ea, eb;
    const auto ca = std::filesystem::weakly_canonical(a, ea);
    const auto cb = std::filesystem::weakly_canonical(b, eb);
    // weakly_canonical resolves the part of a path that exists and normalises the rest, so files
    // not yet created can be compared. If it fails for either path, both are compared as text:
    // "a/../b" still equals "b", but links are not followed.
    if (ea || eb) return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
    return ca == cb;
}

}  // namespace cafe
