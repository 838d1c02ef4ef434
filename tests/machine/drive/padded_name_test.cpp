#include "machine/drive/padded_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "machine/code_page_866.h"
#include "services/dos_text.h"

namespace {

using services::operator""_cp866;

struct MatchCase {
    std::string pattern;
    std::string name;
    bool matches;
};

class WildcardMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(WildcardMatch, ComparesThePaddedFields) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(machine::wildcard_match(machine::padded_name(c.pattern), machine::padded_name(c.name)), c.matches)
        << c.pattern << " against " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Patterns, WildcardMatch,
                         ::testing::Values(
                             // '*' fills its field with '?', and the extension field of "*" is blank.
                             MatchCase{"*", "README", true}, MatchCase{"*", "SONG.TXT", false},
                             MatchCase{"*.*", "SONG.TXT", true}, MatchCase{"*.*", "README", true},
                             MatchCase{"*.", "README", true}, MatchCase{"*.", "SONG.TXT", false},
                             MatchCase{"*.TXT", "SONG.TXT", true}, MatchCase{"*.TXT", "SONG.TX", false},
                             // What follows a '*' in its field counts for nothing.
                             MatchCase{"S*X.T*Z", "SONG.TXT", true}, MatchCase{"A*.*", "B.TXT", false},
                             // '?' also matches the padding, so A?.TXT finds A.TXT.
                             MatchCase{"A?.TXT", "A.TXT", true}, MatchCase{"A?.TXT", "AB.TXT", true},
                             MatchCase{"A?.TXT", "ABC.TXT", false}, MatchCase{"A?.TXT", "A.TX", false},
                             MatchCase{"????????", "SONG", true}, MatchCase{"????????", "SONG.TXT", false},
                             // Case does not count, Latin or Cyrillic; fields are cut to 8 and 3.
                             MatchCase{"song.txt", "SONG.TXT", true}, MatchCase{"SONG.TXT", "SONG.TXZ", false},
                             MatchCase{std::string("одакра~1.txt"_cp866), std::string("ОДАКРА~1.TXT"_cp866), true},
                             MatchCase{std::string("ёлка.тхт"_cp866), std::string("ЁЛКА.ТХТ"_cp866), true},
                             MatchCase{std::string("Я*.*"_cp866), std::string("ярь"_cp866), true},
                             MatchCase{std::string("ЕЛКА"_cp866), std::string("ЁЛКА"_cp866), false},
                             MatchCase{"LONGFILENAME.TEXT", "LONGFILE.TEX", true},
                             // "." and ".." are matched by patterns that match a blank extension.
                             MatchCase{"*.*", ".", true}, MatchCase{"*", "..", true}, MatchCase{"A*", ".", false}));

// Every letter of the code page goes to the capital Unicode gives it, and
// nothing else changes.
TEST(PaddedName, UpperCasesEveryLetterOfTheCodePage) {
    for (int byte = 0; byte < 256; ++byte) {
        char32_t character = machine::cp866_to_unicode(static_cast<std::uint8_t>(byte));
        char32_t capital = character;
        if ((character >= U'a' && character <= U'z') || (character >= U'а' && character <= U'я')) capital -= 0x20;
        if (character >= U'ѐ' && character <= U'џ') capital -= 0x50;
        auto expected = capital == character ? std::optional<std::uint8_t>(byte) : machine::unicode_to_cp866(capital);
        ASSERT_TRUE(expected.has_value()) << byte;
        EXPECT_EQ(static_cast<std::uint8_t>(machine::name_upper(static_cast<char>(byte))), *expected) << byte;
    }
}

TEST(PaddedName, OrdersByNameFieldThenExtension) {
    // "AB-C.TXT" comes before "AB.TXT" as text, but not by its fields.
    EXPECT_LT(machine::padded_name("AB.TXT"), machine::padded_name("AB-C.TXT"));
    EXPECT_LT(machine::padded_name("A.ZZZ"), machine::padded_name("A1.AAA"));
    // Code page 866 letters after ASCII.
    EXPECT_LT(machine::padded_name("ZZZ"), machine::padded_name("\xA0"));
}

}  // namespace
