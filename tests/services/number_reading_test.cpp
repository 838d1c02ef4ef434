/*
 * Checks exact results of read_number on short tables of texts: where a number stops, which type
 * suffixes and radix forms it takes, and which failure it raises. Cases that must yield a value go
 * through expect_reads and cases that must throw go through expect_failures, and both label a
 * mismatch with the escaped text. Each table row is independent, so rows can be added or reordered
 * freely. The last test calls scan_number instead, to check how many bytes were consumed.
 */
#include "services/number_reading.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "services/failure.h"

namespace {

using services::Failure;
using services::FailureNumber;
using services::read_number;

// Exactly, sign of zero included.
std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Escapes tabs, carriage returns and line feeds so that a failure message stays on one line. The
// cut at 60 characters applies to the escaped text, while the byte count is that of the original:
// a "1" with 200 zeros prints 60 characters, then "... (201 bytes)".
std::string shown(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out.size() > 60 ? out.substr(0, 60) + "... (" + std::to_string(text.size()) + " bytes)" : out;
}

struct ReadCase {
    std::string text;
    double value;
};

// Compares bit patterns, because == would accept -0.0 where 0.0 is expected. A mismatch or a
// Failure is recorded without ending the loop, so the remaining cases still run.
void expect_reads(std::initializer_list<ReadCase> cases) {
    for (const ReadCase& c : cases) {
        SCOPED_TRACE("text \"" + shown(c.text) + "\"");
        try {
            double value = read_number(c.text);
            EXPECT_EQ(bits(value), bits(c.value)) << "read " << value << ", expected " << c.value;
        } catch (const Failure& failure) {
            ADD_FAILURE() << "raised " << failure.message();
        }
    }
}

struct FailCase {
    std::string text;
    FailureNumber number;
};

void expect_failures(std::initializer_list<FailCase> cases) {
    for (const FailCase& c : cases) {
        SCOPED_TRACE("text \"" + shown(c.text) + "\"");
        try {
            double value = read_number(c.text);
            // Reached only when read_number returned, which is itself the error here.
            ADD_FAILURE() << "read " << value << " instead of failing";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), c.number) << "raised " << failure.message();
        }
    }
}

// Text without a digit reads as zero rather than failing. A second sign ends the number before any
// digit, so "+-5" is 0, and an exponent takes no point, so "1E2.5" is 1E2.
TEST(ReadNumber, WhereTheNumberEnds) {
    expect_reads({
        {"", 0.0},
        {"   ", 0.0},
        {"abc", 0.0},
        {"12abc", 12.0},
        {"12-3", 12.0},
        {"1,5", 1.0},
        {"2.5.1", 2.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"+5", 5.0},
        {"+-5", 0.0},
        {"--5", 0.0},
        {"1E2.5", 100},
        {"1E2+3", 100},
        {"12%abc", 12.0},
        {"-.", 0.0},
        {"E5", 0.0},
        {"12 abc", 12},
    });
}

// This holds for zero digits only: a nonzero number that underflows keeps its sign, as "-1E-400"
// does in the range test.
TEST(ReadNumber, AnyZeroIsPositiveZero) {
    expect_reads({{"-0", 0.0}, {"0.000", 0.0}, {"-0.0E5", 0.0}, {"-", 0.0}, {"-000E-99999", 0.0}});
}

// Blanks are skipped within the exponent too: "1E2 3" has exponent 23, not 2.
TEST(ReadNumber, BlanksInsideADecimalNumberAreIgnored) {
    expect_reads({
        {"4 4 0", 440},
        {"4\t4\t0", 440},
        {"4\r4\r0", 440},
        {"4\n4\n0", 440},
        {"- 5", -5},
        {"\r-\r5", -5},
        {"1 . 5", 1.5},
        {"1 E 2", 100},
        {"1E + 2", 100},
        {"1E2 3", 1e23},
        {" \t\n7", 7},
    });
}

// An exponent letter with no digits after it counts as exponent zero, and a second sign ends the
// exponent, so "1E+-2" is 1.
TEST(ReadNumber, ExponentLetters) {
    expect_reads({
        {"1e3", 1000},
        {"1E3", 1000},
        {"1d3", 1000},
        {"1D+3", 1000},
        {"1E", 1},
        {"1E+", 1},
        {"1E-2", 0.01},
        {"1E+-2", 1},
        {"1Ex", 1},
        {"1.5e-1", 0.15},
        {"1E0003", 1000},
    });
}

