/*
 * Checks the wording of a player's status line and the exact bytes that draw it, control sequences
 * included, by writing to a temporary file and reading it back. A line draws as soon as it is
 * shown something, unless it follows a clock: then it keeps what it was shown until a refresh
 * finds that the clock has got there.
 */
#include "play/progress_line.h"

#include <gtest/gtest.h>

#include <unistd.h>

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
    // Hertz are 1193180 over the divisor, rounded: 37 gives 32248, and 36 already counts as no
    // sound. 1355 has a note name and 1356 has none, so being near a note is not enough.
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

TEST(ProgressLine, FollowingTheSoundShowsWhatIsHeardNotWhatIsMade) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::uint64_t second = 1193180;
    std::uint64_t heard = 0;
    // Returns only what was written since the last call, as the file is emptied after reading.
    // Without the second rewind the next write would land at the old offset, behind a run of zero
    // bytes.
    auto written = [&] {
        std::fflush(file);
        std::rewind(file);
        char buffer[512] = {};
        std::string text(buffer, std::fread(buffer, 1, sizeof buffer, file));
        std::rewind(file);
        [[maybe_unused]] int ignored = ftruncate(fileno(file), 0);
        return text;
    };
    {
        play::ProgressLine line(file, 10 * second);
        line.follow([&] { return heard; });
        // Made two seconds ahead: nothing is drawn while it is only made.
        line.show(0, "pause");
        line.show(1 * second, "881 Hz, ля 3");
        line.show(2 * second, "pause");
        EXPECT_EQ(written(), "");
        struct Case {
            std::uint64_t heard;
            const char* line;
        };
        // Twenty cells over ten seconds make two a second, so 1.5 s fills three. A clock past the
        // total is held at the total.
        const Case cases[] = {
            {second / 2, "\r0:00 / 0:10  [#-------------------]  pause\x1b[K"},
            {3 * second / 2, "\r0:01 / 0:10  [###-----------------]  881 Hz, ля 3\x1b[K"},
            {3 * second / 2, ""},  // unchanged: not written again
            {2 * second, "\r0:02 / 0:10  [####----------------]  pause\x1b[K"},
            {12 * second, "\r0:10 / 0:10  [####################]  pause\x1b[K"},  // the settling after the end
        };
        for (const Case& c : cases) {
            heard = c.heard;
            line.refresh();
            EXPECT_EQ(written(), c.line) << c.heard;
        }
    }
    std::fclose(file);
}

}  // namespace
