#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <tuple>

#include "import/command.h"
#include "import/mml_reader.h"
#include "import/shown_text.h"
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
    {"';' between commands, V read and passed over", "ML O3 C;D; V8 E;",
     music_file({"Do3 = 2281", "Re3 = 2032", "Mi3 = 1810"}, {"P,Do3*9,Re3*9,Mi3*9"})},
    // B$ is "O3 L4 ML CD"; each PLAY statement starts a music line.
    {"string variables, '+', PLAY of a variable, X with VARPTR$ and written out",
     "10 A$ = \"O3 L4 ML C\": B$ = A$ + \"D\"\n20 PLAY B$: PLAY \"X\" + VARPTR$(A$) + \"E\"\n30 LET C$ = \"XA$;\": "
     "PLAY C$\n",
     music_file({"Do3 = 2281", "Re3 = 2032", "Mi3 = 1810"}, {"P,Do3*9,Re3*9", "Do3*9,Mi3*9", "Do3*10"})},
    {"PLAY (...), and a '_' at a line's end going on to the next line",
     "PLAY (\"ML O3 \" + _\n  \"C D\")\nPLAY \"E\" ' PLAY \"G\"\n",
     music_file({"Do3 = 2281", "Re3 = 2032", "Mi3 = 1810"}, {"P,Do3*9,Re3*9", "Mi3*9"})},
    {"IF ... THEN PLAY, both branches, PLAY ON and the PLAY function passed over",
     "10 PLAY ON: N = PLAY(0)\n20 IF N THEN PLAY \"ML O3 C\" ELSE PLAY \"D\"\n",
     music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3*9", "Re3*9"})},
    // A 16th at T240 is 1/16 s, 1.1 ticks.
    {"a fast string: T240 L16", "ML T240 L16 O3 C D E F",
     music_file({"Do3 = 2281", "Re3 = 2032", "Mi3 = 1810", "Fa3 = 1709"}, {"P,Do3,Re3,Mi3,Fa3*2"})},
    {"CONST gives a string as LET does", "CONST T$ = \"ML O3 C\"\nPLAY T$\n", music_file({"Do3 = 2281"}, {"P,Do3*9"})},
    {"a byte-order mark before the first string", "\xEF\xBB\xBFML O3 C", music_file({"Do3 = 2281"}, {"P,Do3*9"})},
};

class MmlImport : public testing::TestWithParam<import_test::TextCase> {};

