/*
 * Checks how to_ticks turns a melody timed in seconds into one key or rest per timer tick. The
 * helpers build melodies from times written in ticks and convert them to seconds, so that each
 * expected list can be read against its input. A table of cases covers ticks shared between notes,
 * and two further tests cover the stretch factor and the limit of one day.
 */
#include "import/tick_timeline.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using importer::Key;
using importer::Melody;
using importer::Note;

// A note from and to times given in ticks of the input (the tune's tick 0
// is its leading rest, so input tick t is the tune's tick t + 1).
Note note(Key key, double from_tick, double to_tick) {
    return {key, from_tick * machine::tick_seconds, to_tick * machine::tick_seconds};
}

// The end is given apart from the notes, since a melody may outlast its last note: with a last
// note to 4.6 and an end of 6, the tune closes on a rest.
Melody melody_of(std::vector<Note> notes, double end_tick) {
    Melody melody;
    melody.notes = std::move(notes);
    melody.end_seconds = end_tick * machine::tick_seconds;
    return melody;
}

constexpr std::optional<Key> rest = std::nullopt;

struct TimelineCase {
    const char* what;
    Melody melody;
    // Holds the leading rest too, so a melody ending at tick 6 gives seven entries.
    std::vector<std::optional<Key>> ticks;
    // Not every silent note counts: in the chord case 60 and 64 get no tick under 72, yet 0 is
    // expected.
    std::size_t left_out = 0;
};

TEST(TickTimeline, EachTickSoundsWhatTheHighestVoiceSoundsForMostOfIt) {
    // In the case of the short note that rounds to a tick, input tick 2 holds 0.45 of key 60, 0.4
    // of 72 and 0.15 of 62, so 60 keeps it and 72 is left out.
    const TimelineCase cases[] = {
        {"two equal notes in a row, a tick of rest between them",
         melody_of({note(60, 0, 3), note(60, 3, 6)}, 6),
         {rest, 60, 60, rest, 60, 60, 60}},
        {"a note under a short higher one goes on without a break; the short one is left out",
         melody_of({note(60, 0, 4), note(72, 1.1, 1.4)}, 4),
         {rest, 60, 60, 60, 60},
         1},
        {"a higher note over more than half a tick takes it",
         melody_of({note(60, 0, 4), note(72, 1.0, 1.6)}, 4),
         {rest, 60, 72, 60, 60}},
        {"a chord struck a twentieth of a tick early takes no tick, nor delays the melody",
         melody_of({note(60, 0.95, 3), note(64, 0.95, 3), note(72, 1, 3)}, 3),
         {rest, rest, 72, 72}},
        {"a higher voice ending early hands the ticks back to the lower one",
         melody_of({note(60, 0, 4), note(72, 0, 2.3)}, 4),
         {rest, 72, 72, 60, 60}},
        {"half a tick each: the one heard first takes it",
         melody_of({note(62, 0, 0.5), note(64, 0.5, 1)}, 1),
         {rest, 62},
         1},
        {"a note struck anew late in a tick shared with a fragment starts on the next",
         melody_of({note(60, 0, 3.24), note(50, 3.24, 6), note(60, 3.7, 6)}, 6),
         {rest, 60, 60, 60, rest, 60, 60}},
        {"a short note that rounds to a tick loses it to what sounds more of it",
         melody_of({note(60, 0, 2.45), note(72, 2.45, 2.85), note(62, 2.85, 5)}, 5),
         {rest, 60, 60, 60, 62, 62},
         1},
        {"notes start and end on the nearest ticks, a rest kept between them",
         melody_of({note(60, 0.4, 2.4), note(62, 3.6, 4.6)}, 6),
         {rest, 60, 60, rest, rest, 62, rest}},
    };
    for (const TimelineCase& c : cases) {
        const importer::TickTune tune = importer::to_ticks(c.melody, 1.0);
        EXPECT_EQ(tune.ticks, c.ticks) << c.what;
        EXPECT_EQ(tune.left_out_notes, c.left_out) << c.what;
    }
}

TEST(TickTimeline, TheStretchSlowsTheTuneDown) {
    const importer::TickTune tune = importer::to_ticks(melody_of({note(60, 0, 0.4), note(62, 0.4, 1)}, 1), 2.5);
    // 0.4 and 1 tick become 1 and 2.5: 60 on the tune's tick 1, 62 on 2 and 3.
    EXPECT_EQ(tune.ticks, (std::vector<std::optional<Key>>{rest, 60, 62, 62}));
    EXPECT_EQ(tune.left_out_notes, 0u);
}

TEST(TickTimeline, ATuneLongerThanADayIsRefused) {
    struct Case {
        double end_seconds;
        double stretch;
    };
    // The note itself lasts one second, so the melody's end must count: 43300 s is within a day,
    // but doubled it makes 86600 s.
    for (const Case& c : {Case{86400.5, 1.0}, Case{43300.0, 2.0}, Case{1.0, 1e9}}) {
        Melody melody;
        melody.notes = {{60, 0.0, 1.0}};
        melody.end_seconds = c.end_seconds;
        EXPECT_THROW(importer::to_ticks(melody, c.stretch), std::runtime_error) << c.end_seconds << " " << c.stretch;
    }
    // Exactly 86400 s is still accepted; the limit is passed only beyond it.
    Melody day;
    day.notes = {{60, 0.0, 1.0}};
    day.end_seconds = 86400.0;
    EXPECT_NO_THROW(importer::to_ticks(day, 1.0));
}

}  // namespace
