/*
 * Runs RTTTL ringtone text through the importer and compares what comes out with a complete
 * expected music file, or with the place and wording of a reported error. The table of good tunes
 * drives a parameterised suite, while the table of broken texts goes to a shared helper in a
 * single test. Both kinds of input name the importer's input kind outright. Only the test of
 * separate tunes sets import options itself and looks at titles.
 */
#include <gtest/gtest.h>

#include "imported.h"

namespace {

using import_test::music_file;

// At b=120 a quarter note is half a second, 9.1 ticks; every tune starts
// with a one-tick rest.
const import_test::TextCase rtttl_cases[] = {
    {"durations and dots", "t:d=4,o=5,b=120:c,8d.,2e",
     music_file({"Do3 = 2281", "Re3 = 2032", "Mi3 = 1810"}, {"P,Do3*9,Re3*7,Mi3*18"})},
    {"sharps, octaves and rests", "t:d=8,o=4,b=120:a,p,c#5,16g#7",
     music_file({"La2 = 2711", "Do3s = 2152", "Sol5s = 359"}, {"P,La2*5,P*4,Do3s*5,Sol5s*2"})},
    {"the dot after the octave, spaces, upper case, h for b", "t: d=4, o=5, b=120 : C, h.5 ",
     music_file({"Do3 = 2281", "Si3 = 1207"}, {"P,Do3*9,Si3*14"})},
    // The second of two equal notes needs a rest before it, taken from the
    // first; a note of one tick has none to give.
    {"repeated notes", "t:d=8,o=5,b=120:a,a,32a,32a", music_file({"La3 = 1355"}, {"P,La3*4,P,La3*3,P,La3,La3"})},
    {"ringtones one a line become sections a second apart", "one:d=4,o=5,b=120:c\r\n\r\ntwo:d=4,o=5,b=120:d\r\n",
     music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3*9,P*18", "Re3*9"})},
    {"twice the tempo", "t:d=4,o=5,b=120:c,d", music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3*5,Re3*4"}), 200},
    {"music lines of at most 128 tokens", "t:d=1,o=5,b=30:c,d",
     music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3*127", "Do3*19,Re3*109", "Re3*36"})},
    {"defaults d=4, o=6, b=63 where the settings are left out", "t::c", music_file({"Do4 = 1139"}, {"P,Do4*17"})},
};

// The instantiated cases run under the suite name Cases/RtttlImport, so the plain tests below can
// share the name without mixing with this fixture.
class RtttlImport : public testing::TestWithParam<import_test::TextCase> {};

TEST_P(RtttlImport, MakesTheExpectedMusicFile) {
    EXPECT_EQ(import_test::imported_case(importer::InputKind::Rtttl, GetParam()), GetParam().expected)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, RtttlImport, testing::ValuesIn(rtttl_cases));

// With each_ringtone set, the two lines are not joined as they are in the table. The second tune
// therefore opens with its own one-tick rest, P,Re3*9, and declares only the note it uses.
TEST(RtttlImport, AllMakesATuneForEachRingtone) {
    importer::ImportOptions options;
    options.each_ringtone = true;
    const auto imported = import_test::import_text("two.rtttl", "One:d=4,o=5,b=120:c\nTwo:d=4,o=5,b=120:d\n", options);
    ASSERT_EQ(imported.tunes.size(), 2u);
    EXPECT_EQ(imported.tunes[0].title, "One");
    EXPECT_EQ(imported.tunes[0].music, music_file({"Do3 = 2281"}, {"P,Do3*9"}));
    EXPECT_EQ(imported.tunes[1].title, "Two");
    EXPECT_EQ(imported.tunes[1].music, music_file({"Re3 = 2032"}, {"P,Re3*9"}));
}

const import_test::BrokenText broken_rtttl[] = {
    {"no colons at all", 1, 17, "expected 'name:settings:notes'"},
    {"t:d=4,o=5,b=120 c", 1, 17, "expected ',' or ':' after a setting"},
    {"t:x=4:c", 1, 3, "unknown setting: expected d=, o= or b="},
    {"t:d=3:c", 1, 5, "duration must be 1, 2, 4, 8, 16 or 32"},
    {"t:o=9:c", 1, 5, "octave must be 4 to 7"},
    {"t:b=0:c", 1, 5, "beats per minute must be 1 to 900"},
    {"ok::c\nt::c,x", 2, 6, "expected a note: a to g, h or p"},
    {"t::c,c9", 1, 7, "octave must be 4 to 7"},
    {"t::c,,d", 1, 6, "expected a note: a to g, h or p"},
    {"t::p#", 1, 5, "a rest cannot be sharp"},
    {"t::c d", 1, 6, "expected ',' between notes"},
};

TEST(RtttlImport, BrokenInputIsReportedAtItsLineAndColumn) {
    import_test::expect_faults_located(importer::InputKind::Rtttl, "bad.rtttl", broken_rtttl);
}

// A dotted whole note at b=1 lasts six minutes: the 241st passes a day.
TEST(RtttlImport, ATuneOfMoreThanADayIsRefused) {
    std::string ringtone = "t:d=1,o=5,b=1:c.";
    for (int note = 2; note <= 241; ++note) ringtone += ",c.";
    // The error belongs to the last note, whose letter is the last character but one. The text has
    // 16 + 240 * 3 = 736 characters, so the column is 735. The pointer is taken after the loop
    // because appending can move the string's buffer.
    const import_test::BrokenText too_long[] = {
        {ringtone.c_str(), 1, static_cast<int>(ringtone.size()) - 1, "the tune would last more than a day"}};
    import_test::expect_faults_located(importer::InputKind::Rtttl, "long.rtttl", too_long);
}

}  // namespace