// In the first case A sounds seven eighths of 9.1 ticks, to 7.96, rounded to 8, and the next note
// starts at 9, so one P fills the gap. MS leaves a longer one: C ends at 6.8, rounded to 7,
// followed by two.
TEST_P(MmlImport, MakesTheExpectedMusicFile) {
    EXPECT_EQ(import_test::imported_case(importer::InputKind::Mml, GetParam()), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, MmlImport, testing::ValuesIn(mml_cases));

const import_test::BrokenText broken_mml[] = {
    {"C D Q E", 1, 5, "unknown command 'Q'"},
    {"C;1", 1, 3, "a number stands where a command belongs: '1'"},
    {"O=N;", 1, 2, "a number given as =VARIABLE; cannot be read: only numbers written out"},
    {"C XA$;", 1, 3, "X plays A$, and only a BASIC program with PLAY statements has variables"},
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
    {"10 PLAY \"C\", \"D\", \"E\", \"F\"", 1, 23, "PLAY takes at most three strings, one a voice"},
    {"10 PLAY \"C\" \"D\"", 1, 13, "expected ',' or the statement's end after PLAY's string"},
    {"10 A$ = \"C\": PLAY A$\n20 PLAY", 2, 8, "PLAY takes a string"},
    // Each dot adds half: 24 of them make a whole note at T32 last 35 hours.
    {"L1 T32 C D........................", 1, 10, "the tune would last more than a day"},
};

TEST(MmlImport, BrokenInputIsReportedAtItsLineAndColumn) {
    import_test::expect_faults_located(importer::InputKind::Mml, "bad.mml", broken_mml);
}

#define ONLY_LITERALS "; only quoted strings, string variables given them, '+' and VARPTR$ can be read"

// What the program computes cannot be known without running it: PLAY of
// it is an error at its place that names the construct.
const import_test::BrokenText computed_strings[] = {
    {"10 PLAY \"O\" + STR$(N)", 1, 15, "PLAY of a computed string (STR$)" ONLY_LITERALS},
    {"10 FOR I = 1 TO 4\n20 M$ = M$ + \"C\"\n30 NEXT I\n40 PLAY M$", 4, 9,
     "PLAY of M$, which the FOR loop of line 1 builds (loops are not run)" ONLY_LITERALS},
    {"10 READ A$\n20 PLAY A$\n30 DATA \"CDE\"", 2, 9, "PLAY of A$, which line 1 computes (READ)" ONLY_LITERALS},
    {"10 PLAY B$", 1, 9, "PLAY of B$, to which no B$ = \"...\" gives a string before" ONLY_LITERALS},
    {"10 A$ = CHR$(67)\n20 PLAY \"X\" + VARPTR$(A$)", 2, 10, "X plays A$, which line 1 computes (CHR$)" ONLY_LITERALS},
    {"10 A$ = \"XA$;\"\n20 PLAY A$", 1, 10, "X plays A$ within itself"},
    {"10 PLAY \"C\"\n20 PLAY \"O\" + VARPTR$(N)", 2, 15,
     "PLAY of a computed string (VARPTR$ of a number)" ONLY_LITERALS},
};

TEST(MmlImport, AComputedStringIsRefusedWithItsLineAndConstruct) {
    import_test::expect_faults_located(importer::InputKind::Mml, "prog.bas", computed_strings);
}

// However the input nests, the reader stops at a limit with an error at
// the place, never running out of stack.
TEST(MmlImport, DeepNestingIsAnErrorAtItsPlace) {
    std::string parentheses = "PLAY ";
    parentheses.append(100, '(');
    parentheses += "\"C\"";
    parentheses.append(100, ')');
    std::string conditions = "10 ";
    for (int k = 0; k < 100; ++k) conditions += "IF X THEN ";
    conditions += "PLAY \"C\"";
    // V1$ plays V0$, V2$ plays V1$, ...: 100 deep.
    std::string chain = "V0$ = \"C\"\n";
    for (int k = 1; k <= 100; ++k) {
        chain += 'V';
        chain += std::to_string(k);
        chain += "$ = \"XV";
        chain += std::to_string(k - 1);
        chain += "$;\"\n";
    }
    chain += "PLAY V100$\n";
    const import_test::BrokenText deep[] = {
        // The statement is the first level: the 64th parenthesis, or the
        // 65th IF, is one too many.
        {parentheses.c_str(), 1, 69, "statements or parentheses nest more than 64 deep"},
        {conditions.c_str(), 1, 644, "statements or parentheses nest more than 64 deep"},
        // The 65th X down is in V36$'s string, on line 37.
        {chain.c_str(), 37, 9, "X commands nest more than 64 deep"},
    };
    import_test::expect_faults_located(importer::InputKind::Mml, "deep.bas", deep);
}

// T240 L32 makes notes of 1/32 s, shorter than a tick, which the reader
// keeps as they are.
TEST(MmlImport, FastNotesAreReadAtTheirTimes) {
    const importer::Melody melody = importer::read_mml("T240 L32 O3 ML C D MN E").melody;
    const std::vector<std::tuple<int, double, double>> expected = {
        {72, 0.0, 1.0 / 32}, {74, 1.0 / 32, 2.0 / 32}, {76, 2.0 / 32, 2.0 / 32 + 7.0 / 256}};
    ASSERT_EQ(melody.notes.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(melody.notes[k].key, std::get<0>(expected[k])) << k;
        EXPECT_DOUBLE_EQ(melody.notes[k].start_seconds, std::get<1>(expected[k])) << k;
        EXPECT_DOUBLE_EQ(melody.notes[k].end_seconds, std::get<2>(expected[k])) << k;
    }
    EXPECT_DOUBLE_EQ(melody.end_seconds, 3.0 / 32);
}

// Each voice of PLAY "a", "b", "c" keeps its own octave, length, tempo and
// time; the notes of all go into the melody in start order, and a warning
// says the melody is the highest voice sounding.
TEST(MmlImport, ThreeVoicesAreReadIntoOverlappingNotes) {
    const importer::MmlInput input =
        importer::read_mml("10 PLAY \"O3 L4 ML C D\", \"O2 L2 ML G\", \"O1 L1 ML C\"\n20 PLAY \"E\"\n");
    // C3 is key 72; voice 1 goes on with E after its D, at 1 s.
    const std::vector<std::tuple<int, double, double>> expected = {
        {72, 0.0, 0.5}, {67, 0.0, 1.0}, {48, 0.0, 2.0}, {74, 0.5, 1.0}, {76, 1.0, 1.5}};
    ASSERT_EQ(input.melody.notes.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(input.melody.notes[k].key, std::get<0>(expected[k])) << k;
        EXPECT_DOUBLE_EQ(input.melody.notes[k].start_seconds, std::get<1>(expected[k])) << k;
        EXPECT_DOUBLE_EQ(input.melody.notes[k].end_seconds, std::get<2>(expected[k])) << k;
    }
    EXPECT_DOUBLE_EQ(input.melody.end_seconds, 2.0);
    ASSERT_EQ(input.warnings.size(), 1u);
    EXPECT_EQ(input.warnings[0].located("three.bas"),
              "three.bas:1:4: PLAY with several voices: the melody is the highest voice sounding");
}

TEST(MmlImport, APlayWithinALoopIsReadOnceWithAWarning) {
    const auto imported = import_test::import_text("loop.bas", "10 FOR I = 1 TO 2: PLAY \"ML O3 C\": NEXT\n");
    EXPECT_EQ(imported.tunes.at(0).music, music_file({"Do3 = 2281"}, {"P,Do3*9"}));
    EXPECT_EQ(imported.warnings,
              (std::vector<std::string>{
                  "loop.bas:1:20: warning: PLAY within the FOR loop of line 1: the loop is read once"}));
}

// Bytes a terminal would act on reach no message raw.
TEST(MmlImport, BytesThatAreNotPrintableShowEscapedInMessages) {
    const std::pair<std::string, std::string> shown[] = {
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1b[2J", "\\x1b[2J"},
        {"\xff\x7f\t", "\\xff\\x7f\\x09"},
        {"d\xc3\xa9j\xc3", "d\xc3\xa9j\\xc3"},  // é is shown, a character cut short is not
        {"\xc2\x9b", "\\xc2\\x9b"},             // a C1 control
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},    // a UTF-16 surrogate
    };
    for (const auto& [bytes, text] : shown) EXPECT_EQ(importer::shown_text(bytes), text) << text;

    const std::string input = testing::TempDir() + "pctune-escape.mml";
    std::ofstream(input, std::ios::binary) << "ML O3 C \x1b D";
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(importer::run_command({"pctune-import", input, "-"}, out, err), 1);
    EXPECT_EQ(err.str(), input + ":1:9: unknown command '\\x1b'\n");
    std::remove(input.c_str());
}

}  // namespace
