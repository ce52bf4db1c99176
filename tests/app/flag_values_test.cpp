// The strict reading of flag values: decimal only, finite, within the flag's range; and the check of
// an output path that changes nothing.
#include "app/runner/FlagValues.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace cafe;
namespace fs = std::filesystem;

namespace {

// Checks how flag text becomes a number at two levels. ReadReal and ReadWhole tell good, malformed
// and out-of-range text apart and write the value only on success; ReadRealFlag and ReadWholeFlag
// add the flag's own bounds and an error text. Tables drive the first level, and a single test the
// second. The remaining tests cover Quote, which makes values fit for messages, and the path
// helpers CheckOutputPath and SameFile.
struct RealCase {
    const char* text;
    NumberRead read;
    // Compared only when read is Ok; in the other rows it is a filler.
    double value;
};

class ReadRealCases : public ::testing::TestWithParam<RealCase> {};

TEST_P(ReadRealCases, ReadsOnlyPlainFiniteDecimals) {
    // No row expects -7, so a write on a failed read would show.
    double value = -7;
    EXPECT_EQ(ReadReal(GetParam().text, value), GetParam().read) << GetParam().text;
    // Exact equality is right here: a correctly rounded conversion gives the same double as the
    // literal in the table.
    if (GetParam().read == NumberRead::Ok) EXPECT_EQ(value, GetParam().value) << GetParam().text;
    else EXPECT_EQ(value, -7) << "left alone";
}

// Malformed and too large are separate results: 1e400 is a proper decimal beyond the largest
// double, about 1.8e308, so it is OutOfRange, while inf is NotANumber. The whole text must be used
// up, so "1s" and "1 " fail. A leading minus is taken, a leading plus is not, and 010 is ten.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadRealCases,
    ::testing::Values(RealCase{"60", NumberRead::Ok, 60}, RealCase{"0.25", NumberRead::Ok, 0.25},
                      RealCase{".5", NumberRead::Ok, 0.5}, RealCase{"5.", NumberRead::Ok, 5},
                      RealCase{"1e-3", NumberRead::Ok, 1e-3}, RealCase{"2E+2", NumberRead::Ok, 200},
                      RealCase{"010", NumberRead::Ok, 10}, RealCase{"-1", NumberRead::Ok, -1},
                      RealCase{"nan", NumberRead::NotANumber, 0}, RealCase{"inf", NumberRead::NotANumber, 0},
                      RealCase{"-inf", NumberRead::NotANumber, 0}, RealCase{"0x10", NumberRead::NotANumber, 0},
                      RealCase{"0x1p3", NumberRead::NotANumber, 0}, RealCase{"", NumberRead::NotANumber, 0},
                      RealCase{"-", NumberRead::NotANumber, 0}, RealCase{".", NumberRead::NotANumber, 0},
                      RealCase{"1e", NumberRead::NotANumber, 0}, RealCase{"+1", NumberRead::NotANumber, 0},
                      RealCase{" 1", NumberRead::NotANumber, 0}, RealCase{"1 ", NumberRead::NotANumber, 0},
                      RealCase{"1s", NumberRead::NotANumber, 0}, RealCase{"1,5", NumberRead::NotANumber, 0},
                      RealCase{"1e400", NumberRead::OutOfRange, 0}, RealCase{"-1e400", NumberRead::OutOfRange, 0}));

struct WholeCase {
    const char* text;
    NumberRead read;
    std::uint64_t value;
};

class ReadWholeCases : public ::testing::TestWithParam<WholeCase> {};

TEST_P(ReadWholeCases, ReadsOnlyDecimalDigits) {
    std::uint64_t value = 7;
    EXPECT_EQ(ReadWhole(GetParam().text, value), GetParam().read) << GetParam().text;
    if (GetParam().read == NumberRead::Ok) EXPECT_EQ(value, GetParam().value) << GetParam().text;
    else EXPECT_EQ(value, 7u) << "left alone";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadWholeCases,
    ::testing::Values(WholeCase{"0", NumberRead::Ok, 0}, WholeCase{"010", NumberRead::Ok, 10},
                      WholeCase{"18446744073709551615", NumberRead::Ok, UINT64_MAX},
                      WholeCase{"18446744073709551616", NumberRead::OutOfRange, 0},
                      WholeCase{"99999999999999999999", NumberRead::OutOfRange, 0},
                      WholeCase{"-1", NumberRead::OutOfRange, 0}, WholeCase{"0x10", NumberRead::NotANumber, 0},
                      WholeCase{"1.0", NumberRead::NotANumber, 0}, WholeCase{"1e3", NumberRead::NotANumber, 0},
                      WholeCase{"+1", NumberRead::NotANumber, 0}, WholeCase{"", NumberRead::NotANumber, 0},
                      WholeCase{"-", NumberRead::NotANumber, 0}, WholeCase{"5 ", NumberRead::NotANumber, 0}));

}  // namespace

