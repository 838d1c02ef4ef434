#include "machine/padded_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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

INSTANTIATE_TEST_SUITE_P(
    Patterns, WildcardMatch,
    ::testing::Values(
        // '*' fills its field with '?', and the extension field of "*" is blank.
        MatchCase{"*", "README", true}, MatchCase{"*", "SONG.TXT", false}, MatchCase{"*.*", "SONG.TXT", true},
        MatchCase{"*.*", "README", true}, MatchCase{"*.", "README", true}, MatchCase{"*.", "SONG.TXT", false},
        MatchCase{"*.TXT", "SONG.TXT", true}, MatchCase{"*.TXT", "SONG.TX", false},
        // What follows a '*' in its field counts for nothing.
        MatchCase{"S*X.T*Z", "SONG.TXT", true}, MatchCase{"A*.*", "B.TXT", false},
        // '?' also matches the padding, so A?.TXT finds A.TXT.
        MatchCase{"A?.TXT", "A.TXT", true}, MatchCase{"A?.TXT", "AB.TXT", true}, MatchCase{"A?.TXT", "ABC.TXT", false},
        MatchCase{"A?.TXT", "A.TX", false}, MatchCase{"????????", "SONG", true}, MatchCase{"????????", "SONG.TXT", false},
        // ASCII case does not count; fields are cut to 8 and 3.
        MatchCase{"song.txt", "SONG.TXT", true}, MatchCase{"SONG.TXT", "SONG.TXZ", false},
        MatchCase{"LONGFILENAME.TEXT", "LONGFILE.TEX", true},
        // "." and ".." are matched by patterns that match a blank extension.
        MatchCase{"*.*", ".", true}, MatchCase{"*", "..", true}, MatchCase{"A*", ".", false}));

TEST(PaddedName, OrdersByNameFieldThenExtension) {
    // "AB-C.TXT" comes before "AB.TXT" as text, but not by its fields.
    EXPECT_LT(machine::padded_name("AB.TXT"), machine::padded_name("AB-C.TXT"));
    EXPECT_LT(machine::padded_name("A.ZZZ"), machine::padded_name("A1.AAA"));
    // Code page 866 letters after ASCII.
    EXPECT_LT(machine::padded_name("ZZZ"), machine::padded_name("\xA0"));
}

}  // namespace
