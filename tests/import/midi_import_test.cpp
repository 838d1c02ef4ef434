/*
 * Checks the MIDI importer, and one limit shared with ringtones, by building small files in memory
 * and comparing the music text, warnings or error message with what is expected. Input is put
 * together from events by midi_file; helpers then insert, overwrite or cut bytes at fixed offsets,
 * so they rely on the exact layout it writes. Good files go through imported_music, or through
 * import_text where the warnings matter too. Broken ones must throw, and a test that gets past the
 * call records a failure itself. Expected texts count speaker ticks of about 55 ms, so a change in
 * rounding shows up as a token more or less.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "import/input_error.h"
#include "imported.h"
#include "midi_bytes.h"

namespace {

using namespace import_test;

// One good file and the music it must give. The case name is printed on failure, so it should say
// what the file is meant to show.
struct MidiCase {
    const char* what;
    std::string input;
    // Empty braces choose nothing, and then channel 10 is left out. Both tracks and channels count
    // from 1: {.tracks = {2}} takes the second track of the three-track file, which holds the Do2.
    importer::MidiChoice choice;
    // Note ends round to whole ticks from the start of the tune, not note by note, so errors don't
    // add up. In the first case the ends fall at 10.1, 19.2, 23.8 and 28.3, giving 10, 19, 24 and
    // 28: one P, nine ticks for the first Do3, nine for the second, five of rest and four of Re3.
    // The first Do3 gives its last tick to a P, which keeps the repeated note apart from it.
    std::string expected;
};

// GoogleTest prints a test parameter with this operator, and would otherwise dump the raw bytes of
// the struct. It has to stay in the namespace of MidiCase to be found.
std::ostream& operator<<(std::ostream& out, const MidiCase& c) { return out << c.what; }

// Inserts a whole chunk, that is a four-letter type, a four-byte big-endian length and the data,
// before byte at. The offset must lie on a chunk boundary. With a 14-byte header, a 12-byte XFIH
// chunk and a first track of 8 + 12 bytes, 14 + 12 + 8 + 12 = 46 is the gap between the two
// tracks. The inner call comes first, so the outer offset has to count the chunk it added.
std::string with_chunk(std::string file, std::size_t at, const std::string& type, const std::string& data) {
    std::string chunk = type;
    append_big_endian(chunk, static_cast<std::uint32_t>(data.size()), 4);
    return file.insert(at, chunk + data);
}

// Lengthens the header and its stated length together, so that the file stays consistent.
std::string with_header_fields(std::string file, const std::string& fields) {
    // Bytes 4 to 7 hold the header length, high byte first, and only the lowest is written, so the
    // fields must stay under 250 bytes. Two extra bytes make it 8.
    file[7] = static_cast<char>(6 + fields.size());
    // The standard header ends at byte 14, so the new fields land after the time division and
    // before the first track.
    return file.insert(14, fields);
}

// 96 pulses a quarter note at the default 120 a minute: a quarter note is
// half a second, 9.1 ticks. Every tune starts with a one-tick rest.
const MidiCase midi_cases[] = {
    {"a melody with a rest and a repeated note",
     midi_file({{note_on(0, 1, 72), note_off(96, 1, 72), note_on(0, 1, 72), note_off(96, 1, 72), note_on(48, 1, 74),
                 note_off(48, 1, 74)}}),
     {},
     music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3*8,P,Do3*9,P*5,Re3*4"})},
    {"the highest note of a chord, the lower one when it ends",
     midi_file({{note_on(0, 1, 60), note_on(0, 1, 67), note_off(96, 1, 67), note_off(96, 1, 60)}}),
     {},
     music_file({"Do2 = 4554", "Sol2 = 3043"}, {"P,Sol2*9,Do2*9"})},
    {"the drums left out",
     midi_file({{note_on(0, 10, 84), note_on(0, 1, 60), note_off(96, 10, 84), note_off(0, 1, 60)}}),
     {},
     music_file({"Do2 = 4554"}, {"P,Do2*9"})},
    {"the drums when chosen",
     midi_file({{note_on(0, 10, 84), note_on(0, 1, 60), note_off(96, 10, 84), note_off(0, 1, 60)}}),
     {.channels = {10}},
     music_file({"Do4 = 1139"}, {"P,Do4*9"})},
    {"a tempo change",
     midi_file({{note_on(0, 1, 72), note_off(96, 1, 72), tempo(0, 250000), note_on(0, 1, 74), note_off(96, 1, 74)}}),
     {},
     music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3*9,Re3*5"})},
    {"a music line for each bar of 4/4",
     midi_file({{note_on(0, 1, 72), note_off(192, 1, 72), note_on(0, 1, 74), note_off(192, 1, 74), note_on(0, 1, 76),
                 note_off(192, 1, 76), note_on(0, 1, 77), note_off(192, 1, 77)}}),
     {},
     music_file({"Do3 = 2281", "Re3 = 2032", "Mi3 = 1810", "Fa3 = 1709"}, {"P,Do3*18,Re3*18", "Mi3*19,Fa3*18"})},
    {"bars of 3/4",
     midi_file({{time_signature(0, 3, 2), note_on(0, 1, 72), note_off(96, 1, 72), note_on(0, 1, 74),
                 note_off(96, 1, 74), note_on(0, 1, 76), note_off(96, 1, 76), note_on(0, 1, 77), note_off(96, 1, 77)}}),
     {},
     music_file({"Do3 = 2281", "Re3 = 2032", "Mi3 = 1810", "Fa3 = 1709"}, {"P,Do3*9,Re3*9,Mi3*9", "Fa3*9"})},
    {"the highest note across the tracks of a type 1 file",
     midi_file(
         {{tempo(0, 500000)}, {note_on(0, 1, 60), note_off(96, 1, 60)}, {note_on(0, 2, 72), note_off(96, 2, 72)}}),
     {},
     music_file({"Do3 = 2281"}, {"P,Do3*9"})},
    {"a chosen track",
     midi_file(
         {{tempo(0, 500000)}, {note_on(0, 1, 60), note_off(96, 1, 60)}, {note_on(0, 2, 72), note_off(96, 2, 72)}}),
     {.tracks = {2}},
     music_file({"Do2 = 4554"}, {"P,Do2*9"})},
    {"a release on another channel leaves the note sounding",
     midi_file({{note_on(0, 1, 72), note_off(48, 2, 72), note_off(48, 1, 72)}}),
     {},
     music_file({"Do3 = 2281"}, {"P,Do3*9"})},
    {"an escape event passed over",
     midi_file({{note_on(0, 1, 72), MidiEvent{48, {0xF7, 0x01, 0x05}}, note_off(48, 1, 72)}}),
     {},
     music_file({"Do3 = 2281"}, {"P,Do3*9"})},
    {"a note on with velocity 0 ends the note",
     midi_file({{note_on(0, 1, 72), note_on(96, 1, 72, 0), note_on(96, 1, 74), note_off(96, 1, 74)}}),
     {},
     music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3*9,P*9,Re3*9"})},
    // The tempo change in track 3 comes before track 2 ends: 0.5 s a
    // quarter note, then 0.25 s: 1 + 9.10 ticks, 1 + 13.66, 1 + 18.21.
    {"every track read, with meta events in tracks 2 and 3",
     midi_file({{tempo(0, 500000)},
                {time_signature(0, 4, 2), MidiEvent{0, {0xFF, 0x03, 0x01, 'x'}}, note_on(0, 1, 72), note_off(96, 1, 72),
                 note_on(0, 1, 60), note_off(96, 1, 60)},
                {MidiEvent{0, {0xFF, 0x03, 0x01, 'y'}}, tempo(96, 250000), note_on(96, 2, 76), note_off(96, 2, 76)}}),
     {},
     music_file({"Do2 = 4554", "Do3 = 2281", "Mi3 = 1810"}, {"P,Do3*9,Do2*5,Mi3*4"})},
    {"chunks of other types passed over",
     with_chunk(
         with_chunk(midi_file({{note_on(0, 1, 72), note_off(96, 1, 72)}, {note_on(96, 1, 74), note_off(96, 1, 74)}}),
                    14, "XFIH", "abcd"),
         14 + 12 + 8 + 12, "junk", ""),
     {},
     music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3*9,Re3*9"})},
    {"running status after a meta and a system exclusive event",
     midi_file({{note_on(0, 1, 60), tempo(0, 500000), MidiEvent{0, {0xF0, 0x01, 0xF7}}, MidiEvent{96, {0x3C, 0}},
                 MidiEvent{0, {0x3E, 100}}, MidiEvent{96, {0x3E, 0}}}}),
     {},
     music_file({"Do2 = 4554", "Re2 = 4058"}, {"P,Do2*9,Re2*9"})},
    {"a longer header, its extra fields passed over",
     with_header_fields(midi_file({{note_on(0, 1, 72), note_off(96, 1, 72)}}), "\x01\x02"),
     {},
     music_file({"Do3 = 2281"}, {"P,Do3*9"})},
    // A piano's chords struck 2 ms before the melody, at 1 ms a pulse: the
    // melody from 0.5 s (1 + 9.10 ticks) to 1 s (1 + 18.21) and on to 1.49 s
    // (1 + 27.13), the last chord to 1.498 s, the tune to 1.6 s (1 + 29.13).
    {"a melody over chords struck a little early",
     midi_file({{tempo(0, 500000)},
                {note_on(500, 1, 72), note_off(500, 1, 72), note_on(0, 1, 74), note_off(490, 1, 74)},
                {note_on(498, 2, 48), note_on(0, 2, 52), note_on(0, 2, 55), note_off(500, 2, 48), note_off(0, 2, 52),
                 note_off(0, 2, 55), note_on(0, 2, 53), note_on(0, 2, 57), note_on(0, 2, 60), note_off(500, 2, 53),
                 note_off(0, 2, 57), note_off(0, 2, 60), MidiEvent{102, {0xFF, 0x01, 0x00}}}},
               500),
     {},
     music_file({"Do3 = 2281", "Re3 = 2032"}, {"P*10,Do3*9,Re3*9,P*2"})},
};

// The fixture holds no state; it only ties the test to its parameter type. Its instances are
// registered under Cases/MidiImport, which leaves the plain name MidiImport to the TEST cases
// below.
class MidiImport : public testing::TestWithParam<MidiCase> {};

TEST_P(MidiImport, MakesTheExpectedMusicFile) {
    importer::ImportOptions options;
    options.midi = GetParam().choice;
    EXPECT_EQ(imported_music("tune.mid", GetParam().input, options), GetParam().expected) << GetParam().what;
}

// Instances are numbered by their place in the table, so a case inserted in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Cases, MidiImport, testing::ValuesIn(midi_cases));

// A pitch the speaker cannot give moves by octaves into its range, after
// the transposition, and says so once.
TEST(MidiImport, PitchesOutOfRangeMoveByOctavesWithAWarning) {
    // Key 20 lies below the range and sounds twice, while key 127 is near the top. The repeat
    // shows that a pitch moved twice is still warned about once.
    const std::string file = midi_file({{note_on(0, 1, 20), note_off(96, 1, 20), note_on(0, 1, 127),
                                         note_off(96, 1, 127), note_on(0, 1, 20), note_off(96, 1, 20)}});
    // The warning is kept without its "tune.mid: warning: " prefix, which the check adds.
    struct Case {
        int transpose_semitones;
        std::string music;
        std::string warning;
    };
    // Each transposition pushes just one of the two keys out of range. At 0, key 20 is too low and
    // goes up to 32. At 17, key 20 becomes 37 and fits, but 127 becomes 144 and comes down to 132.
    // At 9, key 20 becomes 29, still in range, and 127 becomes 136 and comes down to 124.
    const Case cases[] = {
        {0, music_file({"Sol-1s = 22984", "Sol7 = 95"}, {"P,Sol-1s*9,Sol7*9,Sol-1s*9"}),
         "Sol-2s (26.0 Hz) is out of the speaker's range; moved up 1 octave"},
        {17, music_file({"Do0s = 17219", "Do8 = 71"}, {"P,Do0s*9,Do8*9,Do0s*9"}),
         "Do9 (33488.1 Hz) is out of the speaker's range; moved down 1 octave"},
        // Shown with its frequency, but above what the sound carries.
        {9, music_file({"Fa-1 = 27333", "Mi7 = 113"}, {"P,Fa-1*9,Mi7*9,Fa-1*9"}),
         "Mi8 (21096.2 Hz) is out of the speaker's range; moved down 1 octave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transpose_semitones);
        importer::ImportOptions options;
        options.transpose_semitones = c.transpose_semitones;
        auto imported = import_text("tune.mid", file, options);
        EXPECT_EQ(imported.tunes.at(0).music, c.music);
        // The whole list is compared, so a second or an unrelated warning fails the test as well.
        EXPECT_EQ(imported.warnings, std::vector<std::string>{"tune.mid: warning: " + c.warning});
    }
}

// A message starts with "byte N: " where the fault has a place in the file; otherwise it is the
// bare text.
struct BrokenMidi {
    const char* what;
    std::string input;
    std::string message;
};

// Keeps the first length bytes and leaves the lengths stated in the file as they were, which is
// what makes a chunk come out cut short.
std::string truncated(std::string file, std::size_t length) {
    file.resize(length);
    return file;
}

// Overwrites one byte without moving the others, so later offsets still hold. The header fields
// are two or four bytes, high byte first, so the tests write the low byte of a small number: 7 for
// the header length, 9 for the type, 11 for the track count, 21 for the first track's length.
std::string with_byte(std::string file, std::size_t at, char byte) {
    file[at] = byte;
    return file;
}

// Takes two hex digits for each byte. The text must have no spaces, and a single digit left at the
// end is dropped.
std::string hex_bytes(std::string_view hex) {
    std::string bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16));
    return bytes;
}

// It is 34 bytes long: the header in 0 to 13, the track's type and length in 14 to 21, then note
// on at 22, note off at 26 and end of track at 30. The offsets and byte counts expected below
// follow from this, so a change to the note means working them out again.
const std::string one_note = midi_file({{note_on(0, 1, 72), note_off(96, 1, 72)}});

TEST(MidiImport, BrokenFilesAreReportedAtTheirByteOffset) {
    // The offsets can be counted by hand. A tempo event takes 7 bytes from byte 22, so the next
    // delta time is at 29 and the stray data byte at 30. In the hex file, eight 7-byte events from
    // 22 end at 78, with 8 * (2^28 - 1) = 2147483640 pulses so far; the 16 read there go past
    // 2147483647. The case without an end of track also sets the track length to 4, or the cut
    // chunk would be reported instead.
    const BrokenMidi broken[] = {
        {"not MIDI", "RIFF....", "not a Standard MIDI File: it does not start with MThd"},
        {"a cut header", truncated(one_note, 10), "byte 10: the MIDI header is cut short"},
        {"a shorter header", with_byte(one_note, 7, 4), "byte 4: a MIDI header of 4 bytes: it has 6"},
        {"a cut track", truncated(one_note, one_note.size() - 3),
         "byte 14: the chunk of 12 bytes is cut short: 9 are left"},
        {"a missing track", with_byte(one_note, 11, 2), "byte 10: a type 0 MIDI file has exactly one track"},
        {"type 3", with_byte(one_note, 9, 3), "byte 8: MIDI file type 3: only types 0, 1 and 2 can be read"},
        {"SMPTE time", with_byte(one_note, 12, static_cast<char>(0xE7)),
         "byte 12: SMPTE time division is not supported"},
        {"no notes", midi_file({{tempo(0, 500000)}}), "there is no note in it"},
        {"a data byte first", midi_file({{MidiEvent{0, {0x3C, 0x40}}}}),
         "byte 23: a data byte where an event should start"},
        {"no end of track", with_byte(truncated(midi_file({{note_on(0, 1, 60)}}), 26), 21, 4),
         "byte 26: the track has no end-of-track event"},
        {"running status after a meta event with none before it",
         midi_file({{tempo(0, 500000), MidiEvent{0, {0x3C, 0}}}}), "byte 30: a data byte where an event should start"},
        // Eight delta times of 2^28 - 1 pulses and one of 16: past 2^31 - 1.
        {"delta times adding up past 2^31 pulses",
         hex_bytes("4d546864000000060000000100604d54726b0000003cffffff7fff0100ffffff7fff0100ffffff7fff0100ffffff7fff"
                   "0100ffffff7fff0100ffffff7fff0100ffffff7fff0100ffffff7fff010010ff2f00"),
         "byte 78: the delta times add up past 2147483647 pulses"},
        {"only drums", midi_file({{note_on(0, 10, 36), note_off(96, 10, 36)}}),
         "there is no note in it but on channel 10, the drums, which is left out unless chosen: --channel 10 takes "
         "it"},
        {"a length past the track's end", midi_file({{MidiEvent{0, {0xF0, 0x7F, 0xF7}}}}),
         "byte 23: the event runs past the end of its track"},
    };
    for (const BrokenMidi& file : broken) {
        try {
            // The kind is given outright, so that even the input starting with RIFF is read as
            // MIDI.
            imported_music("bad.mid", file.input, {.from = importer::InputKind::Midi});
            ADD_FAILURE() << file.what << ": no error";
        } catch (const importer::InputError& error) {
            // A message without an offset may arrive in two ways: as an InputError, which then
            // reports byte 0, or as a plain runtime_error carrying the bare text. Both are
            // accepted.
            EXPECT_EQ(error.located("bad.mid"),
                      "bad.mid: " + (file.message.starts_with("byte") ? file.message : "byte 0: " + file.message))
                << file.what;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), file.message) << file.what;
        }
    }
}

// Here the cut falls exactly between two tracks, so no chunk is short and only the track count in
// the header tells that something is missing.
TEST(MidiImport, TheFileEndingBeforeItsLastTrackIsReported) {
    std::string two = midi_file({{note_on(0, 1, 72), note_off(96, 1, 72)}, {note_on(0, 1, 72), note_off(96, 1, 72)}});
    // Header, then the first track's 8 bytes of type and length and its 12 bytes of events: 34,
    // the offset expected in the message.
    two.resize(14 + 8 + 12);
    try {
        imported_music("bad.mid", two);
        ADD_FAILURE() << "no error";
    } catch (const importer::InputError& error) {
        EXPECT_EQ(error.located("bad.mid"), "bad.mid: byte 34: the file ends after 1 of its 2 tracks");
    }
}

}  // namespace

namespace {

using namespace import_test;

// Sets the low byte of the file type and leaves the tracks alone. The same two tracks would sound
// together in a type 1 file, where only the higher note would be heard.
std::string as_type_2(std::string file) {
    file[9] = 2;
    return file;
}

// At 1 ms a pulse: a note of 0.5 s, two of 10 ms, and one of 0.48 s
// (1 + 9.10 ticks, 1 + 9.29, 1 + 9.47, 1 + 18.21): the short ones fall
// inside a tick the next note takes for most of it.
const std::string short_notes =
    midi_file({{tempo(0, 500000), note_on(0, 1, 72), note_off(500, 1, 72), note_on(0, 1, 74), note_off(10, 1, 74),
                note_on(0, 1, 76), note_off(10, 1, 76), note_on(0, 1, 77), note_off(480, 1, 77)}},
              500);

TEST(MidiImport, TellsWhatItMadeOfTheFile) {
    struct Case {
        const char* what;
        std::string input;
        std::string music;
        std::vector<std::string> warnings;
    };
    // In the type 2 case both notes start at pulse 0 of their own track, yet Re3 follows Do3,
    // since the second pattern begins where the first ends. In the other, the note ends all round
    // to tick 10 but the last, which rounds to 19: Re3 and Mi3 get no tick, and Fa3 gets nine.
    const Case cases[] = {
        {"type 2: the patterns one after another",
         as_type_2(midi_file({{note_on(0, 1, 72), note_off(96, 1, 72)}, {note_on(0, 1, 74), note_off(96, 1, 74)}})),
         music_file({"Do3 = 2281", "Re3 = 2032"}, {"P,Do3*9,Re3*9"}),
         {"tune.mid: warning: MIDI file type 2: its 2 tracks, independent patterns, are played one after another"}},
        {"notes too short for a tick left out, the timeline kept",
         short_notes,
         music_file({"Do3 = 2281", "Fa3 = 1709"}, {"P,Do3*9,Fa3*9"}),
         {"tune.mid: warning: 2 notes were too short for a tick (55 ms) and left out; a slower --tempo (e.g. "
          "--tempo 50) lets more of them sound"}},
    };
    for (const Case& c : cases) {
        const Imported imported = import_text("tune.mid", c.input);
        EXPECT_EQ(imported.tunes.at(0).music, c.music) << c.what;
        EXPECT_EQ(imported.warnings, c.warnings) << c.what;
    }
}

// A tune longer than a day is refused, whatever makes it so, never cut.
TEST(MidiImport, ATuneLongerThanADayIsRefused) {
    // One pulse a quarter note at the slowest tempo, 16.777215 s.
    auto one_note_of = [](std::uint32_t pulses) {
        // With one pulse to the quarter note, the pulse count is the number of quarter notes, so
        // the length in seconds is pulses * 16.777215.
        return midi_file({{tempo(0, 0xFFFFFF), note_on(0, 1, 72), note_off(pulses, 1, 72)}}, 1);
    };
    struct Case {
        std::string input;
        double tempo_percent;
        const char* lasts;
    };
    // The second file lasts about 16 hours as written and would be accepted; at half tempo it
    // lasts 117440 s. This shows that the limit applies to the length after --tempo. Minutes are
    // rounded down: 100663 s is 27 h 57 min and 43 s.
    const Case cases[] = {
        {one_note_of(6000), 100.0, "27 h 57 min"},  // 100663 s
        {one_note_of(3500), 50.0, "32 h 37 min"},   // 58720 s, twice as slow
    };
    for (const Case& c : cases) {
        importer::ImportOptions options;
        options.tempo_percent = c.tempo_percent;
        try {
            imported_music("long.mid", c.input, options);
            ADD_FAILURE() << c.lasts << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), std::string("the tune would last ") + c.lasts +
                                        ", longer than a day, the most pctune-import makes (a faster --tempo "
                                        "shortens it)");
        }
    }
}

// Ringtones that fit a day each but not together: 200 whole notes at 1
// beat a minute are 48000 s, two of them a second apart 26 h 40 min.
TEST(RtttlImport, RingtonesThatTogetherLastMoreThanADayAreRefused) {
    // The first note is already in this text, so the loop starts at 1 to reach 200. A whole note
    // is four beats, 240 s at this tempo.
    std::string ringtone = "long:d=1,o=5,b=1:c";
    for (int k = 1; k < 200; ++k) ringtone += ",c";
    try {
        // One ringtone to a line makes them two tunes of 13 h 20 min, joined into one music file,
        // and the limit is on the joined length.
        imported_music("many.rtttl", ringtone + "\n" + ringtone + "\n");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        // Both sides are C strings here, so EXPECT_EQ would compare the pointers and not the text.
        EXPECT_STREQ(error.what(),
                     "the tune would last 26 h 40 min, longer than a day, the most pctune-import makes (a faster "
                     "--tempo shortens it)");
    }
}

}  // namespace

namespace {

using namespace import_test;

// The music lines of a music file, after its "music:" line.
std::vector<std::string> music_lines(const std::string& music) {
    std::vector<std::string> lines;
    // The 8 is the length of "music:" and its line end. The text must contain that line, and every
    // line after it must end in \r\n, since the loop steps from one such pair to the next.
    std::size_t at = music.find("music:\r\n") + 8;
    while (at < music.size()) {
        const std::size_t end = music.find("\r\n", at);
        lines.push_back(music.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// A file of a hundred thousand notes reads as a short one does: its first
// bars as the short file's, and every bar the same.
TEST(MidiImport, ALargeFileReadsAsASmallOne) {
    // Each phrase is four quarter notes, one bar of 4/4 and so one music line, lasting 2 s. At
    // 25000 phrases the tune lasts 50000 s; past 43200 it would be longer than a day and refused.
    auto phrases = [](int count) {
        std::vector<MidiEvent> melody;
        std::vector<MidiEvent> lower;  // a voice under it, each note as long
        for (int k = 0; k < count; ++k) {
            for (int key : {72, 74, 76, 77}) {
                melody.push_back(note_on(0, 1, key));
                melody.push_back(note_off(96, 1, key));
                // Two octaves down and with the same timing, this voice is always covered by the
                // melody. It doubles the events to read and must leave no trace in the output.
                lower.push_back(note_on(0, 2, key - 24));
                lower.push_back(note_off(96, 2, key - 24));
            }
        }
        return midi_file({melody, lower});
    };
    const std::vector<std::string> small = music_lines(imported_music("small.mid", phrases(4)));
    const std::vector<std::string> large = music_lines(imported_music("large.mid", phrases(25000)));
    // Stops the test on a wrong count, as the loops below index large by bar.
    ASSERT_EQ(large.size(), 25000u);
    // The short file's last bar is left out, because the tune ends there while the large one goes
    // on.
    for (std::size_t bar = 0; bar + 1 < small.size(); ++bar) EXPECT_EQ(large[bar], small[bar]) << bar;
    // Bar 0 also holds the opening rest, so bar 1 is the measure. A bar is 36.4 ticks and gets 36
    // or 37 tokens; each token, such as "Do3" with its comma, is 4 characters, hence the limit of
    // 4. The smaller size is taken from the larger because the sizes are unsigned and would wrap
    // below zero.
    for (std::size_t bar = 1; bar < large.size(); ++bar) {
        // The same notes, one tick more or less where a bar's start falls.
        ASSERT_LE(large[bar].size() > large[1].size() ? large[bar].size() - large[1].size()
                                                      : large[1].size() - large[bar].size(),
                  4u)
            << bar;
    }
}

}  // namespace
