// Strict reading of the executable's flag values and the checks on its output files.
//
// Numbers are decimal only: digits, an optional fraction and (for real numbers) an optional
// exponent, e.g. "60", "0.25", "1e-3". No hexadecimal, no octal ("010" is ten), no "inf" or "nan",
// nothing after the number. A value outside its flag's range is refused, never clamped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cafe {

// The longest simulated time a run, or a script's action, can reach: one day.
inline constexpr double kMaxRunSeconds = 86400.0;
// The most frames a run can ask for.
inline constexpr std::uint64_t kMaxRunFrames = 2147483647;

// A value as it may appear in a message: at most `max` characters (then "..."), every byte that is
// not printable ASCII shown as '?', in double quotes.
std::string Quote(std::string_view text, std::size_t max = 32);
// The same without the quotes, for a message made of what was typed (a parser's own message).
std::string Printable(std::string_view text, std::size_t max);

enum class NumberRead { Ok, NotANumber, OutOfRange };

// A finite real number in the strict decimal form (an optional leading '-' is read, for the range
// check to refuse).
NumberRead ReadReal(std::string_view text, double& out);
// A whole number: decimal digits only (a leading '-' reads as out of range).
NumberRead ReadWhole(std::string_view text, std::uint64_t& out);

// A flag's value within [lo, hi]; on failure `error` is one short line naming the flag, the range and
// the value given (quoted).
bool ReadRealFlag(std::string_view flag, std::string_view text, double lo, double hi, double& out, std::string& error);
bool ReadWholeFlag(std::string_view flag, std::string_view text, std::uint64_t lo, std::uint64_t hi,
                   std::uint64_t& out, std::string& error);

// Whether a file can be written at `path` without touching anything: an existing file must be a
// writable non-folder; a new one needs a writable folder to go in. Empty when it can, else why not.
std::string CheckOutputPath(const std::string& path);

// Whether two paths name the same file (existing or not).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace cafe
