#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "import/command.h"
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
    // f#3 is 185.0 Hz, c#4 277.2 Hz and a#9 14917 Hz: divisors 6450, 4305, 80.
    {"sharps by _ or #, before the octave, octaves 3 and 9", "t:d=4,o=3,b=120:f_,8c_4,8a#9",
     music_file({"Fa1s = 6450", "Do2s = 4305", "La7s = 80"}, {"P,Fa1s*9,Do2s*5,La7s*4"})},
    {"settings other than d, o and b passed over, upper case", "T:L=15,D=8,S=N,O=5,B=120,V=7:C",
     music_file({"Do3 = 2281"}, {"P,Do3*5"})},
    // A dotted eighth is 6.8 ticks.
    {"the dot before or after the octave", "t:d=4,o=5,b=120:8c.6,8c6.,8c",
     music_file({"Do3 = 2281", "Do4 = 1139"}, {"P,Do4*6,P,Do4*7,Do3*4"})},
    // 1/16 s is 1.1 ticks; a whole note at b=999 is 0.24 s, 4.4 ticks; a
    // third of a whole note at b=120 is 0.67 s.
    {"64th notes", "t:d=64,o=5,b=60:c,d", music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3,Re3"})},
    {"a beat of 999", "t:d=1,o=5,b=999:c", music_file({"Do3 = 2281"}, {"P,Do3*4"})},
    {"a duration that is no power of two", "t:d=4,o=5,b=120:c,3d",
     music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3*9,Re3*12"})},
    {"spaces around every token and a comma at the end", "t : d=4 , o=5 , b=120 : c , d ,  ",
     music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3*9,Re3*9"})},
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
    {"t:4=4:c", 1, 3, "expected a setting such as d=4"},
    {"t:d=4,l:c", 1, 8, "expected '=' after the setting's name"},
    {"t:d=,o=5:c", 1, 5, "expected a number"},
    {"t:d=65:c", 1, 5, "duration must be 1 to 64"},
    {"t:o=10:c", 1, 5, "octave must be 0 to 9"},
    {"t:b=0:c", 1, 5, "beats per minute must be 1 to 9999"},
    {"t:b=10000:c", 1, 5, "beats per minute must be 1 to 9999"},
    {"t::c,x", 1, 6, "expected a note: a to g, h or p"},
    {"t::c,c10", 1, 7, "octave must be 0 to 9"},
    // When no ringtone is good, the first fault is the error.
    {"a::c,x\nb::q", 1, 6, "expected a note: a to g, h or p"},
    {"t::c,,d", 1, 6, "expected a note: a to g, h or p"},
    {"t::p#", 1, 5, "a rest cannot be sharp"},
    {"t::c d", 1, 6, "expected ',' between notes"},
};

// c0 is 16.4 Hz, d0 18.4 Hz and c1 32.7 Hz: below the speaker's lowest
// pitch.
TEST(RtttlImport, LowOctavesMoveUpIntoTheSpeakersRangeWithAWarning) {
    const auto imported = import_test::import_text("low.rtttl", "t:d=4,o=0,b=120:c,d,c1");
    EXPECT_EQ(imported.tunes.at(0).music, music_file({"Re-1 = 32505", "Do0 = 18356"}, {"P,Do0*9,Re-1*9,Do0*9"}));
    EXPECT_EQ(imported.warnings,
              (std::vector<std::string>{
                  "low.rtttl: warning: Do-2 (16.4 Hz) is out of the speaker's range; moved up 2 octaves",
                  "low.rtttl: warning: Re-2 (18.4 Hz) is out of the speaker's range; moved up 1 octave",
                  "low.rtttl: warning: Do-1 (32.7 Hz) is out of the speaker's range; moved up 1 octave"}));
}

// Two pitches moved onto one key sound as one key: kept apart by a rest,
// as equal notes are.
TEST(RtttlImport, PitchesMovedOntoOneKeyAreKeptApart) {
    const auto imported = import_test::import_text("low.rtttl", "t:d=4,o=0,b=120:c,c1");
    EXPECT_EQ(imported.tunes.at(0).music, music_file({"Do0 = 18356"}, {"P,Do0*8,P,Do0*9"}));
    EXPECT_EQ(imported.warnings,
              (std::vector<std::string>{
                  "low.rtttl: warning: Do-2 (16.4 Hz) is out of the speaker's range; moved up 2 octaves",
                  "low.rtttl: warning: Do-1 (32.7 Hz) is out of the speaker's range; moved up 1 octave"}));
}

// A bad ringtone among good ones costs that ringtone alone, with a warning
// at its place; the file is written, and the status says one was left out.
TEST(RtttlImport, ABadRingtoneAmongGoodOnesIsLeftOutWithAWarning) {
    const std::string ringtones = "one:d=4,o=5,b=120:c\nbad:d=4,o=5,b=120:c,x\n\ntwo:d=4,o=5,b=120:d\n";
    const std::string music = music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3*9,P*18", "Re3*9"});
    const auto imported = import_test::import_text("many.rtttl", ringtones);
    EXPECT_EQ(imported.tunes.at(0).music, music);
    EXPECT_EQ(imported.warnings, (std::vector<std::string>{"many.rtttl:2:21: warning: expected a note: a to g, h or "
                                                           "p; the ringtone is left out"}));

    const std::string input = testing::TempDir() + "pctune-many.rtttl";
    std::ofstream(input, std::ios::binary) << ringtones;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(importer::run_command({"pctune-import", input, "-"}, out, err), 1);
    EXPECT_EQ(out.str(), music);
    EXPECT_EQ(err.str(), input + ":2:21: warning: expected a note: a to g, h or p; the ringtone is left out\n");
    std::filesystem::remove(input);
}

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
