/*
 * Checks the import of MML, the notation of BASIC's PLAY statement, from bare command strings,
 * quoted strings and whole BASIC programs. The table mml_cases pairs inputs with the music file
 * each must make, and broken_mml pairs faulty inputs with the line, column and message to report.
 * Both name the input kind outright, so finding the kind by extension or content plays no part
 * here.
 */
#include <gtest/gtest.h>

#include "imported.h"

namespace {

using import_test::music_file;

// O4 L4 T120 MN to begin with: a quarter note is half a second, 9.1 ticks,
// of which MN sounds seven eighths. Every tune starts with a one-tick rest.
const import_test::TextCase mml_cases[] = {
    {"O2 A is 440 Hz and O3 C pctune's do of octave 3, MN between them", "O2A O3C",
     music_file({"La2 = 2711", "Do3 = 2281"}, {"P,La2*8,P,Do3*8,P"})},
    {"sharps and flats, and a repeated pitch kept apart", "ML O3 C# D- E-",
     music_file({"Do3s = 2152", "Re3s = 1918"}, {"P,Do3s*8,P,Do3s*9,Re3s*9"})},
    {"octave moves, note numbers and N0 as a rest", "ML L8 O3 C > C < < C N37 N0 N1",
     music_file({"Do0 = 18356", "Do2 = 4554", "Do3 = 2281", "Do4 = 1139"}, {"P,Do3*5,Do4*4,Do2*5,Do3*4,P*5,Do0*4"})},
    {"lengths, dots and a tempo change within a string", "ML O3 T240 L2 C C4. T60 D16",
     music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3*8,P,Do3*7,Re3*4"})},
    {"staccato, legato and normal", "L4 MS C ML C MN C", music_file({"Do4 = 1139"}, {"P,Do4*7,P,P,Do4*8,P,Do4*8,P"})},
    {"rests by P and R, with a dot", "ML O3 C P8 R4. C", music_file({"Do3 = 2281"}, {"P,Do3*9,P*18,Do3*9"})},
    {"octave, length, tempo and mode carry to the next line, which starts a music line", "ML O3 L8 T240 C\nD",
     music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3,Do3", "Re3*3"})},
    {"a quoted string a line, lower case and spaces", "\"ml o3 c\"\r\n  \"d\"  \r\n",
     music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3*9", "Re3*9"})},
    {"the PLAY statements of a BASIC program, other strings and comments passed over",
     "10 REM PLAY \"C\"\r\n20 PLAY \"MB ML O3 C\": PRINT \"PLAY D\"\r\n30 play \"MF E\" ' PLAY \"G\"\r\n",
     music_file({"Do3 = 2281", "Mi3 = 1810"}, {"P,Do3*9", "Mi3*9"})},
};

class MmlImport : public testing::TestWithParam<import_test::TextCase> {};

// In the first case A sounds seven eighths of 9.1 ticks, to 7.96, rounded to 8, and the next note
// starts at 9, so one P fills the gap. MS leaves a longer one: C ends at 6.8, rounded to 7,
// followed by two.
TEST_P(MmlImport, MakesTheExpectedMusicFile) {
    EXPECT_EQ(import_test::imported_case(importer::InputKind::Mml, GetParam()), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, MmlImport, testing::ValuesIn(mml_cases));

// Line and column count from 1 in the source as given, so in a BASIC program the line number, PLAY
// and the opening quote count too: the Q of the second PLAY is at column 12. A bad or missing
// number is reported where the number should stand, as in N85 at column 2, but an unknown M mode
// at the M itself.
const import_test::BrokenText broken_mml[] = {
    {"C D X E", 1, 5, "unknown command 'X'"},
    {"C\n  O7 C", 2, 4, "O takes an octave 0 to 6"},
    {"N85", 1, 2, "N takes a note number 0 to 84"},
    {"C N D", 1, 5, "N takes a note number 0 to 84"},
    {"O C", 1, 3, "O takes an octave 0 to 6"},
    {"L0", 1, 2, "L takes a length 1 to 64"},
    {"T31", 1, 2, "T takes a tempo 32 to 255"},
    {"C65", 1, 2, "a note's length must be 1 to 64"},
    {"P99", 1, 2, "a rest's length must be 1 to 64"},
    {"MX", 1, 1, "unknown command: M takes N, L, S, F or B"},
    {"10 PLAY \"C\"\n20 PLAY \"C Q\"", 2, 12, "unknown command 'Q'"},
    {"10 PLAY \"C\"\n20 PLAY A$", 2, 9, "PLAY takes a string in double quotes"},
    // Each dot adds half: 24 of them make a whole note at T32 last 35 hours.
    {"L1 T32 C D........................", 1, 10, "the tune would last more than a day"},
};

// The name is part of the expected text, as in "bad.mml:1:5: unknown command 'X'", and an input
// that raises no error fails the test.
TEST(MmlImport, BrokenInputIsReportedAtItsLineAndColumn) {
    import_test::expect_faults_located(importer::InputKind::Mml, "bad.mml", broken_mml);
}

}  // namespace
