/*
 * Pins down the text shown while a tune plays: the phrase made from a divisor and the speaker
 * state, and the bytes a progress line sends to a stream.
 */
#include "play/progress_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(ProgressLine, SaysWhatTheStatusWouldSay) {
    sound::NoteTable notes;
    sound::fill_note_table(notes);
    struct Case {
        std::int16_t divisor;
        bool speaker_on;
        const char* phrase;
    };
    // The limit sits between two neighbours: 1193180 / 36 is 33144 Hz and counts as no sound,
    // while 1193180 / 37 gives 32248 Hz.
    const Case cases[] = {
        {0, false, "pause"},    {1, false, "pause"},          {1355, false, "no sound"}, {36, true, "no sound"},
        {37, true, "32248 Hz"}, {1355, true, "881 Hz, ля 3"}, {1356, true, "880 Hz"},    {18356, true, "65 Hz, до 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(play::status_phrase(notes, c.divisor, c.speaker_on), c.phrase) << c.divisor;
    }
}

TEST(ProgressLine, IsRedrawnInPlaceAndClearedAway) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        // A tune of 3 min 38 s, 1 min 49 s into it.
        const std::uint64_t total = 218ull * 1193180;
        play::ProgressLine line(file, total);
        // Half of 218 s is 109 s, so the line reads 1:49 and fills 10 of its 20 cells.
        line.show(total / 2, "881 Hz, ля 3");
        line.show(total / 2, "881 Hz, ля 3");  // unchanged: not written again
        line.clear();
    }
    std::rewind(file);
    char buffer[512] = {};
    std::string written(buffer, std::fread(buffer, 1, sizeof buffer, file));
    std::fclose(file);
    EXPECT_EQ(written, "\r1:49 / 3:38  [##########----------]  881 Hz, ля 3\x1b[K\r\x1b[K");
}

}  // namespace
