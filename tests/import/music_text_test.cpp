#include "import/music_text.h"

#include <gtest/gtest.h>

#include "sound/note_table.h"
#include "tune/refusal.h"

namespace {

// The names' file stands for the tune's in the check: it plays in pctune,
// names every pitch once, and keeps to 128 tokens a line however many
// pitches there are.
TEST(NamesText, NamesEveryPitchOnceWithinTheLineLimit) {
    sound::NoteTable notes;
    sound::fill_note_table(notes);
    for (int pitches : {1, 127, 128, 200}) {
        SCOPED_TRACE(pitches);
        importer::TickTune tune;
        for (int k = 0; k < pitches; ++k) {
            tune.ticks.push_back(std::nullopt);
            tune.ticks.push_back(importer::Key{40 + k % 100});
            tune.ticks.push_back(importer::Key{40 + k});
        }
        const std::string names = importer::names_text(notes, tune);
        const std::string music = importer::music_text(notes, tune);
        EXPECT_EQ(music.substr(0, music.find("music:")), names.substr(0, names.find("music:")));
        std::optional<tune::Refusal> refusal = tune::refusal_of(names);
        EXPECT_FALSE(refusal) << refusal->line("names");
        const std::string body = names.substr(names.find("music:\r\n") + 8);
        std::size_t lines = 0;
        std::size_t commas = 0;
        for (char c : body) {
            lines += c == '\n';
            commas += c == ',';
        }
        EXPECT_EQ(lines, static_cast<std::size_t>(pitches + 1 + 127) / 128);
        EXPECT_EQ(commas + lines, static_cast<std::size_t>(pitches + 1));
    }
}

}  // namespace