// Too large a number fails, but too small a one quietly becomes zero. The 20-digit exponents do
// not fit in 64 bits, so they must not wrap round while being read. "1000E306" has an exponent
// within range, yet its digits bring it to 1E309.
TEST(ReadNumber, TheDoubleRangeAndBelow) {
    constexpr double smallest = std::numeric_limits<double>::denorm_min();
    expect_reads({
        {"1E308", 1e308},
        {"1.7976931348623158E308", std::numeric_limits<double>::max()},
        {"4.9E-324", smallest},
        {"2.4703282292062328E-324", smallest},  // just above half the smallest subnormal
        {"2.4703282292062327E-324", 0.0},       // just below
        {"2.2250738585072014E-308", std::numeric_limits<double>::min()},
        {"1E-400", 0.0},
        {"-1E-400", -0.0},
        {"1E-99999999999999999999", 0.0},
    });
    expect_failures({
        {"1E309", FailureNumber::Overflow},
        {"-1E309", FailureNumber::Overflow},
        {"1.7976931348623159E308", FailureNumber::Overflow},  // rounds to infinity
        {"1E99999", FailureNumber::Overflow},
        {"1E99999999999999999999", FailureNumber::Overflow},
        {"1000E306", FailureNumber::Overflow},
    });
}

// Dropped digits before the point still scale the value: 23 digits keep 19 and gain a factor of
// 1e4. Leading zeros do not use up the 19, as the second case shows.
TEST(ReadNumber, OnlyNineteenSignificantDigitsCountAndTheRestAreDropped) {
    expect_reads({
        {"12345678901234567890123", 1234567890123456789e4},
        {"0.000012345678901234567890123", 1234567890123456789e-23},
        {"1234567890123456789.99", 1234567890123456789.0},
        // Past the midpoint between 1 and the next double only in the 20th
        // digit: dropped, so the value stays 1, where a conversion of all
        // the digits would give 1 + 2^-52.
        {"1.0000000000000001110223", 1.0},
        {"1.000000000000000111", 1.0},
        {"1.000000000000000112", 1.0 + 0x1p-52},
    });
}

// The limits are 16 bits signed for %, 32 bits signed for &, and for @ a 64-bit signed count of
// ten-thousandths, hence 922337203685477.5807 at the top.
TEST(ReadNumber, TypeSuffixes) {
    expect_reads({
        {"440%", 440},
        {"440#", 440},
        {"440!", 440},
        {"440 %", 440},
        {"-32768%", -32768},
        {"32767%", 32767},
        {"-0%", 0.0},
        {"70000&", 70000},
        {"-2147483648&", -2147483648.0},
        {"2147483647&", 2147483647.0},
        {"1.5#", 1.5},
        {"1E2!", 100},
        {"12.5@", 12.5},
        {"1.2340@", 1.234},
        {"922337203685477.5807@", 922337203685477.5807},
        {"-922337203685477.5808@", -922337203685477.5808},
        {"%", 0.0},
        {" %", 0.0},
        {"#", 0.0},
        {"-#", 0.0},
        {"-@", 0.0},
        {"00000000000000000000032767%", 32767},
    });
    // "44.0%" and "1E2%" are whole numbers within range, so it is the point or the exponent itself
    // that % refuses.
    expect_failures({
        {"44.0%", FailureNumber::TypeMismatch},
        {"1E2%", FailureNumber::TypeMismatch},
        {"32768%", FailureNumber::TypeMismatch},
        {"-32769%", FailureNumber::TypeMismatch},
        {"2147483648&", FailureNumber::TypeMismatch},
        {"1.5&", FailureNumber::TypeMismatch},
        {"1E2@", FailureNumber::TypeMismatch},
        {"1.23456@", FailureNumber::TypeMismatch},
        {"922337203685477.5808@", FailureNumber::TypeMismatch},
        {"99999999999999999999@", FailureNumber::TypeMismatch},
        // No digit: % and & only where nothing at all was read.
        {"-%", FailureNumber::TypeMismatch},
        {"\r%", FailureNumber::TypeMismatch},
        {".%", FailureNumber::TypeMismatch},
        {"-&", FailureNumber::TypeMismatch},
        {"E%", FailureNumber::TypeMismatch},
    });
}

