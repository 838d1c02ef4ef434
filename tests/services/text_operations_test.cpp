/*
 * Checks the text operations on byte strings: trimming, lowering, searching, cutting, joining, and
 * turning codes into characters and back. Positions count from 1, a text holds at most 32767
 * bytes, and NUL is a byte like any other. Counts that reach past the end of a text are cut short,
 * whereas negative counts, codes outside a byte and joined texts that are too long raise an
 * illegal function call. Tables of cases feed the parameterized tests, and one helper checks the
 * failures.
 */
#include "services/text_operations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "services/failure.h"

namespace {

using namespace std::string_literals;
using services::FailureNumber;

// Passes only if the operation throws a Failure with the expected number. A normal return is
// recorded as a test failure, and an exception of another type leaves the helper and fails the
// test as well.
void expect_illegal_function_call(const std::function<void()>& operation, const std::string& what) {
    try {
        operation();
        ADD_FAILURE() << what << ": no failure";
    } catch (const services::Failure& failure) {
        EXPECT_EQ(failure.number(), FailureNumber::IllegalFunctionCall) << what;
    }
}

// A text with the results of trimming its start and its end, each done on the original text.
struct TrimCase {
    std::string text;
    std::string start_trimmed;
    std::string end_trimmed;
};

class Trim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(Trim, RemovesOnlySpaces) {
    EXPECT_EQ(services::trim_start(GetParam().text), GetParam().start_trimmed);
    EXPECT_EQ(services::trim_end(GetParam().text), GetParam().end_trimmed);
}

// Only the space is trimmed: tabs stay, and a NUL stops the trimming, so space NUL space keeps its
// NUL from both sides. The s suffix keeps NULs in the literal, which would otherwise end at the
// first one.
INSTANTIATE_TEST_SUITE_P(Texts, Trim,
                         ::testing::Values(TrimCase{"  a b  ", "a b  ", "  a b"}, TrimCase{"   ", "", ""},
                                           TrimCase{"", "", ""}, TrimCase{"\t x \t", "\t x \t", "\t x \t"},
                                           TrimCase{" \0 "s, "\0 "s, " \0"s}));

TEST(ToLower, LowersTheMarkerLines) {
    EXPECT_EQ(services::to_lower("VAR:"), "var:");
    EXPECT_EQ(services::to_lower("MUSIC:"), "music:");
    EXPECT_EQ(services::to_lower("Do1 = 4560"), "do1 = 4560");
}

TEST(ToLower, ChangesTheAccentedCapitalsAndNothingElse) {
    // Each byte stands at the index equal to its value, so lower[n] is what byte n became.
    std::string every_byte;
    for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
    std::string lower = services::to_lower(every_byte);
    ASSERT_EQ(lower.size(), 256u);

    EXPECT_EQ(lower[0x80], '\x87');
    EXPECT_EQ(lower[0xE0], '\xA2');
    EXPECT_EQ(lower[0xED], '\xEC');
    EXPECT_EQ(lower[0xA0], '\xA0');
    // '@' and '[' are the neighbours of 'A' and 'Z', where a range wrong by one would show.
    EXPECT_EQ(lower['@'], '@');
    EXPECT_EQ(lower['['], '[');
    EXPECT_EQ(lower['a'], 'a');

    int changed = 0;
    for (int byte = 0; byte < 256; ++byte) {
        // Without the cast a signed char would make bytes from 80h negative, and each would count
        // as changed.
        auto to = static_cast<unsigned char>(lower[byte]);
        if (to != byte) ++changed;
        if (byte >= 128) {
            EXPECT_GE(to, 128) << "byte " << byte << " crosses into the lower half";
        }
    }
    // 26 letters A to Z and 29 bytes of the upper half; one mapping too many or too few changes
    // the sum.
    EXPECT_EQ(changed, 26 + 29);
    // No result may itself be a byte that gets lowered: 80h becomes 87h, so 87h has to stay.
    EXPECT_EQ(services::to_lower(lower), lower) << "a lowered byte is lowered again";
}

// The position counts from 1; 0 means not found.
struct FindCase {
    std::string text;
    std::string pattern;
    int position;
};

class FindText : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindText, GivesTheFirstPosition) {
    EXPECT_EQ(services::find_text(GetParam().text, GetParam().pattern), GetParam().position)
        << "\"" << GetParam().pattern << "\" in \"" << GetParam().text << "\"";
}

// An empty pattern is found at 1, but in an empty text nothing is found, not even that. In "aab"
// the match of "ab" begins at the second "a", so a partial match at 1 must not use up that letter.
INSTANTIATE_TEST_SUITE_P(Texts, FindText,
                         ::testing::Values(FindCase{"a=b=c", "=", 2}, FindCase{"abc", "c", 3}, FindCase{"aab", "ab", 2},
                                           FindCase{"abc", "abcd", 0}, FindCase{"abc", "x", 0}, FindCase{"abc", "", 1},
                                           FindCase{"", "", 0}, FindCase{"", "x", 0}, FindCase{"a\0b"s, "\0b"s, 2}));

