#include "sound/status_display.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "services/dos_text.h"
#include "services/number_text.h"
#include "services/text_operations.h"
#include "sound/sound_status.h"

namespace sound {

using services::join_texts;
using services::spaces;
using services::operator""_cp866;

namespace {

constexpr std::int16_t double_quote = 34;

// The trailing spaces of each row erase what a longer earlier text left.
constexpr std::int16_t blank_note_row = 11;
constexpr std::int16_t blank_octave_row = 16;

// A row's text followed by its erasing spaces, though never past the right
// edge of the screen: a longer row would wrap and push the status area a row
// further down with every draw (the frequency row does so on 40 columns).
// Output that goes to a file or a pipe does not wrap and keeps them all.
std::string padded_row(const services::Console& console, std::string_view text, int count) {
    if (!console.state().stdout_redirected) {
        count = std::min(count, std::max(console.screen_width() - services::text_length(text), 0));
    }
    return join_texts(text, spaces(static_cast<std::int16_t>(count)));
}

// The first row's text for a divisor that sounds: its frequency in whole
// hertz.
std::string frequency_row(const services::Console& console, std::int32_t hertz) {
    std::string text = join_texts("Частота волны:"_cp866, services::double_to_text(hertz));
    return padded_row(console, join_texts(text, " Гц."_cp866), 40);
}

void print_note_rows(services::Console& console, const NoteTable& notes, StatusNote note) {
    std::string text = join_texts("Нота: "_cp866, services::char_text(double_quote));
    text = join_texts(text, notes.row(note.row).name);
    text = join_texts(text, services::char_text(double_quote));
    console.print_line(join_texts(text, ".  "));
    text = join_texts("Номер октавы:"_cp866, services::int_to_text(static_cast<std::int16_t>(note.octave)));
    console.print_text(join_texts(text, "."));
}

void print_blank_rows(services::Console& console) {
    console.print_line(padded_row(console, {}, blank_note_row));
    console.print_text(padded_row(console, {}, blank_octave_row));
}

}  // namespace

void draw_status(services::Console& console, SpeakerPorts& ports, const NoteTable& notes,
                 std::int16_t current_divisor) {
    SoundStatus status = sound_status(notes, current_divisor, ports.speaker_is_on());
    if (status.kind == SoundStatus::Kind::Pause) {
        console.print_line(padded_row(console, "Пауза."_cp866, 24));
        print_blank_rows(console);
    } else if (status.kind == SoundStatus::Kind::NoSound) {
        console.print_line(padded_row(console, "Звука нет."_cp866, 20));
        print_blank_rows(console);
    } else {
        console.print_line(frequency_row(console, status.hertz));
        if (status.note) {
            print_note_rows(console, notes, *status.note);
        } else {
            print_blank_rows(console);
        }
    }
    // Counted from where the cursor is now, so scrolling at the bottom of
    // the screen still lands on the first row. Output that goes to a file
    // or a pipe leaves the screen's cursor where it was, and moving it up
    // at every draw would soon run off the top: the rows simply follow one
    // another there.
    if (!console.state().stdout_redirected) console.set_cursor(console.cursor_row() - 2, 1);
}

}  // namespace sound