// Without a suffix, a value that fits in 16 bits is read as signed 16-bit and a larger one as
// signed 32-bit: &HFFFF is -1, but &H10000 is 65536. A trailing & keeps &HFFFF at 65535. A bare &
// means octal, so "&8" has no valid digit and gives 0.
TEST(ReadNumber, HexadecimalAndOctal) {
    expect_reads({
        {"&H10", 16},
        {"&h10", 16},
        {"&O17", 15},
        {"&o17", 15},
        {"&17", 15},
        {"&HFFFF", -1},
        {"&HFFFF&", 65535},
        {"&H8000", -32768},
        {"&H7FFF", 32767},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&H80000000", -2147483648.0},
        {"&H7FFFFFFF&", 2147483647.0},
        {"&HaBcD", -21555},
        {"&O37777777777", -1},
        {"&H", 0},
        {"&HG", 0},
        {"&", 0},
        {"&8", 0},
        {"&H 10", 0},
        {"&H-0", 0},
        {"&+7", 7},
        {"&H+1F", 31},
        {"&H10%", 16},
        {"&HFFFF%", -1},
        {"&H10#", 16},
        {"&H10!", 16},
        {"&H10@", 16},
        {"&H10 %", 16},
        {"&H0000000000FF", 255},
        {" \t\n&H10", 16},
    });
    // A minus is refused unless the value is zero, as "&H-0" reads 0. &O40000000000 is 2^32, one
    // more than 32 bits hold. &H80000000 wraps to a negative value when bare but is a mismatch
    // with the & suffix.
    expect_failures({
        {"&H-1", FailureNumber::Overflow},
        {"&-7", FailureNumber::Overflow},
        {"&H123456789", FailureNumber::Overflow},
        {"&O40000000000", FailureNumber::Overflow},
        {"&H10000%", FailureNumber::TypeMismatch},
        {"&H80000000&", FailureNumber::TypeMismatch},
        {"&HFFFFFFFF&", FailureNumber::TypeMismatch},
    });
}

TEST(ReadNumber, ACarriageReturnBeforeTheAmpersandMakesItDecimal) {
    // Only spaces, tabs and line feeds are skipped before the "&" that
    // starts the hexadecimal form.
    expect_failures({{"\r&H10", FailureNumber::TypeMismatch}});
}

// Leading spaces and tabs go before the window is taken, so 200 of them cost nothing. A carriage
// return uses one of the 128 bytes, leaving the "1" and 126 zeros, hence 1e126 instead of 1e127.
TEST(ReadNumber, OnlyA128ByteWindowIsRead) {
    std::string zeros_200 = "1" + std::string(200, '0');
    std::string zeros_126 = "1" + std::string(126, '0');
    expect_reads({
        {zeros_200, 1e127},
        {zeros_126, 1e126},  // 127 bytes: read whole
        {std::string(200, ' ') + "7", 7},
        {std::string(200, '\t') + "&H10", 16},
        {"\r" + zeros_200, 1e126},  // a carriage return is not dropped first
        // The suffix that would not fit stands beyond the window.
        {std::string(10, ' ') + "1" + std::string(127, '0') + "%", 1e127},
        {std::string(120, ' ') + "12345678901234567890", 12345678901234567890.0},  // spaces dropped first
    });
    // Here the % is byte 102, inside the window, so it applies and the value is far out of its
    // range.
    expect_failures({{"1" + std::string(100, '0') + "%" + std::string(100, ' '), FailureNumber::TypeMismatch}});
}

// The length counts from the start of the text, including leading blanks, blanks after the digits
// and the suffix: "  12 ,3" gives 2 + 2 + 1 = 5. It is 0 when no number was found.
TEST(ReadNumber, ScanningTellsWhereTheNumberEnded) {
    struct Case {
        std::string_view text;
        std::size_t length;
    };
    for (const Case& c : {Case{"12,3", 2}, Case{"  12 ,3", 5}, Case{"1E5x", 3}, Case{"7%,", 2}, Case{"&H1F&,", 5},
                          Case{"&H1F,", 4}, Case{"abc", 0}}) {
        EXPECT_EQ(services::scan_number(c.text).length, c.length) << c.text;
    }
}

}  // namespace