TEST(FlagValues, ARangeErrorIsOneShortPrintableLine) {
    std::string error;
    double value = 0;
    // 330 digits are too many for a double, which ends at 309, and quoting them in full would
    // break the length limit checked below.
    const std::string huge(330, '9');
    EXPECT_FALSE(ReadRealFlag("--seconds", huge, 0, kMaxRunSeconds, value, error));
    EXPECT_LT(error.size(), 100u) << error;
    EXPECT_NE(error.find("--seconds"), std::string::npos) << error;
    EXPECT_NE(error.find("86400"), std::string::npos) << "the range is named: " << error;
    EXPECT_FALSE(ReadRealFlag("--dt", std::string("\x1b[2J\x01\xff", 6), 0.0001, 1, value, error));
    // Bytes from 0x80 up fail this test either way: as a signed char they are negative, as an
    // unsigned one they are above 0x7f.
    for (char c : error) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << error;
    EXPECT_FALSE(ReadRealFlag("--dt", "1.5", 0.0001, 1, value, error)) << "above the range";
    EXPECT_TRUE(ReadRealFlag("--dt", "1", 0.0001, 1, value, error)) << "the range's ends are in it";
    std::uint64_t whole = 0;
    // One more than 2147483647, the largest signed 32-bit value, which the next line shows is
    // still accepted.
    EXPECT_FALSE(ReadWholeFlag("--frames", "2147483648", 0, kMaxRunFrames, whole, error));
    EXPECT_TRUE(ReadWholeFlag("--frames", "2147483647", 0, kMaxRunFrames, whole, error));
}

TEST(FlagValues, QuoteCutsLongValuesAndHidesControlBytes) {
    EXPECT_EQ(Quote("abc"), "\"abc\"");
    // Each control byte becomes one question mark, here the newline and the escape byte.
    EXPECT_EQ(Quote(std::string("a\nb\x1b", 4)), "\"a?b?\"");
    // The second argument is the number of characters kept: 5 of 100, then three dots inside the
    // quotes.
    EXPECT_EQ(Quote(std::string(100, 'x'), 5), "\"xxxxx...\"");
}

TEST(FlagValues, OutputPathsAreCheckedWithoutTouchingAnything) {
    const char* base = std::getenv("CAFE_TEST_TMP");
    const fs::path dir = fs::path(base ? base : "/tmp") / "cafe-flag-values-outputs";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Writes four bytes, the size expected again after the check.
    std::ofstream(dir / "old.txt") << "kept";

    EXPECT_EQ(CheckOutputPath((dir / "new.txt").string()), "");
    EXPECT_FALSE(fs::exists(dir / "new.txt")) << "not created by the check";
    EXPECT_EQ(CheckOutputPath((dir / "old.txt").string()), "");
    EXPECT_EQ(fs::file_size(dir / "old.txt"), 4u) << "not truncated by the check";
    EXPECT_NE(CheckOutputPath(dir.string()), "") << "a folder";
    EXPECT_NE(CheckOutputPath((dir / "no" / "such.txt").string()), "") << "a missing folder";
    EXPECT_NE(CheckOutputPath((dir / "old.txt" / "x").string()), "") << "a file as the folder";
    EXPECT_NE(CheckOutputPath(""), "");

    // Neither file exists, so the answer has to come from the paths: the "." step makes no
    // difference.
    EXPECT_TRUE(SameFile((dir / "a.txt").string(), (dir / "." / "a.txt").string()));
    EXPECT_FALSE(SameFile((dir / "a.txt").string(), (dir / "b.txt").string()));
    fs::remove_all(dir);
}