// The call is stored, not its result, so it runs inside the test that reports on it.
struct PartCase {
    const char* operation;
    std::function<std::string()> part;
    std::string expected;
};

class Parts : public ::testing::TestWithParam<PartCase> {};

TEST_P(Parts, CutAtMostTheBytesThereAre) { EXPECT_EQ(GetParam().part(), GetParam().expected) << GetParam().operation; }

// A start behind the last byte gives an empty text, not a failure. In the last case start plus
// count is 65534, too much for a signed 16-bit number, and the result must still be empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, Parts,
    ::testing::Values(PartCase{"left 2", [] { return services::left_part("abc", 2); }, "ab"},
                      PartCase{"left 5", [] { return services::left_part("abc", 5); }, "abc"},
                      PartCase{"left 0", [] { return services::left_part("abc", 0); }, ""},
                      PartCase{"right 2", [] { return services::right_part("abc", 2); }, "bc"},
                      PartCase{"right 5", [] { return services::right_part("abc", 5); }, "abc"},
                      PartCase{"right 0", [] { return services::right_part("abc", 0); }, ""},
                      PartCase{"middle 2 for 1", [] { return services::middle_part("abc", 2, 1); }, "b"},
                      PartCase{"middle 2 for 9", [] { return services::middle_part("abc", 2, 9); }, "bc"},
                      PartCase{"middle 3 for 1", [] { return services::middle_part("abc", 3, 1); }, "c"},
                      PartCase{"middle 4 for 1", [] { return services::middle_part("abc", 4, 1); }, ""},
                      PartCase{"middle 1 for 0", [] { return services::middle_part("abc", 1, 0); }, ""},
                      PartCase{"middle of empty", [] { return services::middle_part("", 1, 1); }, ""},
                      PartCase{"middle 32767", [] { return services::middle_part("abc", 32767, 32767); }, ""}));

TEST(BadArguments, AreIllegalFunctionCalls) {
    expect_illegal_function_call([] { services::left_part("abc", -1); }, "left_part -1");
    expect_illegal_function_call([] { services::right_part("abc", -1); }, "right_part -1");
    expect_illegal_function_call([] { services::middle_part("abc", 0, 1); }, "middle_part from 0");
    // The lowest 16-bit value, which has no positive counterpart in 16 bits and wraps if 1 is
    // subtracted there.
    expect_illegal_function_call([] { services::middle_part("abc", -32768, 1); }, "middle_part from -32768");
    expect_illegal_function_call([] { services::middle_part("abc", 1, -1); }, "middle_part for -1");
    expect_illegal_function_call([] { services::spaces(-1); }, "spaces -1");
    expect_illegal_function_call([] { services::char_text(256); }, "char_text 256");
    expect_illegal_function_call([] { services::char_text(-1); }, "char_text -1");
    expect_illegal_function_call([] { services::first_code(""); }, "first_code of the empty text");
}

TEST(Codes, AreUnsignedBytes) {
    // The code is 224, not the -32 that a signed char would give.
    EXPECT_EQ(services::first_code("\xE0x"), 0xE0);
    EXPECT_EQ(services::first_code("\0"s), 0);
    EXPECT_EQ(services::char_text(34), "\"");
    // A text of one NUL byte, which is not the empty text.
    EXPECT_EQ(services::char_text(0), "\0"s);
    EXPECT_EQ(services::char_text(255), "\xFF");
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(services::first_code(services::char_text(static_cast<std::int16_t>(code))), code);
    }
}

TEST(Spaces, GivesCountSpaces) {
    EXPECT_EQ(services::spaces(0), "");
    EXPECT_EQ(services::spaces(3), "   ");
    EXPECT_EQ(services::spaces(32767).size(), 32767u);
}

TEST(TextLength, CountsEveryByte) {
    EXPECT_EQ(services::text_length(""), 0);
    EXPECT_EQ(services::text_length("a\0b"s), 3);
    EXPECT_EQ(services::text_length(std::string(32767, 'x')), 32767);
}

TEST(JoinTexts, PutsBAfterA) {
    EXPECT_EQ(services::join_texts("ab", "cd"), "abcd");
    EXPECT_EQ(services::join_texts("", "cd"), "cd");
    EXPECT_EQ(services::join_texts("ab", ""), "ab");
    EXPECT_EQ(services::join_texts("a\0"s, "\0b"s), "a\0\0b"s);
}

TEST(JoinTexts, HoldsAtMostTheLongestText) {
    std::string half(16384, 'x');
    // 16384 + 16383 = 32767 just fits; two halves make 32768, one too many, and the join fails
    // instead of cutting.
    EXPECT_EQ(services::join_texts(half, std::string(16383, 'y')).size(), 32767u);
    expect_illegal_function_call([&] { services::join_texts(half, half); }, "32768 bytes");
    expect_illegal_function_call([] { services::join_texts(std::string(32767, 'x'), "y"); }, "one byte too many");
}

}  // namespace
